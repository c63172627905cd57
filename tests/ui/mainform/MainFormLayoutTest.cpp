#include "MainF/MainForm.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/WidgetTest.h"

#include <QTest>

using namespace tessaly;

namespace {

class MainFormLayoutTest : public WidgetTest {
protected:
    TemporaryWorkDir work;
    FakeDesktop desktop;
};

TEST_F(MainFormLayoutTest, ControlsStandWhereTheLayoutPutsThem) {
    const auto window = StartMainWindow("", desktop);
    TMainForm& form = *window;
    const struct {
        const char* name;
        QWidget* control;
        QRect bounds;
    } layout[] = {
        {"Driver", form.Driver, {0, 2, 130, 19}},
        {"DirList", form.DirList, {0, 26, 130, 335}},
        {"FileList", form.FileList, {134, 2, 130, 360}},
        {"ADD", form.ADD, {325, 168, 95, 25}},
        {"DEL", form.DEL, {325, 210, 95, 25}},
        {"About", form.About, {325, 252, 95, 25}},
        {"Options", form.Options, {325, 293, 96, 25}},
        {"FL", form.FL, {478, 2, 130, 360}},
        {"OK", form.OK, {325, 335, 95, 25}},
        {"Bevel1", form.Bevel1, {265, 2, 210, 160}},
        {"Image", form.Image, {270, 7, 200, 150}},
    };
    for (const auto& row : layout) {
        EXPECT_EQ(row.control->geometry(), row.bounds) << row.name;
        EXPECT_EQ(row.control->parentWidget(), &form) << row.name;
    }

    // Tab order from Driver to OK.
    QWidget* order[] = {form.Driver, form.DirList, form.FileList, form.ADD, form.DEL,
                        form.About,  form.Options, form.FL,       form.OK};
    const std::vector<QWidget*> expected(std::begin(order), std::end(order));
    std::vector<QWidget*> chain;
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain())
        if (std::find(expected.begin(), expected.end(), w) != expected.end())
            chain.push_back(w);
    EXPECT_EQ(chain, expected);
    EXPECT_EQ(form.Image->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainFormLayoutTest, TextsHintsAndSettingsOfTheLayout) {
    const auto window = StartMainWindow("", desktop);
    TMainForm& form = *window;
    EXPECT_EQ(form.Caption(), "Tessaly 1.1");
    EXPECT_EQ(form.ADD->Caption(), "Добавить >>");
    EXPECT_EQ(form.DEL->Caption(), "Удалить");
    EXPECT_EQ(form.About->Caption(), "О программе");
    EXPECT_EQ(form.Options->Caption(), "Настройки");
    EXPECT_EQ(form.OK->Caption(), "Выход");
    EXPECT_EQ(form.OK->ModalResult(), mrOk);
    EXPECT_FALSE(form.OK->icon().isNull());

    EXPECT_EQ(form.ADD->Hint(), "Добавить в список");
    EXPECT_EQ(form.DEL->Hint(), "Убрать из списка");
    EXPECT_EQ(form.Image->Hint(), "Во весь экран");
    EXPECT_TRUE(form.ADD->ShowHint());
    EXPECT_TRUE(form.DEL->ShowHint());
    EXPECT_FALSE(form.Image->ShowHint());
    EXPECT_FALSE(form.FL->ShowHint());
    EXPECT_FALSE(form.About->ShowHint());

    EXPECT_EQ(form.FileList->Mask(), "*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib;*.wmf;*.emf;*.ico;"
                                     "*.png;*.gif;*.webp;*.tif;*.tiff;*.avif;*.heic;*.heif;*.jxl");
    EXPECT_EQ(form.FileList->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(form.FL->selectionMode(), QAbstractItemView::ExtendedSelection);
    form.FL->SetItems({"b", "a"});
    form.FL->Add("0");
    EXPECT_EQ(form.FL->Items(), (std::vector<std::string>{"b", "a", "0"})) << "unsorted";
    EXPECT_EQ(form.FL->ItemHeight(), 13);
    EXPECT_TRUE(form.Image->Stretch());
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.ViewFile, "");
}

TEST_F(MainFormLayoutTest, SizeIsLockedAtTheLayoutsOuterSize) {
    const auto window = StartMainWindow("", desktop);
    TMainForm& form = *window;
    EXPECT_EQ(FormWidth, 617);
    EXPECT_EQ(FormHeight, 391);
    form.ShowByState();
    EXPECT_EQ(form.Width(), 617);
    EXPECT_EQ(form.Height(), 391);

    form.resize(800, 600);
    EXPECT_EQ(form.size(), QSize(609, 364));

    // Even past the constraints, the resize handler snaps the size back.
    form.setMinimumSize(0, 0);
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form.resize(300, 200);
    EXPECT_EQ(form.Width(), 617);
    EXPECT_EQ(form.Height(), 391);
}

TEST_F(MainFormLayoutTest, ShownCentredOnTheScreen) {
    const auto window = StartMainWindow("", desktop);
    TMainForm& form = *window;
    form.ShowByState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centre = form.frameGeometry().center();
    EXPECT_NEAR(centre.x(), screen.center().x(), TForm::kFrameWidth);
    EXPECT_NEAR(centre.y(), screen.center().y(), TForm::kFrameHeight);
}

} // namespace
