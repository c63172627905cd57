/*
 * Provokes messages, exceptions, cursor changes and window events, then checks what the
 * application object and a form make of them. Tests that expect a message box read `boxes.shown`,
 * where the boxes stand in order of appearance; its size is asserted first, so that indexing stays
 * in range. Handlers that throw are run through `Guarded`, a click, form creation or closing, and
 * each failure must end as one box while control returns to the test. The full-stop rule for
 * report texts is checked separately, from a table and without a window.
 */
#include "errors/Exception.h"
#include "tests/support/WidgetTest.h"
#include "toolkit/Buttons.h"
#include "toolkit/Form.h"

#include <QTest>
#include <QTimer>

namespace {

struct ReportCase {
    const char* message;
    const char* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `ReportCase`. Without it a failing row would be printed as raw bytes.
void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << '"' << c.message << '"';
}

class ErrorReportTextTest : public ::testing::TestWithParam<ReportCase> {};

// The last character decides by its code: '/' is 47, above the full stop's 46, so "abc/" becomes
// "abc/.", while ')' is 41 and "abc)" stays as it is. An empty message stays empty.
TEST_P(ErrorReportTextTest, AddsAFullStopAfterCharactersAboveIt) {
    EXPECT_EQ(ErrorReportText(GetParam().message), GetParam().shown);
}

// The Cyrillic row ends in a UTF-8 byte above 127, which is negative where `char` is signed; it
// still has to count as above the full stop.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorReportTextTest,
    ::testing::Values(ReportCase{"", ""}, ReportCase{"abc", "abc."}, ReportCase{"abc.", "abc."},
                      ReportCase{"abc!", "abc!"}, ReportCase{"abc-", "abc-"},
                      ReportCase{"abc ", "abc "}, ReportCase{"abc/", "abc/."},
                      ReportCase{"abc:", "abc:."}, ReportCase{"abc)", "abc)"},
                      ReportCase{"JPEG error #42", "JPEG error #42."},
                      ReportCase{"Unable to write to //ozri.ini", "Unable to write to //ozri.ini."},
                      ReportCase{"Файл", "Файл."}));

using ApplicationTest = WidgetTest;

TEST_F(ApplicationTest, MessagesCarryTheirKindsCaptions) {
    Application().ShowMessage(MessageKind::Information, "one");
    Application().ShowMessage(MessageKind::Error, "two\rlines");
    Application().ShowException(Exception("Unable to write to /x"));
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(boxes.shown[0].caption, "Information");
    EXPECT_EQ(boxes.shown[1].kind, MessageKind::Error);
    EXPECT_EQ(boxes.shown[1].caption, "Error");
    // `ShowMessage` adds no full stop and keeps the carriage return; only the text given to
    // `ShowException` is completed.
    EXPECT_EQ(boxes.shown[1].text, "two\rlines");
    EXPECT_EQ(boxes.shown[2].kind, MessageKind::ErrorReport);
    EXPECT_EQ(boxes.shown[2].caption, "Tessaly 1.1");
    EXPECT_EQ(boxes.shown[2].text, "Unable to write to /x.");
    // Each carriage return becomes its own line feed, so an empty line between two paragraphs
    // survives.
    EXPECT_EQ(BoxText("a\r\rb"), "a\n\nb");
}

TEST_F(ApplicationTest, GuardReportsTheFailureAndSkipsTheRestOfTheHandler) {
    bool rest = false;
    Guarded([&] {
        throw EInOutError("no folder");
        rest = true;
    });
    // An `int` has no message and no exception base class, yet it must be caught and reported in
    // the same way.
    Guarded([&] { throw 42; });
    EXPECT_FALSE(rest);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "no folder.");
    EXPECT_EQ(boxes.shown[1].kind, MessageKind::ErrorReport);
}

TEST_F(ApplicationTest, FailingClickHandlerLeavesTheLoopRunning) {
    TForm form;
    auto* button = new TButton(&form);
    button->SetBounds(0, 0, 80, 25);
    int clicks = 0;
    // The exception has to be caught before it reaches Qt's event delivery, which does not support
    // exceptions passing through it.
    button->OnClick = [&](QObject*) {
        ++clicks;
        throw Exception("broken");
    };
    form.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "broken.");

    // The loop itself carries on and takes later requests.
    bool later = false;
    // A zero timer fires only when events are processed, so `later` turns true only if `qWait` can
    // still run the loop.
    QTimer::singleShot(0, [&] { later = true; });
    QTest::qWait(20);
    EXPECT_TRUE(later);
}

TEST_F(ApplicationTest, TerminateEndsTheLoopOnceItRuns) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    // If the early request to terminate were lost, `Run` would not return; after 5000 ms this ends
    // the loop and the test fails instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QApplication::exit(1);
    });
    watchdog.start(5000);
    Application().Terminate(); // requested before the loop runs
    EXPECT_TRUE(Application().Terminated());
    Application().Run();
    EXPECT_FALSE(timedOut);
}

TEST_F(ApplicationTest, BusyCursorPutsBackWhatWasThere) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        TBusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            TBusyCursor nested;
            EXPECT_EQ(ScreenCursor(), crHourGlass);
        }
        // The inner object's destructor must restore the outer hourglass, not the default cursor.
        EXPECT_EQ(ScreenCursor(), crHourGlass);
    }
    EXPECT_EQ(ScreenCursor(), crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The constructor completes although its handler throws: an exception that left it would destroy
// the half-built form, and there would be no window to show.
class FailingForm : public TForm {
public:
    FailingForm() {
        RunCreationHandler([this] {
            SetCaption("before");
            throw Exception("Unable to write to /ro/ozri.ini");
            SetCaption("after");
        });
    }
};

TEST_F(ApplicationTest, FailureInCreationStillGivesAWindow) {
    FailingForm form;
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Unable to write to /ro/ozri.ini.");
    // What the handler did before the failure is kept; nothing is rolled back.
    EXPECT_EQ(form.Caption(), "before");
    form.ShowByState();
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ApplicationTest, RestoringAMinimizedStartMakesTheStateNormal) {
    TForm form;
    form.SetWindowState(wsMinimized);
    EXPECT_FALSE(form.isVisible()); // recorded only
    form.ShowByState();
    EXPECT_TRUE(form.isMinimized());
    EXPECT_EQ(form.WindowState(), wsMinimized);
    form.showNormal();
    EXPECT_EQ(form.WindowState(), wsNormal);
}

// The state follows what the program set, not the user's minimizing, in contrast to a form that
// was started minimized.
TEST_F(ApplicationTest, UserMinimizingKeepsTheStateNormal) {
    TForm form;
    form.ShowByState();
    form.showMinimized();
    EXPECT_EQ(form.WindowState(), wsNormal);
}

TEST_F(ApplicationTest, OuterSizeCountsTheLayoutsFrame) {
    TForm form;
    form.LockClientSize(609, 364);
    // `Width` and `Height` include the frame, 609 + 8 and 364 + 27, while Qt's `width` and
    // `height` give the client area alone.
    EXPECT_EQ(form.Width(), 617);
    EXPECT_EQ(form.Height(), 391);
    form.resize(700, 500); // the user cannot resize it
    EXPECT_EQ(form.width(), 609);
    EXPECT_EQ(form.height(), 364);
}

TEST_F(ApplicationTest, ButtonGivesItsModalResultBeforeItsHandler) {
    TForm dialog;
    auto* ok = new TButton(&dialog);
    ok->SetModalResult(mrOk);
    TModalResult seen = mrNone;
    ok->OnClick = [&](QObject*) { seen = dialog.ModalResult(); };
    // Queued beforehand because `ShowModal` blocks; the click arrives from inside the modal loop.
    QTimer::singleShot(0, [&] { QTest::mouseClick(ok, Qt::LeftButton); });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(seen, mrOk);
    EXPECT_FALSE(dialog.isVisible());

    QTimer::singleShot(0, [&] { dialog.close(); });
    // The second run must not return the `mrOk` left by the first.
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST_F(ApplicationTest, FailingCloseHandlerKeepsTheWindowOpen) {
    TForm form;
    bool fail = true;
    // A throw here is reported and also refuses the close, so `close` returns false and the user
    // can try again.
    form.OnClose = [&](QObject*, TCloseAction&) {
        if (fail)
            throw Exception("Unable to write to /x/ozri.ini");
    };
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    fail = false;
    EXPECT_TRUE(form.close());
}

} // namespace
