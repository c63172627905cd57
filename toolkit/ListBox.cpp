#include "toolkit/ListBox.h"

#include <QFile>
#include <QKeySequence>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Every entry as tall as the list says.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(const int& height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    const int& height_;
};

// Items keep the exact bytes they were given (paths as the file system gives them), and show
// them decoded as file names are.
constexpr int kBytesRole = Qt::UserRole;

QListWidgetItem* NewEntry(const std::string& text) {
    const QByteArray bytes = QByteArray::fromStdString(text);
    auto* entry = new QListWidgetItem(QFile::decodeName(bytes));
    entry->setData(kBytesRole, bytes);
    return entry;
}

std::string EntryText(const QListWidgetItem* entry) {
    return entry ? entry->data(kBytesRole).toByteArray().toStdString() : std::string();
}

} // namespace

TListBox::TListBox(QWidget* parent) : TControl<QListWidget>(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new FixedHeightDelegate(itemHeight_, this));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
}

void TListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    doItemsLayout();
}

int TListBox::Count() const {
    EnsureItems();
    return count();
}

std::string TListBox::Item(int index) const {
    EnsureItems();
    return EntryText(item(index));
}

std::vector<std::string> TListBox::Items() const {
    EnsureItems();
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        items.push_back(EntryText(item(i)));
    return items;
}

void TListBox::SetItems(const std::vector<std::string>& items) {
    clear();
    for (const std::string& text : items)
        addItem(NewEntry(text));
}

void TListBox::SetItem(int index, const std::string& text) {
    EnsureItems();
    if (QListWidgetItem* entry = item(index)) {
        const QByteArray bytes = QByteArray::fromStdString(text);
        entry->setText(QFile::decodeName(bytes));
        entry->setData(kBytesRole, bytes);
    }
}

void TListBox::Add(const std::string& text) {
    EnsureItems();
    addItem(NewEntry(text));
}

void TListBox::AddItems(const std::vector<std::string>& items) {
    EnsureItems();
    for (const std::string& text : items)
        addItem(NewEntry(text));
}

void TListBox::Delete(int index) {
    EnsureItems();
    delete takeItem(index);
}

void TListBox::Clear() {
    clear();
}

bool TListBox::Selected(int index) const {
    EnsureItems();
    const QListWidgetItem* entry = item(index);
    return entry && entry->isSelected();
}

void TListBox::SetSelected(int index, bool selected) {
    EnsureItems();
    if (QListWidgetItem* entry = item(index))
        entry->setSelected(selected);
}

int TListBox::SelCount() const {
    EnsureItems();
    return static_cast<int>(selectedItems().size());
}

void TListBox::SelectAll() {
    EnsureItems();
    selectAll();
}

int TListBox::ItemIndex() const {
    EnsureItems();
    return currentRow();
}

void TListBox::SetItemIndex(int index) {
    EnsureItems();
    const QModelIndex target = model()->index(index, 0);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

TListBox::Marks TListBox::CurrentMarks() const {
    Marks marks{currentRow(), {}};
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        marks.selected.push_back(index.row());
    std::sort(marks.selected.begin(), marks.selected.end());
    return marks;
}

void TListBox::FireClick() {
    if (OnClick)
        Guarded([&] { OnClick(this); });
}

void TListBox::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::SelectAll)) {
        e->ignore();
        return;
    }
    const Marks before = CurrentMarks();
    TControl<QListWidget>::keyPressEvent(e);
    if (CurrentMarks() != before)
        FireClick();
}

// A click fires once, when the button is released: Qt settles an extended selection only
// then when the press fell on an entry that was already selected.
void TListBox::mousePressEvent(QMouseEvent* e) {
    const Marks before = CurrentMarks();
    TControl<QListWidget>::mousePressEvent(e);
    if (indexAt(e->position().toPoint()).isValid() || CurrentMarks() != before)
        clickPending_ = true;
}

void TListBox::mouseMoveEvent(QMouseEvent* e) {
    const Marks before = CurrentMarks();
    TControl<QListWidget>::mouseMoveEvent(e);
    if (CurrentMarks() != before)
        clickPending_ = true;
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    TControl<QListWidget>::mouseDoubleClickEvent(e);
    if (indexAt(e->position().toPoint()).isValid())
        clickPending_ = true;
}

void TListBox::mouseReleaseEvent(QMouseEvent* e) {
    const Marks before = CurrentMarks();
    TControl<QListWidget>::mouseReleaseEvent(e);
    if (CurrentMarks() != before)
        clickPending_ = true;
    if (clickPending_) {
        clickPending_ = false;
        FireClick();
    }
}
