#include "desktop/wallpaper/FileUri.h"
#include "desktop/wallpaper/PlasmaWallpaper.h"
#include "desktop/wallpaper/ProgramWallpaper.h"
#include "tests/e2e/desktop/PlasmaScripting.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <gtest/gtest.h>

#include <wordexp.h>

using namespace tessaly;

namespace {

// Paths that have broken quoting elsewhere: blanks, both quotes, a backslash, shell and
// script syntax, and letters outside ASCII.
const char* const kAwkwardPaths[] = {
    "/home/user/.local/share/tessaly/ozri.bmp",
    "/home/a user/my pictures/ozri.bmp",
    "/tmp/it's/ozri.bmp",
    "/tmp/\"quoted\"/ozri.bmp",
    "/tmp/back\\slash/ozri.bmp",
    "/tmp/Ünïcødé Фото 写真/ozri.bmp",
    "/tmp/$(touch pwned)/`id`/${HOME}/~/ozri.bmp",
    "/tmp/a;b,c'\"\\\";alert(1)//\\'/ozri.bmp",
    "/tmp/line\u2028para\u2029/ozri.bmp",
    "/tmp/*?[x]/ozri.bmp",
    "/tmp/$$ and \\$HOME and \\' and '\\/ozri.bmp",
};

TEST(FileUriTest, RoundTripsEveryPath) {
    for (const char* path : kAwkwardPaths) {
        const std::string uri = FileUri(path);
        ASSERT_EQ(uri.rfind("file:///", 0), 0u) << uri;
        for (const char c : uri) // percent-encoded: nothing a parser could take as syntax
            EXPECT_TRUE(c > ' ' && c < 0x7f && c != '"' && c != '\\' && c != ' ') << uri;
        EXPECT_EQ(QUrl(QString::fromStdString(uri)).toLocalFile().toStdString(), path) << uri;
    }
    EXPECT_EQ(FileUri("relative/ozri.bmp"), "");
}

TEST(FileUriTest, OtherNameOfPointsAtTheSameFileUnderAnotherName) {
    const struct {
        const char *path, *other;
    } rows[] = {{"/a/b/ozri.bmp", "/a/b/./ozri.bmp"},
                {"/ozri.bmp", "/./ozri.bmp"},
                {"ozri.bmp", "./ozri.bmp"},
                {"/a//ozri.bmp", "/a//./ozri.bmp"}};
    for (const auto& row : rows)
        EXPECT_EQ(OtherNameOf(row.path), row.other);
}

TEST(PlasmaScriptTest, ScriptStringCannotBeBrokenOutOf) {
    const QString texts[] = {
        QStringLiteral("plain"),
        QStringLiteral("\"; d.writeConfig(\"Image\", \"evil\"); \""),
        QStringLiteral("back\\slash\\\" then quote"),
        QStringLiteral("new\nline\r\ttab\x01\x1f\x7f"),
        QString::fromUtf8("separators \u2028 and \u2029 end lines in scripts"),
        QString::fromUtf8("emoji 😀 and Ünïcødé"),
        QStringLiteral("</script>'single'"),
    };
    for (const QString& text : texts) {
        const QString literal = PlasmaWallpaper::ScriptString(text);
        // Nothing that ends a line in a script may stay raw.
        for (const QChar c : literal)
            EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() != 0x2028 && c.unicode() != 0x2029)
                << literal.toStdString();
        // The literal is valid JSON, whose strings are a subset of the script's, and means
        // exactly the text.
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(("[" + literal + "]").toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << literal.toStdString();
        EXPECT_EQ(document.array().at(0).toString(), text) << literal.toStdString();
    }
}

// The script, run as plasmashell runs it, writes exactly the image into the image plugin's
// General group of every desktop: the file URI of every awkward path, and the path's own text,
// whose quotes, backslashes and line separators the script's string literal must carry.
TEST(PlasmaScriptTest, ScriptWritesTheImageOfEveryDesktop) {
    static int argc = 1;
    static char name[] = "desktop-unit-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // the script engine wants one; kept for the process
    const QJsonArray group{"Wallpaper", "org.kde.image", "General"};
    QStringList images;
    for (const char* path : kAwkwardPaths)
        images << QString::fromStdString(FileUri(path)) << QString::fromUtf8(path);
    for (const QString& image : images) {
        const std::string path = image.toStdString();
        const PlasmaScriptRun run = RunPlasmaScript(PlasmaWallpaper::Script(image), 3);
        EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString() << " for " << path;
        ASSERT_EQ(run.written.size(), 3) << path;
        for (int desktop = 0; desktop < 3; ++desktop) {
            const QJsonObject write = run.written[desktop].toObject();
            EXPECT_EQ(write["desktop"].toInt(), desktop);
            EXPECT_EQ(write["plugin"].toString().toStdString(), "org.kde.image");
            EXPECT_EQ(write["group"].toArray(), group)
                << QJsonDocument(write["group"].toArray()).toJson().toStdString();
            EXPECT_EQ(write["key"].toString().toStdString(), "Image");
            EXPECT_EQ(write["value"].toString().toStdString(), path);
        }
    }
    // A shell that has not loaded its desktops yet: the script fails instead of doing nothing.
    const PlasmaScriptRun none = RunPlasmaScript(PlasmaWallpaper::Script("file:///a.bmp"), 0);
    EXPECT_NE(none.error.toStdString().find("no desktop"), std::string::npos)
        << none.error.toStdString();
}

// Whether sway's command parser keeps the word whole and as it is: no blank, ';' or ','
// outside quotes (tracked as sway tracks them: a backslash escapes the next character, even
// inside quotes), quotes closed at the end, no leading quote that sway would strip, and no $
// without a backslash that sway would take for one of its variables.
bool SwayKeepsWord(const std::string& word) {
    if (word.empty() || word[0] == '\'' || word[0] == '"')
        return false;
    bool inString = false, inChar = false, escaped = false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '$' && (i == 0 || word[i - 1] != '\\'))
            return false;
        if (c == '"' && !inChar && !escaped)
            inString = !inString;
        else if (c == '\'' && !inString && !escaped)
            inChar = !inChar;
        else if (c == '\\')
            escaped = !escaped;
        else if (!inString && !inChar && !escaped && (c == ' ' || c == ';' || c == ','))
            return false;
        if (c != '\\')
            escaped = false;
    }
    return !inString && !inChar;
}

TEST(SwayWordTest, SwayAndItsShellExpansionGiveBackThePath) {
    for (const char* path : kAwkwardPaths) {
        const std::string word = ProgramWallpaper::SwayWord(path).toStdString();
        EXPECT_TRUE(SwayKeepsWord(word)) << word;
        wordexp_t words;
        // WRDE_NOCMD fails on any command substitution left unquoted.
        ASSERT_EQ(wordexp(word.c_str(), &words, WRDE_NOCMD | WRDE_UNDEF), 0) << word;
        ASSERT_EQ(words.we_wordc, 1u) << word;
        EXPECT_EQ(std::string(words.we_wordv[0]), path);
        wordfree(&words);
    }
}

TEST(SwayWordTest, RefusesControlCharactersAndRelativePaths) {
    EXPECT_TRUE(ProgramWallpaper::SwayWord("/tmp/new\nline/ozri.bmp").isEmpty());
    EXPECT_TRUE(ProgramWallpaper::SwayWord("/tmp/tab\t/ozri.bmp").isEmpty());
    EXPECT_TRUE(ProgramWallpaper::SwayWord("relative/ozri.bmp").isEmpty());
}

} // namespace
