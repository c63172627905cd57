/*
 * Keeps a column of radio buttons in step with one item index. Code and user clicks arrive by
 * different methods, but both pass through Select, which updates the index and the check marks
 * before OnClick runs, so a handler already sees the new choice.
 */
#include "toolkit/RadioGroup.h"

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {

// A radio button of a group takes a click anywhere on its share of the group, not only on its
// circle and its text.
class GroupButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

TRadioGroup::TRadioGroup(QWidget* parent) : TControl<QGroupBox>(parent) {
    group_.setExclusive(true);
}

std::string TRadioGroup::Item(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return buttons_[static_cast<std::size_t>(index)]->text().toStdString();
}

void TRadioGroup::AddItem(const std::string& text) {
    auto* button = new GroupButton(QString::fromStdString(text), this);
    // The captured index stays right because items are only appended, or removed all together.
    const int index = Count();
    buttons_.push_back(button);
    group_.addButton(button, index);
    QObject::connect(button, &QRadioButton::clicked, this, [this, index] { ButtonClicked(index); });
    button->show();
    Arrange();
}

void TRadioGroup::ClearItems() {
    for (QRadioButton* button : buttons_) {
        group_.removeButton(button);
        delete button;
    }
    buttons_.clear();
    itemIndex_ = -1;
}

void TRadioGroup::SetItemIndex(int index) {
    if (index < -1)
        index = -1;
    // With three items, 7 becomes 2; with no items, 0 becomes -1.
    if (index >= Count())
        index = Count() - 1;
    if (index == itemIndex_)
        return;
    Select(index);
    if (index >= 0 && OnClick)
        Guarded([&] { OnClick(this); });
}

void TRadioGroup::Select(int index) {
    itemIndex_ = index;
    // An exclusive group refuses to uncheck its checked button, which would make -1 impossible to
    // show. setChecked does not emit clicked, so ButtonClicked is not entered from here.
    group_.setExclusive(false);
    for (int i = 0; i < Count(); ++i)
        buttons_[static_cast<std::size_t>(i)]->setChecked(i == index);
    group_.setExclusive(true);
}

void TRadioGroup::ButtonClicked(int index) {
    // Qt emits clicked even for a button that is already checked.
    if (index == itemIndex_)
        return;
    Select(index);
    if (OnClick)
        Guarded([&] { OnClick(this); });
}

void TRadioGroup::resizeEvent(QResizeEvent* e) {
    TControl<QGroupBox>::resizeEvent(e);
    Arrange();
}

void TRadioGroup::Arrange() {
    // Also prevents a division by zero below.
    if (buttons_.empty())
        return;
    const int top = fontMetrics().height() + 2;
    const int left = 8;
    // At height 100 with a 16-pixel font, top is 18 and three items get 26 pixels each, starting
    // at 18, 44 and 70.
    const int share = (height() - top - 4) / Count();
    for (int i = 0; i < Count(); ++i)
        buttons_[static_cast<std::size_t>(i)]->setGeometry(left, top + i * share,
                                                           width() - left - 4, share);
}
