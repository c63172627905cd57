#pragma once
// A list of text items with extended multiple selection (click, Shift+click for a range,
// Ctrl+click to toggle one entry) and a current entry that need not be selected.
//
// OnClick fires for selection changes made by the user only: a click on an entry, or moving
// through the list with the keyboard. Changes made in code (SetSelected, SelectAll,
// SetItemIndex, adding and deleting items) fire nothing, and Ctrl+A is left to the window's
// key handlers: the list does not select all by itself.

#include "toolkit/Control.h"

#include <QListView>
#include <string>
#include <vector>

class ListBoxItems;

// The items live in a model of their own, as bytes, so that lists of many thousands of paths
// are filled, read and saved at the speed of copying strings.
class TListBox : public TControl<QListView> {
public:
    explicit TListBox(QWidget* parent = nullptr);

    // The items, as bytes: an item gives back exactly the bytes it was given, whether or not
    // they are valid UTF-8. Every accessor first lists what a lazily filled list has not
    // listed yet.
    int Count() const;
    std::string Item(int index) const;
    // The items themselves, valid until the list next changes.
    const std::vector<std::string>& Items() const;
    void SetItems(const std::vector<std::string>& items);
    void SetItem(int index, const std::string& text);
    void Add(const std::string& text);
    // Appends the items in order.
    void AddItems(const std::vector<std::string>& items);
    void Delete(int index);
    // Deletes every selected item in one step, however many and wherever they are. The current
    // entry stays on its item, or when that went, moves to the first item after it that stayed
    // (the last item when none did).
    void DeleteSelected();
    void Clear();

    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    void SelectAll();

    // The current entry (the focus mark); -1 when there is none. Setting it leaves the
    // selection marks as they are.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // Height of one entry in pixels.
    void SetItemHeight(int height);
    int ItemHeight() const { return itemHeight_; }

    // The row of the entry at `index` as the list shows it, in the coordinates of the list's
    // viewport, after scrolling the entry into view; empty for an index out of range.
    QRect ItemRect(int index);

    TNotifyEvent OnClick;

protected:
    // Called before the items are used; a list whose items come from elsewhere fills itself
    // here, with FillItems.
    virtual void EnsureItems() const {}
    // Sets the items of a list that fills itself when they are first used. Const, as
    // EnsureItems is: the items are what the list would have held had it been filled at once.
    void FillItems(const std::vector<std::string>& items) const;

    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    struct Marks {
        int current;
        std::vector<int> selected;
        bool operator==(const Marks&) const = default;
    };
    Marks CurrentMarks() const;
    void FireClick();
    QModelIndex IndexOf(int row) const;

    ListBoxItems* items_;
    int itemHeight_ = 13;
    bool clickPending_ = false;
};
