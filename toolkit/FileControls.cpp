#include "toolkit/FileControls.h"

#include "errors/Exception.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FromLocal(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToLocal(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Enters `folder`, or throws EInOutError saying why not.
void EnterFolder(const std::string& folder) {
    if (::chdir(folder.c_str()) != 0)
        throw EInOutError("Cannot open folder \"" + folder + "\". " + SystemErrorText(errno));
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "*" any run of characters, "?" one character; letters compared without regard to case.
bool MatchesMask(const char* name, const char* mask) {
    for (; *mask != '\0'; ++mask, ++name) {
        if (*mask == '*') {
            for (const char* rest = name;; ++rest) {
                if (MatchesMask(rest, mask + 1))
                    return true;
                if (*rest == '\0')
                    return false;
            }
        }
        if (*name == '\0' || (*mask != '?' && Lower(*mask) != Lower(*name)))
            return false;
    }
    return *name == '\0';
}

std::vector<std::string> SplitMasks(const std::string& masks) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= masks.size()) {
        const std::size_t end = std::min(masks.find(';', start), masks.size());
        std::string part = masks.substr(start, end - start);
        if (part == "*.*")
            part = "*";
        if (!part.empty())
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Alphabetical order as the lists show it: letter case ignored, then the locale's order.
void SortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const QString left = FromLocal(a);
        const QString right = FromLocal(b);
        const int byText = QString::localeAwareCompare(left.toLower(), right.toLower());
        return byText != 0 ? byText < 0 : a < b;
    });
}

// The names of the entries of `folder` that `keep` accepts; hidden entries are left out.
template <class Keep> std::vector<std::string> ListFolder(const std::string& folder, Keep keep) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().native();
        if (!name.empty() && name[0] != '.' && keep(*it, name))
            names.push_back(name);
    }
    SortNames(names);
    return names;
}

// Draws each folder indented by its depth, as the tree it is.
constexpr int kLevelRole = Qt::UserRole + 1;
class IndentedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(option.rect.left() + 7 * index.data(kLevelRole).toInt());
        QStyledItemDelegate::paint(painter, shifted, index);
    }
};

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

} // namespace

std::string CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        throw EInOutError("Cannot read the current folder. " + error.message());
    return current.native();
}

namespace {
// Where a list starts: the current directory, or the root when it cannot be read.
std::string StartFolder() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string("/") : current.native();
}
} // namespace

std::string AbsoluteFolder(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/')
        absolute = JoinPath(CurrentDirectory(), absolute);
    return ToLocal(QDir::cleanPath(FromLocal(absolute)));
}

std::string DriveOf(const std::string& path) {
    std::string existing = path.empty() ? "/" : path;
    while (!IsFolder(existing) && existing != "/") {
        const std::size_t slash = existing.find_last_of('/');
        existing = slash == 0 || slash == std::string::npos ? "/" : existing.substr(0, slash);
    }
    const QStorageInfo volume(FromLocal(existing));
    if (!volume.isValid() || volume.rootPath().isEmpty())
        return "/";
    return ToLocal(volume.rootPath());
}

std::vector<std::string> MountedDrives() {
    std::vector<std::string> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const std::string root = ToLocal(volume.rootPath());
        if (volume.isValid() && IsFolder(root) &&
            std::find(drives.begin(), drives.end(), root) == drives.end())
            drives.push_back(root);
    }
    std::sort(drives.begin(), drives.end());
    return drives;
}

// The drive box.

TDriveComboBox::TDriveComboBox(QWidget* parent) : TControl<QComboBox>(parent) {
    setEditable(false);
    QObject::connect(this, &QComboBox::activated, this, [this](int index) {
        Guarded([&] { SetDrive(itemData(index).toByteArray().toStdString()); });
    });
}

void TDriveComboBox::ShowDrive(const std::string& drive) {
    drive_ = drive;
    if (filled_)
        SelectShownDrive();
}

void TDriveComboBox::SetDrive(const std::string& drive) {
    ShowDrive(drive);
    if (dirList_ && dirList_->Drive() != drive)
        dirList_->SetDrive(drive);
}

void TDriveComboBox::showEvent(QShowEvent* e) {
    TControl<QComboBox>::showEvent(e);
    if (!filled_)
        FillItems();
}

void TDriveComboBox::showPopup() {
    FillItems();
    TControl<QComboBox>::showPopup();
}

void TDriveComboBox::FillItems() {
    filled_ = true;
    const QSignalBlocker quiet(this);
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const std::string& drive : MountedDrives()) {
        const QStorageInfo volume(FromLocal(drive));
        QString text = FromLocal(drive);
        if (!volume.name().isEmpty())
            text += QStringLiteral("  [") + volume.name() + QStringLiteral("]");
        addItem(icon, text, QByteArray::fromStdString(drive));
    }
    SelectShownDrive();
}

void TDriveComboBox::SelectShownDrive() {
    const QSignalBlocker quiet(this);
    int index = findData(QByteArray::fromStdString(drive_));
    if (index < 0 && !drive_.empty()) {
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), FromLocal(drive_),
                QByteArray::fromStdString(drive_));
        index = count() - 1;
    }
    setCurrentIndex(index);
}

// The folder list.

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : TControl<QListWidget>(parent) {
    directory_ = StartFolder();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new IndentedDelegate(this));
    setIconSize(QSize(16, 14));
    setUniformItemSizes(true);
}

void TDirectoryListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    listed_ = false;
    if (isVisible())
        EnsureEntries();
}

void TDirectoryListBox::SetDirectory(const std::string& path) {
    if (path.empty())
        return;
    const std::string folder = AbsoluteFolder(path);
    if (folder == directory_)
        return;
    EnterFolder(folder);
    const std::string oldDrive = Drive();
    directory_ = folder;
    const std::string drive = Drive();
    driveFolders_[drive] = folder;
    listed_ = false;
    if (isVisible())
        EnsureEntries();
    if (fileList_)
        fileList_->SetDirectory(folder);
    if (driveCombo_ && drive != oldDrive)
        driveCombo_->ShowDrive(drive);
    if (OnChange)
        OnChange(this);
}

void TDirectoryListBox::SetDrive(const std::string& drive) {
    if (drive == Drive())
        return;
    const auto remembered = driveFolders_.find(drive);
    if (remembered != driveFolders_.end() && IsFolder(remembered->second))
        SetDirectory(remembered->second);
    else
        SetDirectory(drive);
}

std::vector<std::string> TDirectoryListBox::EntryPaths() {
    EnsureEntries();
    return entryPaths_;
}

void TDirectoryListBox::showEvent(QShowEvent* e) {
    TControl<QListWidget>::showEvent(e);
    EnsureEntries();
}

void TDirectoryListBox::EnsureEntries() {
    if (!listed_)
        ListEntries();
}

void TDirectoryListBox::ListEntries() {
    listed_ = true;
    entryPaths_.clear();
    std::vector<int> levels;
    // The root and every folder down to the current one.
    entryPaths_.push_back("/");
    levels.push_back(0);
    std::string walked;
    std::size_t start = 1;
    while (start < directory_.size()) {
        const std::size_t end = std::min(directory_.find('/', start), directory_.size());
        walked += "/" + directory_.substr(start, end - start);
        entryPaths_.push_back(walked);
        levels.push_back(static_cast<int>(levels.size()));
        start = end + 1;
    }
    const int currentRow = static_cast<int>(entryPaths_.size()) - 1;
    const int childLevel = static_cast<int>(levels.size());
    for (const std::string& name : ListFolder(
             directory_, [](const std::filesystem::directory_entry&entry, const std::string&) {
                 std::error_code error;
                 return entry.is_directory(error);
             })) {
        entryPaths_.push_back(JoinPath(directory_, name));
        levels.push_back(childLevel);
    }

    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    clear();
    for (std::size_t i = 0; i < entryPaths_.size(); ++i) {
        const std::string& path = entryPaths_[i];
        const std::string name = i == 0 ? "/" : path.substr(path.find_last_of('/') + 1);
        auto* entry =
            new QListWidgetItem(static_cast<int>(i) <= currentRow ? open : closed, FromLocal(name));
        entry->setData(kLevelRole, levels[i]);
        entry->setSizeHint(QSize(0, itemHeight_));
        addItem(entry);
    }
    setCurrentRow(currentRow);
    scrollToItem(item(currentRow));
}

void TDirectoryListBox::OpenEntry(int row) {
    if (row >= 0 && row < static_cast<int>(entryPaths_.size()))
        SetDirectory(entryPaths_[static_cast<std::size_t>(row)]);
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Guarded([&] { OpenEntry(currentRow()); });
        return;
    }
    TControl<QListWidget>::keyPressEvent(e);
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    TControl<QListWidget>::mouseDoubleClickEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid())
        Guarded([&] { OpenEntry(index.row()); });
}

// The file list.

TFileListBox::TFileListBox(QWidget* parent) : TListBox(parent) {
    directory_ = StartFolder();
}

void TFileListBox::SetDirectory(const std::string& path) {
    const std::string folder = AbsoluteFolder(path);
    EnterFolder(folder);
    if (folder == directory_)
        return;
    directory_ = folder;
    Update();
}

std::string TFileListBox::FullPath(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return JoinPath(directory_, Item(index));
}

void TFileListBox::SetMask(const std::string& mask) {
    mask_ = mask;
    Update();
}

void TFileListBox::Update() {
    listed_ = false;
    if (isVisible())
        ListFiles();
}

void TFileListBox::EnsureItems() const {
    // Listing fills the items the accessors read; it changes nothing they promise to keep.
    if (!listed_)
        const_cast<TFileListBox*>(this)->ListFiles();
}

void TFileListBox::showEvent(QShowEvent* e) {
    TListBox::showEvent(e);
    EnsureItems();
}

void TFileListBox::ListFiles() {
    listed_ = true;
    const std::vector<std::string> masks = SplitMasks(mask_);
    const auto names = ListFolder(
        directory_, [&](const std::filesystem::directory_entry& entry, const std::string& name) {
            std::error_code error;
            if (!entry.is_regular_file(error))
                return false;
            return std::any_of(masks.begin(), masks.end(), [&](const std::string& mask) {
                return MatchesMask(name.c_str(), mask.c_str());
            });
        });
    std::vector<std::string> items(names.begin(), names.end());
    SetItems(items);
}
