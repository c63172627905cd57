/*
 * Drives the toolkit's list box, radio group, image and glyph button through simulated mouse, key
 * and focus events, and checks both the state they end in and the handlers they call. Most tests
 * share a fixture that shows an active window with two list boxes and counts the first list's
 * clicks; a second list is there so that focus has somewhere to go. Two parameterised suites run
 * tables of key codes and of radio indexes, each row holding the input and the expected result. A
 * small graphic that paints one colour, or throws after painting, stands behind the image tests.
 */
#include "errors/Exception.h"
#include "graphics/PaintedGraphic.h"
#include "resources/Resources.h"
#include "tests/support/WidgetTest.h"
#include "toolkit/Buttons.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/ListBox.h"
#include "toolkit/RadioGroup.h"

#include <QRadioButton>
#include <QTest>
#include <QToolTip>

using namespace tessaly;

namespace {

class ControlsTest : public WidgetTest {
protected:
    // The base set-up runs first. The window has to be active before a test starts, since key and
    // focus behaviour depends on it; when the assertion fails here, GoogleTest skips the test
    // body.
    void SetUp() override {
        WidgetTest::SetUp();
        list = new TListBox(&form);
        list->SetBounds(0, 0, 130, 200);
        list->SetItems({"a", "b", "c", "d"});
        list->OnClick = [this](QObject*) { ++clicks; };
        other = new TListBox(&form);
        other->SetBounds(140, 0, 130, 200);
        form.resize(300, 220);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // The point is used in the viewport's coordinates, so mouse events must go to list->viewport()
    // and not to the list itself.
    QPoint Centre(int row) const { return list->ItemRect(row).center(); }

    TForm form;
    TListBox* list = nullptr;
    TListBox* other = nullptr;
    int clicks = 0;
};

TEST_F(ControlsTest, ClickFiresForTheUsersSelectionChangesOnly) {
    list->SetSelected(1, true);
    list->SetItemIndex(2);
    list->SelectAll();
    list->Add("e");
    list->Delete(4);
    EXPECT_EQ(clicks, 0);

    // SelectAll left rows 0 to 3 selected, and the added row 4 is gone again. Clearing the rows
    // one by one gives the mouse click an empty selection to start from.
    list->SetSelected(0, false);
    list->SetSelected(1, false);
    list->SetSelected(2, false);
    list->SetSelected(3, false);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Centre(1));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(list->Selected(1));

    // Shift extends the selection from the row clicked before: from 1 to 3 makes rows 1, 2 and 3,
    // yet it counts as one click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, Centre(3));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(list->SelCount(), 3);

    // Ctrl+click on the current entry deselects it; the current entry stays.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(3));
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(list->ItemIndex(), 3);
    EXPECT_FALSE(list->Selected(3));

    // Up starts from the current entry, which is still row 3 although it is no longer selected,
    // and so lands on row 2.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(list->ItemIndex(), 2);
}

// The selected items go at once; the current entry stays on its item, or moves to the first
// item after it that stayed, or to the last one.
TEST_F(ControlsTest, DeleteSelectedRemovesTheSelectionAndKeepsTheCurrentEntryNearby) {
    // Indexes in currentAfter count the rows that are left. With rows 1 and 3 deleted, current row
    // 4 ("e") becomes 2; current row 3 is deleted itself, so the next one that stayed, again "e"
    // at 2, takes over. With rows 4 and 5 deleted nothing follows row 5, so the last row left, 3,
    // is current. An emptied list gives -1.
    const struct {
        std::vector<int> selected;
        int current;
        std::vector<std::string> left;
        int currentAfter;
    } cases[] = {
        {{1, 3}, 0, {"a", "c", "e", "f"}, 0},       {{1, 3}, 4, {"a", "c", "e", "f"}, 2},
        {{1, 3}, 3, {"a", "c", "e", "f"}, 2},       {{1, 2}, 1, {"a", "d", "e", "f"}, 1},
        {{4, 5}, 5, {"a", "b", "c", "d"}, 3},       {{0, 1, 2, 3, 4, 5}, 2, {}, -1},
        {{}, 2, {"a", "b", "c", "d", "e", "f"}, 2}, {{0, 5}, -1, {"b", "c", "d", "e"}, -1},
    };
    for (const auto& c : cases) {
        list->SetItems({"a", "b", "c", "d", "e", "f"});
        // The results rely on SetItemIndex leaving the selection alone: with rows 1 and 3 selected
        // and row 0 current, "a" must survive.
        for (const int row : c.selected)
            list->SetSelected(row, true);
        // For -1 the index is not set, so the last case also needs SetItems to have dropped the
        // current entry of the case before.
        if (c.current >= 0)
            list->SetItemIndex(c.current);
        list->DeleteSelected();
        EXPECT_EQ(list->Items(), c.left);
        EXPECT_EQ(list->ItemIndex(), c.currentAfter);
        EXPECT_EQ(list->SelCount(), 0);
    }
    EXPECT_EQ(clicks, 0);
}

// The byte 0xE9 alone would be lost in a round trip through QString, so the strings read back must
// be the bytes put in, while the model still shows valid UTF-8 as text.
TEST_F(ControlsTest, ItemsKeepTheirBytes) {
    const std::string latin1Path = "/pictures/caf\xe9.jpg"; // not valid UTF-8
    list->SetItems({latin1Path, "/фото/море.jpg"});
    list->Add(latin1Path + "2");
    list->SetItem(1, list->Item(1) + "=");
    EXPECT_EQ(list->Items(),
              (std::vector<std::string>{latin1Path, "/фото/море.jpg=", latin1Path + "2"}));
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QString("/фото/море.jpg="));
    list->Delete(0);
    EXPECT_EQ(list->Item(0), "/фото/море.jpg=");
    // Two items are left here; a row past the end reads as an empty string.
    EXPECT_EQ(list->Item(5), "");
}

// A Qt list that allows multiple selection selects all its rows on Ctrl+A by itself. Here the
// selection must stay empty on both press and release, and the handler gets the key to act on.
TEST_F(ControlsTest, CtrlAIsLeftToTheKeyHandler) {
    std::uint16_t released = 0;
    TShiftState shift = 0;
    list->OnKeyUp = [&](QObject*, std::uint16_t& key, TShiftState state) {
        // Only the first release is kept, with 0 meaning none so far, because the release of Ctrl
        // follows that of A and would overwrite it.
        if (released == 0) {
            released = key;
            shift = state;
        }
    };
    list->setFocus();
    QTest::keyPress(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->SelCount(), 0);
    QTest::keyRelease(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(list->SelCount(), 0);
    EXPECT_EQ(released, 65);
    EXPECT_EQ(shift, ssCtrl);
}

// The first two fields are what the test presses; the last two are what OnKeyUp must receive for
// it.
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::uint16_t code;
    TShiftState shift;
};

// GoogleTest finds this by argument lookup and prints the code in place of a dump of the struct's
// bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.code;
}

class KeyUpTest : public ControlsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyUpTest, ReleaseGivesTheVirtualKeyAndModifiers) {
    std::vector<std::pair<std::uint16_t, TShiftState>> released;
    list->OnKeyUp = [&](QObject*, std::uint16_t& key, TShiftState shift) {
        released.emplace_back(key, shift);
    };
    list->setFocus();
    QTest::keyPress(list, GetParam().key, GetParam().modifiers);
    EXPECT_TRUE(released.empty()); // nothing on the press
    QTest::keyRelease(list, GetParam().key, GetParam().modifiers);
    ASSERT_GE(released.size(), 1u); // then the modifier keys' own releases
    EXPECT_EQ(released[0].first, GetParam().code);
    EXPECT_EQ(released[0].second, GetParam().shift);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyUpTest,
    ::testing::Values(KeyCase{Qt::Key_Return, {}, 13, 0}, KeyCase{Qt::Key_Enter, {}, 13, 0},
                      KeyCase{Qt::Key_Delete, Qt::ShiftModifier, 46, ssShift},
                      KeyCase{Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, 65, ssCtrl | ssAlt},
                      KeyCase{Qt::Key_Z, {}, 90, 0}, KeyCase{Qt::Key_5, {}, 53, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& row) {
        // Test names must be unique, and Return and Enter both give code 13 without modifiers, so
        // the index tells them apart: vk13_shift0_0 and vk13_shift0_1.
        return "vk" + std::to_string(row.param.code) + "_shift" + std::to_string(row.param.shift) +
               "_" + std::to_string(row.index);
    });

// Enter that closes a message box is released in the list that gets the focus back: that
// release must not run the list's Enter action.
TEST_F(ControlsTest, KeyUpNeedsThePressInTheSameControl) {
    std::vector<std::uint16_t> released;
    list->OnKeyUp = [&](QObject*, std::uint16_t& key, TShiftState) { released.push_back(key); };
    other->setFocus();
    QTest::keyPress(other, Qt::Key_Return);
    list->setFocus();
    QTest::keyRelease(list, Qt::Key_Return);
    EXPECT_TRUE(released.empty()) << "pressed in another control";

    // Coming back to the same control is not enough: losing the focus in between makes the list
    // forget the press.
    QTest::keyPress(list, Qt::Key_Return);
    other->setFocus();
    list->setFocus();
    QTest::keyRelease(list, Qt::Key_Return);
    EXPECT_TRUE(released.empty()) << "the focus left between the press and the release";

    // A press and release in one control still gets through, and the exact match shows that 46 is
    // the only key recorded in the whole test.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(released, std::vector<std::uint16_t>{46});
}

TEST_F(ControlsTest, ExitFiresOnlyWhenTheFocusStaysInTheWindow) {
    int exits = 0;
    list->OnExit = [&](QObject*) { ++exits; };
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());

    // To another window and back: nothing.
    TForm dialog;
    // Gives the dialog a control that can take the focus while its window is active.
    auto* button = new TButton(&dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    button->setFocus();
    dialog.close();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(exits, 0);

    // To another control of the same window.
    list->setFocus();
    other->setFocus();
    EXPECT_EQ(exits, 1);
}

TEST_F(ControlsTest, HintShowsOnlyWhenSwitchedOn) {
    list->SetHint("/pictures/a.jpg");
    EXPECT_FALSE(list->ShowHint());
    // Sending the tooltip event directly stands in for the mouse resting on the list; sendEvent
    // returns after it is handled, so visibility can be checked at once.
    QHelpEvent hidden(QEvent::ToolTip, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list, &hidden);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(list->toolTip().isEmpty());
    list->SetShowHint(true);
    // The hint is stored apart from Qt's tooltip, which follows it only while ShowHint is on.
    // Switching it off empties the tooltip but keeps the hint.
    EXPECT_EQ(list->toolTip(), QString("/pictures/a.jpg"));
    list->SetHint("/pictures/b.jpg");
    EXPECT_EQ(list->toolTip(), QString("/pictures/b.jpg"));
    list->SetShowHint(false);
    EXPECT_TRUE(list->toolTip().isEmpty());
    EXPECT_EQ(list->Hint(), "/pictures/b.jpg");
}

// The start needs -2 for "not set", since -1 is itself an index that can be set and means no
// selection.
struct IndexCase {
    int start; // -2: no selection set before
    int set;
    int expected;
    int clicks;
};

void PrintTo(const IndexCase& c, std::ostream* out) {
    *out << c.expected;
}

class RadioGroupTest : public WidgetTest, public ::testing::WithParamInterface<IndexCase> {};

// With two items, an index past the end is cut to the last and one below -1 becomes -1. A click
// fires only if this changes the index to a real item: from 1, setting 2 gives 1 again and no
// click; from 0, setting -1 clears the choice silently.
TEST_P(RadioGroupTest, SettingTheIndexFollowsTheRules) {
    TRadioGroup group;
    group.AddItem("first");
    group.AddItem("second");
    if (GetParam().start != -2)
        group.SetItemIndex(GetParam().start);
    int clicks = 0;
    // Attached after the starting index is set, so that only the change under test is counted.
    group.OnClick = [&](QObject*) { ++clicks; };
    group.SetItemIndex(GetParam().set);
    EXPECT_EQ(group.ItemIndex(), GetParam().expected);
    EXPECT_EQ(clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(Indexes, RadioGroupTest,
                         ::testing::Values(IndexCase{-2, 0, 0, 1}, IndexCase{-2, 1, 1, 1},
                                           IndexCase{-2, 5, 1, 1}, IndexCase{-2, -1, -1, 0},
                                           IndexCase{-2, -3, -1, 0}, IndexCase{0, 0, 0, 0},
                                           IndexCase{1, 2, 1, 0}, IndexCase{0, -1, -1, 0},
                                           IndexCase{1, -7, -1, 0}, IndexCase{1, 0, 0, 1}),
                         [](const ::testing::TestParamInfo<IndexCase>& row) {
                             // A test name cannot hold a minus sign, so -2 and 5 give
                             // from_minus2_set_5.
                             auto number = [](int n) {
                                 return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n);
                             };
                             return "from_" + number(row.param.start) + "_set_" +
                                    number(row.param.set);
                         });

TEST_F(ControlsTest, RadioGroupUserChoiceAndItemChanges) {
    auto* group = new TRadioGroup(&form);
    group->SetBounds(0, 0, 185, 105);
    group->AddItem("Русский");
    group->AddItem("English");
    group->show();
    int choices = 0;
    group->OnClick = [&](QObject*) { ++choices; };
    auto buttons = group->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // A radio button reacts only to clicks on its indicator and label, so the point lies near the
    // left edge; the middle of a wide button could miss both.
    const QPoint onIndicator(6, buttons[1]->height() / 2);
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, onIndicator);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(choices, 1);
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, onIndicator); // already selected
    EXPECT_EQ(choices, 1);
    EXPECT_TRUE(buttons[1]->isChecked());

    // The arrow keys move the selection within the group.
    buttons[1]->setFocus();
    QTest::keyClick(buttons[1], Qt::Key_Up);
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(choices, 2);
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, onIndicator);
    EXPECT_EQ(choices, 3);

    // Adding an item keeps the choice and clearing the items resets it to -1, both without a
    // click: the count stays at 3.
    group->AddItem("Deutsch");
    EXPECT_EQ(group->ItemIndex(), 1);
    group->ClearItems();
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_EQ(group->Count(), 0);
    EXPECT_EQ(choices, 3);
}

// A picture that paints its whole rectangle in one colour, or fails when drawn.
class SolidGraphic : public TPaintedGraphic {
public:
    SolidGraphic(int width, int height, bool fails = false)
        : width_(width), height_(height), fails_(fails) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int BitsPerPixel() const override { return 24; }
    void LoadFromBytes(std::vector<std::uint8_t>) override {}
    void Paint(QImage& target, const QRect& rect, int) override {
        // Clipped to the target, as setPixel needs valid coordinates; bottom() and right() are
        // inclusive, hence the <= in the loops.
        QRect inside = rect.intersected(target.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                target.setPixel(x, y, qRgb(255, 0, 0));
        // Counted before the throw, so that a failing draw counts too; the pixels are already
        // painted by then.
        ++draws;
        if (fails_)
            throw EInvalidGraphic("JPEG error #1");
    }
    int draws = 0;

private:
    int width_;
    int height_;
    bool fails_;
};

TEST_F(ControlsTest, ImageStretchesOrDrawsAtItsOwnSize) {
    auto* image = new TImage(&form);
    image->SetBounds(10, 10, 200, 150);
    image->Assign(std::make_unique<SolidGraphic>(20, 10));
    const QRgb background = form.palette().color(QPalette::Window).rgb();
    // The far corner of the 200 by 150 image shows background while the 20 by 10 picture keeps its
    // size; (19, 9) is that picture's own last pixel.
    EXPECT_EQ(image->Drawing().pixel(199, 149), background); // not stretched
    EXPECT_EQ(image->Drawing().pixel(19, 9), qRgb(255, 0, 0));
    image->SetStretch(true);
    EXPECT_EQ(image->Drawing().size(), QSize(200, 150));
    EXPECT_EQ(image->Drawing().pixel(199, 149), qRgb(255, 0, 0));
    image->Clear();
    EXPECT_EQ(image->Drawing().pixel(0, 0), background);
}

TEST_F(ControlsTest, ImageReportsADrawingFailureOnce) {
    auto* image = new TImage(&form);
    image->SetBounds(10, 10, 200, 150);
    auto picture = std::make_unique<SolidGraphic>(20, 10, true);
    // Assign takes the ownership, so this plain pointer is used only while the image still holds
    // the graphic.
    SolidGraphic* graphic = picture.get();
    image->Assign(std::move(picture));
    image->show();
    // Asks for the drawing directly and then through a repaint; the failed picture must be neither
    // drawn nor reported again.
    image->Drawing();
    image->repaint();
    // Runs the event loop, so that pending events are handled before draws and boxes are counted.
    QTest::qWait(20);
    EXPECT_EQ(graphic->draws, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The message shown has a full stop added to the exception's text.
    EXPECT_EQ(boxes.shown[0].text, "JPEG error #1.");
    EXPECT_EQ(image->Drawing().pixel(0, 0), qRgb(255, 0, 0)); // what was drawn stays
}

TEST_F(ControlsTest, GlyphHasEnabledAndDisabledImagesWithTransparentBackground) {
    TBitBtn button;
    button.SetGlyph(OkButtonGlyph(), 2);
    const QIcon icon = button.icon();
    const QImage enabled = icon.pixmap(QSize(18, 18), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(18, 18), QIcon::Disabled).toImage();
    ASSERT_EQ(enabled.size(), QSize(18, 18));
    EXPECT_EQ(qAlpha(enabled.pixel(0, 17)), 0);
    EXPECT_NE(enabled, disabled);
    // Green in the enabled mark, none in the disabled one.
    auto hasGreen = [](const QImage& image) {
        // Transparent pixels are skipped, as their colour is not seen. Strong green with little
        // red rules out greys, whose channels are equal.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0 && qGreen(image.pixel(x, y)) > 100 &&
                    qRed(image.pixel(x, y)) < 60)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasGreen(enabled));
    EXPECT_FALSE(hasGreen(disabled));
}

} // namespace
