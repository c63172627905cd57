#pragma once
// A framed group of radio buttons in one column, each taking an equal share of the height
// below the caption, with an item index: the position of the selected item, -1 for none.
//
// Setting the item index: below -1 gives -1, at or above the number of items gives the last
// item; the index already selected changes nothing; otherwise the new item is selected and
// OnClick fires, exactly as when the user chooses it (deselecting alone fires nothing). The
// user choosing an unselected item (mouse, or the arrow keys) selects it and fires OnClick.
// Removing all items gives -1; adding items leaves the index as it is.

#include "toolkit/Control.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <string>
#include <vector>

class QRadioButton;

class TRadioGroup : public TControl<QGroupBox> {
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    std::string Caption() const { return title().toStdString(); }
    void SetCaption(const std::string& caption) { setTitle(QString::fromStdString(caption)); }

    int Count() const { return static_cast<int>(buttons_.size()); }
    std::string Item(int index) const;
    void AddItem(const std::string& text);
    void ClearItems();

    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);

    TNotifyEvent OnClick;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Arrange();
    void Select(int index);
    void ButtonClicked(int index);

    std::vector<QRadioButton*> buttons_;
    QButtonGroup group_;
    int itemIndex_ = -1;
};
