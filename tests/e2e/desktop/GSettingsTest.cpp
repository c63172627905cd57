// GLib first: its headers use the word that Qt defines as a macro.
#include <gio/gio.h>

#include "desktop/wallpaper/GSettingsWallpaper.h"
#include "tests/e2e/desktop/PrivateSessionBus.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

using namespace tessaly;

namespace {

struct Desktop {
    const char* backend;
    const char* schema;
    std::vector<const char*> keys;
    bool uri;     // the keys hold file URIs, else plain paths
    bool hasNone; // the placement can be "none"
};

const Desktop kDesktops[] = {
    {"gnome", "org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, true, true},
    {"cinnamon", "org.cinnamon.desktop.background", {"picture-uri"}, true, true},
    {"mate", "org.mate.background", {"picture-filename"}, false, false},
};

void PrintTo(const Desktop& desktop, std::ostream* out) {
    *out << desktop.backend;
}

std::unique_ptr<GSettingsWallpaper> Backend(const Desktop& desktop) {
    const std::string name = desktop.backend;
    return name == "gnome"      ? GSettingsWallpaper::Gnome()
           : name == "cinnamon" ? GSettingsWallpaper::Cinnamon()
                                : GSettingsWallpaper::Mate();
}

// The value as another process finds it in the settings store.
QString Stored(const char* schema, const char* key) {
    bool ok = false;
    const QString printed = RunProgram("gsettings", {"get", schema, key}, &ok).trimmed();
    if (!ok)
        return "(gsettings get failed)";
    GVariant* value = g_variant_parse(G_VARIANT_TYPE_STRING, printed.toUtf8().constData(), nullptr,
                                      nullptr, nullptr);
    if (!value)
        return "(unparsable: " + printed + ")";
    const QString text = QString::fromUtf8(g_variant_get_string(value, nullptr));
    g_variant_unref(value);
    return text;
}

void Store(const char* schema, const char* key, const QString& value) {
    bool ok = false;
    RunProgram("gsettings", {"set", schema, key, value}, &ok);
    ASSERT_TRUE(ok) << "gsettings set " << schema << " " << key;
}

class GSettingsTest : public testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("gsettings").isEmpty())
            GTEST_SKIP() << "gsettings is not installed";
        ASSERT_TRUE(PrivateSessionBus::Ensure()) << PrivateSessionBus::Problem().toStdString();
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, GetParam().schema, TRUE) : nullptr;
        if (!schema)
            GTEST_SKIP() << "the schema " << GetParam().schema << " is not installed";
        g_settings_schema_unref(schema);
        RunProgram("gsettings", {"reset-recursively", GetParam().schema});
    }
};

TEST_P(GSettingsTest, StoresTheBitmapInTheDesktopsOwnKeys) {
    const Desktop& desktop = GetParam();
    const QString folder =
        PrivateSessionBus::Home() + "/data/it's a \"wall\" back\\slash Ünïcødé 写真";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/ozri.bmp";
    ASSERT_TRUE(Backend(desktop)->Set(QFile::encodeName(path).toStdString()));
    for (const char* key : desktop.keys) {
        const QString stored = Stored(desktop.schema, key);
        if (desktop.uri) {
            EXPECT_TRUE(stored.startsWith("file:///")) << key << ": " << stored.toStdString();
            EXPECT_EQ(QUrl(stored).toLocalFile(), path) << key << ": " << stored.toStdString();
        } else {
            EXPECT_EQ(stored, path) << key;
        }
    }
}

TEST_P(GSettingsTest, TurnsAPlacementOfNoneIntoStretchedAndKeepsAnyOther) {
    const Desktop& desktop = GetParam();
    const struct {
        const char *before, *after;
    } rows[] = {{"'none'", "stretched"}, {"'zoom'", "zoom"}, {"'centered'", "centered"}};
    for (const auto& row : rows) {
        if (!desktop.hasNone && std::string(row.before) == "'none'")
            continue;
        Store(desktop.schema, "picture-options", row.before);
        ASSERT_TRUE(Backend(desktop)->Set("/tmp/ozri.bmp"));
        EXPECT_EQ(Stored(desktop.schema, "picture-options"), row.after) << row.before;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsTest, testing::ValuesIn(kDesktops),
                         [](const testing::TestParamInfo<Desktop>& row) {
                             return std::string(row.param.backend);
                         });

TEST(GSettingsRefusalTest, AMissingSchemaIsRefusedCleanly) {
    GSettingsWallpaper backend("example", "org.example.NoSuchSchema", {"picture-uri"},
                               GSettingsWallpaper::Value::FileUri);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(backend.Set("/tmp/ozri.bmp"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("org.example.NoSuchSchema"),
              std::string::npos);
}

TEST(GSettingsRefusalTest, APathThatIsNoTextIsRefusedForAPathKey) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GSettingsWallpaper::Mate()->Set("/tmp/\xff\xfe/ozri.bmp"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("UTF-8"), std::string::npos);
}

// Without a session bus the settings store cannot be reached: the writes are lost, and the
// backend must say so rather than report success. Runs in a fresh process, before anything
// has talked to a bus.
TEST(GSettingsRefusalTest, AWriteTheStoreDidNotKeepIsAFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir home;
    EXPECT_EXIT(
        {
            setenv("HOME", qPrintable(home.path()), 1);
            setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
            setenv("XDG_RUNTIME_DIR", qPrintable(home.path()), 1);
            setenv("GSETTINGS_BACKEND", "dconf", 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
            std::exit(GSettingsWallpaper::Gnome()->Set("/tmp/ozri.bmp") ? 0 : 3);
        },
        testing::ExitedWithCode(3), "did not keep");
}

} // namespace
