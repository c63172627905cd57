#include "toolkit/ListBox.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Space between an entry's text and the sides of the list.
constexpr int kTextMargin = 2;

// Every entry as tall as the list says. The rows are only as tall as the font, which leaves
// no room for the margins the style keeps around an entry's text: the style draws the
// background, selection and focus mark, and the text gets the whole row.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(const int& height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem entry(option);
        initStyleOption(&entry, index);
        const QString text = entry.text;
        entry.text.clear();
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &entry, painter, option.widget);

        const QPalette::ColorGroup group =
            !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
            : option.state & QStyle::State_Active   ? QPalette::Active
                                                    : QPalette::Inactive;
        const QPalette::ColorRole role =
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        painter->save();
        painter->setFont(entry.font);
        painter->setPen(option.palette.color(group, role));
        painter->drawText(option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    const int& height_;
};

} // namespace

// The items as bytes (paths as the file system gives them), shown decoded as file names are.
class ListBoxItems : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(items_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !Holds(index.row()))
            return {};
        return QFile::decodeName(QByteArray::fromStdString(At(index.row())));
    }

    bool Holds(int row) const { return row >= 0 && row < static_cast<int>(items_.size()); }
    const std::string& At(int row) const { return items_[static_cast<std::size_t>(row)]; }
    const std::vector<std::string>& All() const { return items_; }

    void Reset(std::vector<std::string> items) {
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
    }
    void Set(int row, const std::string& text) {
        items_[static_cast<std::size_t>(row)] = text;
        emit dataChanged(index(row), index(row));
    }
    void Append(const std::vector<std::string>& items) {
        if (items.empty())
            return;
        const int first = static_cast<int>(items_.size());
        beginInsertRows({}, first, first + static_cast<int>(items.size()) - 1);
        items_.insert(items_.end(), items.begin(), items.end());
        endInsertRows();
    }
    void Remove(int row) {
        beginRemoveRows({}, row, row);
        items_.erase(items_.begin() + row);
        endRemoveRows();
    }
    // Removes the rows marked in `removed` (one mark a row) with one reset of the model: row
    // by row, each removal would move the rows and selection ranges after it.
    void RemoveMarked(const std::vector<bool>& removed) {
        beginResetModel();
        std::size_t kept = 0;
        for (std::size_t row = 0; row < items_.size(); ++row) {
            if (removed[row])
                continue;
            if (kept != row)
                items_[kept] = std::move(items_[row]);
            ++kept;
        }
        items_.resize(kept);
        endResetModel();
    }

private:
    std::vector<std::string> items_;
};

TListBox::TListBox(QWidget* parent) : TControl<QListView>(parent), items_(new ListBoxItems(this)) {
    setModel(items_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new FixedHeightDelegate(itemHeight_, this));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
}

void TListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    doItemsLayout();
}

QModelIndex TListBox::IndexOf(int row) const {
    return items_->index(row);
}

int TListBox::Count() const {
    EnsureItems();
    return items_->rowCount({});
}

std::string TListBox::Item(int index) const {
    EnsureItems();
    return items_->Holds(index) ? items_->At(index) : std::string();
}

const std::vector<std::string>& TListBox::Items() const {
    EnsureItems();
    return items_->All();
}

void TListBox::SetItems(const std::vector<std::string>& items) {
    items_->Reset(items);
}

void TListBox::FillItems(const std::vector<std::string>& items) const {
    items_->Reset(items);
}

void TListBox::SetItem(int index, const std::string& text) {
    EnsureItems();
    if (items_->Holds(index))
        items_->Set(index, text);
}

void TListBox::Add(const std::string& text) {
    AddItems({text});
}

void TListBox::AddItems(const std::vector<std::string>& items) {
    EnsureItems();
    items_->Append(items);
}

void TListBox::Delete(int index) {
    EnsureItems();
    if (items_->Holds(index))
        items_->Remove(index);
}

void TListBox::DeleteSelected() {
    EnsureItems();
    // The list has one column, so its selected cells are its selected rows; selectedRows()
    // would ask again for each row whether it is selected, in time that grows with the square
    // of a scattered selection.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    std::vector<bool> removed(items_->All().size());
    for (const QModelIndex& index : selected)
        removed[static_cast<std::size_t>(index.row())] = true;
    // The current entry's item, or the first after it that stays, counted among those that stay.
    const int current = ItemIndex();
    int newCurrent = -1;
    int kept = 0;
    for (std::size_t row = 0; row < removed.size(); ++row) {
        if (removed[row])
            continue;
        if (current >= 0 && static_cast<int>(row) >= current && newCurrent < 0)
            newCurrent = kept;
        ++kept;
    }
    if (current >= 0 && newCurrent < 0)
        newCurrent = kept - 1;
    items_->RemoveMarked(removed);
    if (newCurrent >= 0)
        selectionModel()->setCurrentIndex(IndexOf(newCurrent), QItemSelectionModel::NoUpdate);
}

void TListBox::Clear() {
    items_->Reset({});
}

bool TListBox::Selected(int index) const {
    EnsureItems();
    return items_->Holds(index) && selectionModel()->isSelected(IndexOf(index));
}

void TListBox::SetSelected(int index, bool selected) {
    EnsureItems();
    if (items_->Holds(index))
        selectionModel()->select(IndexOf(index), selected ? QItemSelectionModel::Select
                                                          : QItemSelectionModel::Deselect);
}

int TListBox::SelCount() const {
    EnsureItems();
    return static_cast<int>(selectionModel()->selectedRows().size());
}

void TListBox::SelectAll() {
    EnsureItems();
    selectAll();
}

int TListBox::ItemIndex() const {
    EnsureItems();
    return currentIndex().row();
}

void TListBox::SetItemIndex(int index) {
    EnsureItems();
    selectionModel()->setCurrentIndex(IndexOf(index), QItemSelectionModel::NoUpdate);
}

QRect TListBox::ItemRect(int index) {
    EnsureItems();
    if (!items_->Holds(index))
        return {};
    scrollTo(IndexOf(index));
    const QRect entry = visualRect(IndexOf(index));
    return {0, entry.top(), viewport()->width(), entry.height()};
}

TListBox::Marks TListBox::CurrentMarks() const {
    Marks marks{currentIndex().row(), {}};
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
    TControl<QListView>::keyPressEvent(e);
    if (CurrentMarks() != before)
        FireClick();
}

// A click fires once, when the button is released: Qt settles an extended selection only
// then when the press fell on an entry that was already selected.
void TListBox::mousePressEvent(QMouseEvent* e) {
    const Marks before = CurrentMarks();
    TControl<QListView>::mousePressEvent(e);
    if (indexAt(e->position().toPoint()).isValid() || CurrentMarks() != before)
        clickPending_ = true;
}

void TListBox::mouseMoveEvent(QMouseEvent* e) {
    const Marks before = CurrentMarks();
    TControl<QListView>::mouseMoveEvent(e);
    if (CurrentMarks() != before)
        clickPending_ = true;
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    TControl<QListView>::mouseDoubleClickEvent(e);
    if (indexAt(e->position().toPoint()).isValid())
        clickPending_ = true;
}

void TListBox::mouseReleaseEvent(QMouseEvent* e) {
    const Marks before = CurrentMarks();
    TControl<QListView>::mouseReleaseEvent(e);
    if (CurrentMarks() != before)
        clickPending_ = true;
    if (clickPending_) {
        clickPending_ = false;
        FireClick();
    }
}
