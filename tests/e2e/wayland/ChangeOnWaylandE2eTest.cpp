// The change at login on a Wayland session without X (no XWayland, no DISPLAY): the wallpaper
// bitmap has the size in pixels of the compositor's first output, whatever its scale and
// turn, sway is handed it, and no window or toolkit is started for it, nor any GUI library
// loaded.

#include "tests/support/Files.h"
#include "tests/support/LoadedLibraries.h"
#include "tests/support/ProgramOnWayland.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <string>

namespace {

struct OutputRow {
    const char* name;
    const char* output; // sway's settings of HEADLESS-1
    QSize pixels;       // the bitmap's size
};

void PrintTo(const OutputRow& row, std::ostream* out) {
    *out << row.name;
}

class ChangeOnWaylandE2eTest : public ::testing::TestWithParam<OutputRow> {};

// Qt's screen size times its device pixel ratio gives 1706 × 960 at 1.5 and 2048 × 1152 at 1.25.
const OutputRow kOutputs[] = {
    {"PlainMode", "mode 1280x720", {1280, 720}},
    {"ScaleTwo", "mode 1920x1080 scale 2", {1920, 1080}},
    {"FractionalScale", "mode 1280x720 scale 1.5", {1280, 720}},
    {"QuarterScale", "mode 1280x720 scale 1.25", {1280, 720}},
    {"TurnedAQuarter", "mode 1024x768 transform 90", {768, 1024}},
};

TEST_P(ChangeOnWaylandE2eTest, TheBitmapHasTheOutputsPixelsAndNoToolkitStarts) {
    ProgramOnWayland run({QStringLiteral("output HEADLESS-1 ") + GetParam().output});
    if (!run.Sway().Running())
        GTEST_SKIP() << run.Sway().Problem();
    const std::string picture = run.WorkDir() + "/picture.bmp";
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "BMP"));
    run.WriteSettings("[Date Last Change]\n0=00.00.0000\n[File Path]\n0=" + picture + "\n");
    run.Environment().insert("XDG_CURRENT_DESKTOP", "sway");
    run.Environment().insert("TESSALY_TIMING", "1");
    run.Environment().insert("LD_DEBUG", "files");
    run.KeepStandardError();

    ASSERT_TRUE(run.Start({"/S"}));
    ASSERT_TRUE(run.Process().waitForFinished(20000));
    const QByteArray log = run.Process().readAllStandardError();
    // What the program said, without the loader's lines.
    std::string said;
    for (const QByteArray& line : log.split('\n'))
        if (!line.contains("file=") && !line.trimmed().isEmpty())
            said += line.toStdString() + "\n";
    ASSERT_EQ(run.Process().exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(run.Process().exitCode(), 0) << said;
    EXPECT_EQ(said.find("toolkit started"), std::string::npos) << said;
    EXPECT_NE(said.find("desktop wallpaper set"), std::string::npos) << said;
    EXPECT_EQ(Joined(GuiLibrariesAmong(LoadedLibraries(log))), "none");

    QImageReader bitmap(QString::fromStdString(run.DataDir() + "/ozri.bmp"));
    EXPECT_EQ(bitmap.size(), GetParam().pixels);
    const auto settings = ReadIniSections(run.SettingsPath());
    EXPECT_EQ(settings.count("Last File Path"), 1u) << "the change was not stamped";
}

INSTANTIATE_TEST_SUITE_P(Outputs, ChangeOnWaylandE2eTest, ::testing::ValuesIn(kOutputs),
                         [](const ::testing::TestParamInfo<OutputRow>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
