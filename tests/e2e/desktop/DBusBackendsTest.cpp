#include "desktop/wallpaper/FileUri.h"
#include "desktop/wallpaper/PlasmaWallpaper.h"
#include "desktop/wallpaper/XfceWallpaper.h"
#include "tests/e2e/desktop/PlasmaStandInProcess.h"
#include "tests/e2e/desktop/PrivateSessionBus.h"
#include "tests/e2e/desktop/WallpaperFolders.h"
#include "tests/support/ChildProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// The last one would end the string in a desktop script that did not quote it.
const std::vector<const char*> kFolders =
    WallpaperFolders("\"); d.writeConfig(\"Image\", \"evil\"); (\"");

std::string PathIn(const char* folder) {
    return (PrivateSessionBus::Home() + "/data/" + folder + "/ozri.bmp").toStdString();
}

// ---- Plasma, against a stand-in plasmashell on the private bus.

class PlasmaTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { StartPlasmaStandIn(shell_, calls_.path(), 2); }
    void TearDown() override { StopPlasmaStandIn(shell_); }

    // What each script given to plasmashell wrote to the desktops' configuration, in order.
    std::vector<QJsonArray> Written() const {
        std::vector<QJsonArray> calls;
        for (int n = 1;; ++n) {
            QFile file(QStringLiteral("%1/call-%2.json").arg(calls_.path()).arg(n));
            if (!file.open(QIODevice::ReadOnly))
                return calls;
            calls.push_back(QJsonDocument::fromJson(file.readAll()).array());
        }
    }

    QTemporaryDir calls_;
    QProcess shell_;
};

// The scripts run as plasmashell runs them: each shows one image on every desktop through the
// image plugin's General group, another name of the file first, then the path itself.
TEST_P(PlasmaTest, EveryDesktopIsShownAnotherNameFirstThenThePath) {
    const std::string path = PathIn(GetParam());
    ASSERT_TRUE(PlasmaWallpaper().Set(path));
    const std::vector<QJsonArray> calls = Written();
    ASSERT_EQ(calls.size(), 2u);
    const QJsonArray group{"Wallpaper", "org.kde.image", "General"};
    QStringList images;
    for (const QJsonArray& written : calls) {
        ASSERT_EQ(written.size(), 2) << QJsonDocument(written).toJson().toStdString();
        images << written[0].toObject()["value"].toString();
        for (int desktop = 0; desktop < 2; ++desktop) {
            const QJsonObject write = written[desktop].toObject();
            EXPECT_EQ(write["desktop"].toInt(), desktop);
            EXPECT_EQ(write["plugin"].toString().toStdString(), "org.kde.image");
            EXPECT_EQ(write["group"].toArray(), group)
                << QJsonDocument(write["group"].toArray()).toJson().toStdString();
            EXPECT_EQ(write["key"].toString().toStdString(), "Image");
            EXPECT_EQ(write["value"].toString().toStdString(), images.back().toStdString());
        }
    }
    EXPECT_EQ(QUrl(images[1]).toLocalFile().toStdString(), path) << images[1].toStdString();
    EXPECT_EQ(QDir::cleanPath(QUrl(images[0]).toLocalFile()).toStdString(), path)
        << images[0].toStdString();
    EXPECT_NE(images[0], images[1]);
}

INSTANTIATE_TEST_SUITE_P(Paths, PlasmaTest, testing::ValuesIn(kFolders),
                         [](const testing::TestParamInfo<const char*>& row) {
                             return "path" + std::to_string(row.index);
                         });

TEST(PlasmaRefusalTest, WithoutPlasmashellTheChangeIsRefused) {
    ASSERT_TRUE(PrivateSessionBus::Ensure()) << PrivateSessionBus::Problem().toStdString();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PlasmaWallpaper().Set("/tmp/ozri.bmp"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("plasma"), std::string::npos);
}

// A plasmashell that has not loaded its desktops answers a script without error; the script
// itself must fail then, or the change would count as made.
TEST(PlasmaRefusalTest, AShellWithoutDesktopsRefusesTheChange) {
    QTemporaryDir calls;
    QProcess shell;
    StartPlasmaStandIn(shell, calls.path(), 0);
    testing::internal::CaptureStderr();
    const bool set = PlasmaWallpaper().Set("/tmp/ozri.bmp");
    const std::string said = testing::internal::GetCapturedStderr();
    StopPlasmaStandIn(shell);
    EXPECT_FALSE(set);
    EXPECT_NE(said.find("no desktop"), std::string::npos) << said;
}

// ---- XFCE, against a real xfconfd started on the private bus.

QString Xfconf(const QStringList& arguments, bool* ok = nullptr) {
    return RunProgram("xfconf-query", QStringList{"-c", "xfce4-desktop"} + arguments, ok).trimmed();
}

class XfceTest : public testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("xfconf-query").isEmpty())
            GTEST_SKIP() << "xfconf-query is not installed";
        ASSERT_TRUE(PrivateSessionBus::Ensure()) << PrivateSessionBus::Problem().toStdString();
        Xfconf({"-p", "/backdrop", "-r", "-R"}); // an empty channel for each test
    }
};

TEST_F(XfceTest, EveryWorkspacesImageTakesThePathAndNothingElseChanges) {
    const QStringList images = {"/backdrop/screen0/monitorVirtual-1/workspace0/last-image",
                                "/backdrop/screen0/monitorVirtual-1/workspace1/last-image",
                                "/backdrop/screen0/monitorHDMI-1/workspace0/last-image"};
    for (const QString& image : images) {
        bool ok = false;
        Xfconf({"-p", image, "-n", "-t", "string", "-s", "/old.png"}, &ok);
        ASSERT_TRUE(ok);
    }
    const QString style = "/backdrop/screen0/monitorHDMI-1/workspace0/image-style";
    Xfconf({"-p", style, "-n", "-t", "int", "-s", "5"});

    for (const char* folder : kFolders) {
        const std::string path = PathIn(folder);
        ASSERT_TRUE(XfceWallpaper().Set(path)) << folder;
        for (const QString& image : images)
            EXPECT_EQ(Xfconf({"-p", image}).toStdString(), path) << image.toStdString();
    }
    EXPECT_EQ(Xfconf({"-p", style}), "5");
    EXPECT_EQ(Xfconf({"-l"}).split('\n').size(), images.size() + 1); // none added
}

// A property as xfconfd holds it, with its type; invalid when it is not set.
QVariant XfconfValue(const QString& property) {
    QDBusInterface xfconf("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
                          QDBusConnection::sessionBus());
    const QDBusReply<QDBusVariant> reply = xfconf.call("GetProperty", "xfce4-desktop", property);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// A value with its type, as "uint 3"; "none" when there is none.
std::string Typed(const QVariant& value) {
    if (!value.isValid())
        return "none";
    return std::string(value.typeName()) + " " + value.toString().toStdString();
}

// A workspace whose picture style is "None" (0) would show its plain colour: it becomes
// stretched (3), in the type it was stored as. Any other style, and no style, stays as it was.
TEST_F(XfceTest, APictureStyleOfNoneBecomesStretchedAndNoOtherStyleChanges) {
    const QString monitor = "/backdrop/screen0/monitorVirtual-1/";
    const struct {
        QString workspace, type, style;
        QVariant expected;
    } rows[] = {
        {"workspace0", "int", "0", QVariant(3)},
        {"workspace1", "uint", "0", QVariant(3u)},
        {"workspace2", "int", "5", QVariant(5)},
        {"workspace3", "int", "1", QVariant(1)},
        {"workspace4", "string", "0", QVariant(QStringLiteral("0"))},
        {"workspace5", "", "", QVariant()},
    };
    for (const auto& row : rows) {
        bool ok = false;
        Xfconf(
            {"-p", monitor + row.workspace + "/last-image", "-n", "-t", "string", "-s", "/old.png"},
            &ok);
        ASSERT_TRUE(ok);
        if (!row.type.isEmpty())
            Xfconf({"-p", monitor + row.workspace + "/image-style", "-n", "-t", row.type, "-s",
                    row.style},
                   &ok);
        ASSERT_TRUE(ok);
    }
    // A style of "None" for a workspace that shows no image of ours is left alone.
    const QString lone = "/backdrop/screen0/monitorHDMI-1/workspace0/image-style";
    Xfconf({"-p", lone, "-n", "-t", "int", "-s", "0"});

    const std::string path = PathIn(kFolders[2]);
    ASSERT_TRUE(XfceWallpaper().Set(path));
    for (const auto& row : rows) {
        const QString style = monitor + row.workspace + "/image-style";
        EXPECT_EQ(XfconfValue(monitor + row.workspace + "/last-image").toString().toStdString(),
                  path);
        EXPECT_EQ(Typed(XfconfValue(style)), Typed(row.expected)) << style.toStdString();
    }
    EXPECT_EQ(Typed(XfconfValue(lone)), "int 0");
    EXPECT_EQ(Xfconf({"-l"}).split('\n').size(), 2 * std::size(rows)); // none added
}

TEST_F(XfceTest, AChannelWithoutImagesGetsOneForTheFirstWorkspace) {
    const std::string path = PathIn(kFolders[1]);
    ASSERT_TRUE(XfceWallpaper().Set(path));
    EXPECT_EQ(Xfconf({"-l"}), "/backdrop/screen0/monitor0/workspace0/last-image");
    EXPECT_EQ(Xfconf({"-p", "/backdrop/screen0/monitor0/workspace0/last-image"}).toStdString(),
              path);
}

TEST(XfceRefusalTest, APathThatIsNoTextIsRefused) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(XfceWallpaper().Set("/tmp/\xff\xfe/ozri.bmp"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("UTF-8"), std::string::npos);
}

} // namespace
