// What the dialogs need of the toolkit: the characters a key press types, the default button
// and plain-letter accelerators, the frames and colours of forms, a modal form that covers the
// screen, and labels.

#include "tests/support/WidgetTest.h"
#include "toolkit/Buttons.h"
#include "toolkit/Form.h"
#include "toolkit/Label.h"
#include "toolkit/RadioGroup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// An expected value of 0 means that the key types no character, even where Qt supplies a text for
// it.
struct CharacterCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text; // what Qt gives as the event's text
    char16_t expected;
};

void PrintTo(const CharacterCase& c, std::ostream* out) {
    *out << c.name;
}

// Key events need the application: the keyboard they come from belongs to it.
class CharacterTest : public WidgetTest, public ::testing::WithParamInterface<CharacterCase> {};

TEST_P(CharacterTest, KeyPressTypesWhatAWindowSees) {
    const CharacterCase& c = GetParam();
    // The event is built but not sent, so only the key, modifiers and text can influence the
    // result, not the focus or a keyboard layout.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
    // Compared as integers so that a failure prints character codes, which is the readable form
    // for control characters such as 27.
    EXPECT_EQ(static_cast<int>(CharacterOf(event)), static_cast<int>(c.expected));
}

// Qt gives Tab and Delete a text, and Alt+A the text "a": the text alone does not decide.
INSTANTIATE_TEST_SUITE_P(
    Keys, CharacterTest,
    ::testing::Values(CharacterCase{"letter", Qt::Key_A, {}, "a", u'a'},
                      CharacterCase{"shifted_letter", Qt::Key_A, Qt::ShiftModifier, "A", u'A'},
                      CharacterCase{"ctrl_letter", Qt::Key_A, Qt::ControlModifier, "\x01", 1},
                      CharacterCase{"ctrl_shift_letter", Qt::Key_Z,
                                    Qt::ControlModifier | Qt::ShiftModifier, "\x1a", 26},
                      CharacterCase{"cyrillic_letter", static_cast<Qt::Key>(0x0424), {}, "ф", u'ф'},
                      CharacterCase{"digit", Qt::Key_5, {}, "5", u'5'},
                      CharacterCase{"shifted_digit", Qt::Key_Exclam, Qt::ShiftModifier, "!", u'!'},
                      CharacterCase{"punctuation", Qt::Key_Comma, {}, ",", u','},
                      CharacterCase{"space", Qt::Key_Space, {}, " ", u' '},
                      CharacterCase{"enter", Qt::Key_Return, {}, "\r", 13},
                      CharacterCase{"keypad_enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
                      CharacterCase{"escape", Qt::Key_Escape, {}, "\x1b", 27},
                      CharacterCase{"backspace", Qt::Key_Backspace, {}, "\b", 8},
                      CharacterCase{"tab", Qt::Key_Tab, {}, "\t", 0},
                      CharacterCase{"delete", Qt::Key_Delete, {}, "\x7f", 0},
                      CharacterCase{"alt_letter", Qt::Key_A, Qt::AltModifier, "a", 0},
                      CharacterCase{"ctrl_digit", Qt::Key_1, Qt::ControlModifier, "1", 0},
                      CharacterCase{"arrow", Qt::Key_Left, {}, "", 0},
                      CharacterCase{"function_key", Qt::Key_F5, {}, "", 0},
                      CharacterCase{"insert", Qt::Key_Insert, {}, "", 0},
                      CharacterCase{"home", Qt::Key_Home, {}, "", 0},
                      CharacterCase{"page_down", Qt::Key_PageDown, {}, "", 0},
                      CharacterCase{"shift_alone", Qt::Key_Shift, Qt::ShiftModifier, "", 0}),
    [](const ::testing::TestParamInfo<CharacterCase>& row) { return row.param.name; });

// Letters are known by their key's place on the keyboard too, so that Ctrl+A is 65 on a
// Cyrillic layout, where the key gives Qt the letter "Ф".
class VirtualKeyTest : public WidgetTest {};

TEST_F(VirtualKeyTest, LetterKeysByTheirPlace) {
    const auto cyrillic = [](quint32 scanCode) {
        // Key, modifiers and text are the same in each call; only the native scan code changes, so
        // a difference in the result can come from nothing else.
        return QKeyEvent(QEvent::KeyPress, 0x0424, Qt::ControlModifier, scanCode, 0, 0,
                         QStringLiteral("\x01"));
    };
    EXPECT_EQ(VirtualKeyOf(cyrillic(38)), 'A');
    EXPECT_EQ(VirtualKeyOf(cyrillic(52)), 'Z');
    EXPECT_EQ(VirtualKeyOf(cyrillic(0)), 0) << "no place known, no Latin letter";
}

// A dialog with two groups, a default OK and another button, as the options dialog has.
class DialogKeysTest : public WidgetTest {
protected:
    // The handlers record what happened instead of acting: both buttons append to `clicked`, which
    // keeps their order, and the form's key handler collects characters in `typed`. The dialog is
    // shown without a modal loop, so a click on OK leaves it open for further keys.
    void SetUp() override {
        WidgetTest::SetUp();
        dialog.SetBorderStyle(bsDialog);
        group = new TRadioGroup(&dialog);
        group->SetBounds(0, 0, 150, 80);
        group->AddItem("one");
        group->AddItem("two");
        ok = new TButton(&dialog);
        ok->SetBounds(0, 90, 75, 25);
        ok->SetCaption("OK");
        ok->SetModalResult(mrOk);
        // Makes OK answer Enter while the focus is on a control that is not a button.
        ok->SetDefault(true);
        ok->OnClick = [this](QObject*) { clicked.push_back("ok"); };
        other = new TButton(&dialog);
        other->SetBounds(80, 90, 75, 25);
        other->SetCaption("&Ignore");
        other->OnClick = [this](QObject*) { clicked.push_back("other"); };
        dialog.OnKeyPress = [this](QObject*, char16_t& key) { typed.push_back(key); };
        dialog.resize(200, 120);
        dialog.show();
        dialog.activateWindow();
        // The key tests depend on which control has the focus, and that needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Relies on Qt listing children in the order they were created, so index 0 is "one" and index
    // 1 is "two".
    QRadioButton* Item(int index) const { return group->findChildren<QRadioButton*>().at(index); }

    TForm dialog;
    TRadioGroup* group = nullptr;
    TButton* ok = nullptr;
    TButton* other = nullptr;
    std::vector<std::string> clicked;
    std::u16string typed;
};

TEST_F(DialogKeysTest, EnterClicksTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
    Item(0)->setFocus();
    QTest::keyClick(Item(0), Qt::Key_Return);
    QTest::keyClick(Item(0), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicked, (std::vector<std::string>{"ok", "ok"}));
    // The result is set by the click even though no `ShowModal` is waiting for it.
    EXPECT_EQ(dialog.ModalResult(), mrOk);

    // The focus is still on the radio item, so without a modifier each of these presses would
    // click OK again.
    for (const Qt::KeyboardModifier held :
         {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        QTest::keyClick(Item(0), Qt::Key_Return, held);
    EXPECT_EQ(clicked.size(), 2u) << "Enter with Shift, Ctrl or Alt";

    other->setFocus();
    // A focused button takes Enter for itself; the default button must not be clicked in addition,
    // so the count rises by one only.
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(clicked.back(), "other");
    EXPECT_EQ(clicked.size(), 3u);
}

// The letter works without Alt because the focus is on a button, where plain letters are not
// needed as text input.
TEST_F(DialogKeysTest, PlainLetterClicksTheButtonItMarks) {
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_I);
    EXPECT_EQ(clicked, std::vector<std::string>{"other"});
    QTest::keyClick(ok, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(ok, Qt::Key_X);
    EXPECT_EQ(clicked.size(), 1u);
    EXPECT_EQ(typed, std::u16string(u"\x09x")) << "the keys no button took are typed";
    // The accelerator comes from the letter after "&" in the caption, here "&Ignore"; "OK" has no
    // mark and gives 0.
    EXPECT_EQ(other->Accelerator(), 'I');
    EXPECT_EQ(ok->Accelerator(), 0);
}

TEST_F(DialogKeysTest, RadioItemTakesAClickAnywhereOnItsRow) {
    QRadioButton* two = Item(1);
    // Two pixels inside the right edge is well away from the indicator and the short caption, so
    // the whole width of the row has to react.
    QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(two->width() - 2, two->height() / 2));
    EXPECT_EQ(group->ItemIndex(), 1);
}

TEST_F(DialogKeysTest, EscapeDoesNothing) {
    // Without the handler the key meets only the form's own behaviour. A plain `QDialog` would
    // close on Escape; this form must stay open with its result unset.
    dialog.OnKeyPress = nullptr;
    Item(1)->setFocus();
    QTest::keyClick(Item(1), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(dialog.ModalResult(), mrNone);
}

TEST_F(DialogKeysTest, FramesAndColours) {
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    TForm plain;
    EXPECT_TRUE(plain.windowFlags() & Qt::WindowMinimizeButtonHint);
    plain.SetBorderStyle(bsNone);
    EXPECT_TRUE(plain.windowFlags() & Qt::FramelessWindowHint);
    plain.LockClientSize(100, 50);
    EXPECT_EQ(plain.Width(), 100) << "a form without a frame is its client area";

    const QPalette standard = QApplication::palette();
    // The dialog's background is the palette's button colour, while `clWindow` stands for the base
    // colour used behind text. Both are compared with the application palette, so the test holds
    // under any colour scheme.
    EXPECT_EQ(dialog.palette().color(QPalette::Window), standard.color(QPalette::Button));
    plain.SetColor(clWindow);
    EXPECT_EQ(plain.palette().color(QPalette::Window), standard.color(QPalette::Base));
}

TEST_F(DialogKeysTest, MaximizedModalFormCoversThePrimaryScreen) {
    TForm viewer;
    viewer.SetBorderStyle(bsNone);
    viewer.SetWindowState(wsMaximized);
    // Gives the form a small size of its own, which the maximized state must override when it is
    // shown.
    viewer.resize(427, 272);
    QRect shown;
    // The delay lets the modal loop show and enlarge the window first. The geometry is copied
    // before closing, because it is compared only after `ShowModal` has returned.
    QTimer::singleShot(50, [&] {
        shown = viewer.geometry();
        viewer.close();
    });
    EXPECT_EQ(viewer.ShowModal(), mrCancel);
    // The full screen geometry is expected, not the available area that leaves out panels.
    EXPECT_EQ(shown, QGuiApplication::primaryScreen()->geometry());
}

TEST_F(DialogKeysTest, LabelFitsItsTextAndClicksOnTheLeftButton) {
    auto* label = new TLabel(&dialog);
    label->SetLeftTop(9, 96);
    label->SetFont(13, true);
    label->SetCaption("www.tessaly.example");
    label->SetColor(Qt::blue);
    int clicks = 0;
    label->OnClick = [&](QObject*) { ++clicks; };
    // The dialog is already visible, so the new label would otherwise stay hidden and could not be
    // clicked like a real one.
    label->show();

    const QFontMetrics metrics(label->font());
    EXPECT_EQ(label->pos(), QPoint(9, 96));
    // Only a position was set, so the width has to come from the text: at least its advance in the
    // label's bold 13 pixel font, and at most 4 pixels more.
    EXPECT_GE(label->width(), metrics.horizontalAdvance("www.tessaly.example"));
    EXPECT_LE(label->width(), metrics.horizontalAdvance("www.tessaly.example") + 4);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pixelSize(), 13);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue));

    // The right and middle buttons must be ignored; of the four clicks only the last two count.
    QTest::mouseClick(label, Qt::RightButton);
    QTest::mouseClick(label, Qt::MiddleButton);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(label, Qt::LeftButton);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
}

} // namespace
