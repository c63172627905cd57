#include "toolkit/FileControls.h"

#include "desktop/Drives.h"
#include "desktop/UserFolders.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <filesystem>

using namespace tessaly;

namespace {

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

} // namespace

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
        QString text = DecodedName(drive);
        const std::string label = DriveLabel(drive);
        if (!label.empty())
            text += QStringLiteral("  [") + QString::fromStdString(label) + QStringLiteral("]");
        addItem(icon, text, QByteArray::fromStdString(drive));
    }
    SelectShownDrive();
}

void TDriveComboBox::SelectShownDrive() {
    const QSignalBlocker quiet(this);
    int index = findData(QByteArray::fromStdString(drive_));
    if (index < 0 && !drive_.empty()) {
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), DecodedName(drive_),
                QByteArray::fromStdString(drive_));
        index = count() - 1;
    }
    setCurrentIndex(index);
}

// The folder list.

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : TControl<QListWidget>(parent) {
    directory_ = CurrentDirectoryOrRoot();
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
    const auto isFolder = [](const std::filesystem::directory_entry& entry) {
        std::error_code error;
        return entry.is_directory(error);
    };
    for (const std::string& name : ListFolder(directory_, isFolder)) {
        entryPaths_.push_back(JoinPath(directory_, name));
        levels.push_back(childLevel);
    }

    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    clear();
    for (std::size_t i = 0; i < entryPaths_.size(); ++i) {
        const std::string& path = entryPaths_[i];
        const std::string name = i == 0 ? "/" : path.substr(path.find_last_of('/') + 1);
        auto* entry = new QListWidgetItem(static_cast<int>(i) <= currentRow ? open : closed,
                                          DecodedName(name));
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
    directory_ = CurrentDirectoryOrRoot();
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
    if (!listed_)
        ListFiles();
}

void TFileListBox::showEvent(QShowEvent* e) {
    TListBox::showEvent(e);
    EnsureItems();
}

void TFileListBox::ListFiles() const {
    listed_ = true;
    FillItems(ListFolder(directory_, [&](const std::filesystem::directory_entry& entry) {
        std::error_code error;
        return entry.is_regular_file(error) &&
               MatchesAnyMask(entry.path().filename().native(), mask_);
    }));
}
