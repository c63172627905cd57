// Installing: `cmake --install` into a temporary prefix whose name needs quoting, and `cpack`
// into a temporary folder. The tree is read as the desktops read it (GLib's launcher, the icon
// sizes, an SVG renderer) and checked by desktop-file-validate and appstreamcli.

// Before Qt, whose "signals" keyword GLib's headers use as a name.
#include <gio/gdesktopappinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <sys/stat.h>

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kAppId = "example.tessaly.Tessaly";

struct ProgramRun {
    int exitCode = -1;
    QString output; // standard output and error together
};

ProgramRun RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {-1, program + " did not finish: " + process.errorString()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// The files below `root`, as paths relative to it.
std::set<QString> FilesBelow(const QString& root) {
    std::set<QString> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(root).relativeFilePath(it.next()));
    return files;
}

std::set<QString> ExpectedFiles(const QString& under) {
    std::set<QString> files = {under + "bin/tessaly",
                               under + "lib/tessaly/libtessaly-kinds.so",
                               under + "lib/tessaly/libtessaly-gui.so",
                               under + "share/applications/" + kAppId + ".desktop",
                               under + "share/icons/hicolor/scalable/apps/tessaly.svg",
                               under + "share/metainfo/" + kAppId + ".metainfo.xml"};
    for (const int size : {16, 32, 48, 64, 128, 256})
        files.insert(under + QString("share/icons/hicolor/%1x%1/apps/tessaly.png").arg(size));
    return files;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefix = temporary.path() + "/my prefix $HOME";
        const ProgramRun install =
            RunProgram("cmake", {"--install", TESSALY_BUILD_DIR, "--prefix", prefix});
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }
    QString Entry() const { return prefix + "/share/applications/" + kAppId + ".desktop"; }

    QTemporaryDir temporary;
    QString prefix;
};

TEST_F(InstallTest, PutsTheProgramEntryIconsAndMetadataUnderThePrefix) {
    EXPECT_EQ(FilesBelow(prefix), ExpectedFiles(""));
    struct stat status {};
    ASSERT_EQ(::stat(qPrintable(prefix + "/bin/tessaly"), &status), 0);
    EXPECT_TRUE(status.st_mode & S_IXOTH);
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QImage icon(prefix +
                          QString("/share/icons/hicolor/%1x%1/apps/tessaly.png").arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
}

// The installed program finds the picture kinds' module where it was installed beside it: a PNG
// becomes the wallpaper bitmap (the desktop, none here, then refuses it, after the file is
// written).
TEST_F(InstallTest, TheInstalledProgramReadsThePictureKindsOfItsModule) {
    const QString work = temporary.path() + "/work";
    ASSERT_TRUE(QDir().mkpath(work));
    const QString picture = QString(TESSALY_FIXTURES) + "/png/corners.png";
    QFile settings(work + "/ozri.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(("[File Path]\n0=" + picture + "\n[Date Last Change]\n0=00.00.0000\n").toUtf8());
    settings.close();
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TESSALY_WALLPAPER_BACKEND", "none");
    environment.insert("XDG_DATA_HOME", temporary.path() + "/data");
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(work);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(prefix + "/bin/tessaly", {"/S"});
    ASSERT_TRUE(run.waitForFinished(30000)) << "the change did not end";
    const QString output = QString::fromUtf8(run.readAll());
    EXPECT_FALSE(output.contains("Cannot read")) << output.toStdString();
    const QImage bitmap(temporary.path() + "/data/tessaly/ozri.bmp");
    ASSERT_FALSE(bitmap.isNull()) << output.toStdString();
    const QImage png(picture);
    EXPECT_EQ(bitmap.pixel(0, 0), png.pixel(0, 0)) << "the picture's top-left corner";
}

// GLib finds the installed program through Exec (it refuses an entry whose program is not
// there, and we split the command as its launcher does), and the entry names no working
// folder, so the menu starts the program in the home folder.
TEST_F(InstallTest, MenuEntryStartsTheInstalledProgramAtHome) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(qPrintable(Entry()));
    ASSERT_NE(info, nullptr);
    // Its command line as GLib splits it when it launches the entry.
    char* exec = g_desktop_app_info_get_string(info, "Exec");
    int argc = 0;
    char** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(exec, &argc, &argv, nullptr)) << exec;
    ASSERT_EQ(argc, 1) << exec;
    EXPECT_EQ(QString::fromUtf8(argv[0]), prefix + "/bin/tessaly");
    g_strfreev(argv);
    g_free(exec);
    EXPECT_FALSE(g_desktop_app_info_has_key(info, "Path"));
    EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(info)), "Tessaly");
    char* icon = g_desktop_app_info_get_string(info, "Icon");
    EXPECT_STREQ(icon, "tessaly");
    g_free(icon);
    EXPECT_NE(g_desktop_app_info_get_categories(info), nullptr);
    g_object_unref(info);

    GKeyFile* file = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(file, qPrintable(Entry()), G_KEY_FILE_KEEP_TRANSLATIONS,
                                          nullptr));
    for (const char* locale : {"en", "ru"}) {
        char* comment =
            g_key_file_get_locale_string(file, "Desktop Entry", "Comment", locale, nullptr);
        EXPECT_NE(comment, nullptr) << locale;
        g_free(comment);
    }
    char* english = g_key_file_get_locale_string(file, "Desktop Entry", "Comment", "en", nullptr);
    char* russian = g_key_file_get_locale_string(file, "Desktop Entry", "Comment", "ru", nullptr);
    EXPECT_STRNE(english, russian);
    g_free(english);
    g_free(russian);
    g_key_file_free(file);
}

TEST_F(InstallTest, ValidatorsAcceptTheEntryAndTheMetadata) {
    const ProgramRun desktop = RunProgram("desktop-file-validate", {Entry()});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output.toStdString();
    EXPECT_EQ(desktop.output, "") << desktop.output.toStdString();

    const QString metainfo = prefix + "/share/metainfo/" + kAppId + ".metainfo.xml";
    const ProgramRun appstream = RunProgram("appstreamcli", {"validate", "--no-net", metainfo});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.output.toStdString();
    // The whole tree: the metadata's launchable is the installed desktop entry.
    const ProgramRun tree = RunProgram("appstreamcli", {"validate-tree", "--no-net", prefix});
    EXPECT_EQ(tree.exitCode, 0) << tree.output.toStdString();
    EXPECT_TRUE(tree.output.contains(kAppId)) << tree.output.toStdString();
}

// The scalable icon draws what the largest picture shows.
TEST_F(InstallTest, ScalableIconDrawsTheSameAsThePictures) {
    const QString rendered = temporary.path() + "/rendered.png";
    const ProgramRun render =
        RunProgram("rsvg-convert", {"-w", "256", "-h", "256", "-o", rendered,
                                    prefix + "/share/icons/hicolor/scalable/apps/tessaly.svg"});
    ASSERT_EQ(render.exitCode, 0) << render.output.toStdString();
    const QImage svg = QImage(rendered).convertToFormat(QImage::Format_ARGB32);
    const QImage png = QImage(prefix + "/share/icons/hicolor/256x256/apps/tessaly.png")
                           .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(svg.size(), png.size());
    int differing = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QRgb a = svg.pixel(x, y), b = png.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) >
                96)
                ++differing;
        }
    // Edges of the letters may be smoothed a little differently; nothing more.
    EXPECT_LT(differing, 256 * 256 / 100);
    // The design: the grey border at the corner, the lighter face inside, red letters.
    EXPECT_EQ(png.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(png.pixel(20, 230), qRgb(192, 192, 192));
    EXPECT_EQ(png.pixel(60, 100), qRgb(255, 0, 0)); // the stem of the T
}

// The Debian package holds the same tree under /usr, depends on the package of every library
// that the program links and on Qt's Wayland platform plugin, which Qt loads by itself, and
// suggests swaybg.
TEST(PackageTest, DebianPackageHoldsTheTreeAndDependsOnItsLibraries) {
    QTemporaryDir output;
    const ProgramRun cpack =
        RunProgram("cpack", {"--config", QString(TESSALY_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                             output.path()});
    ASSERT_EQ(cpack.exitCode, 0) << cpack.output.toStdString();
    const QStringList debs = QDir(output.path()).entryList({"tessaly_*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << cpack.output.toStdString();
    const ProgramRun arch = RunProgram("dpkg", {"--print-architecture"});
    EXPECT_EQ(debs[0], QString("tessaly_%1_%2.deb").arg(TESSALY_VERSION, arch.output.trimmed()));
    const QString deb = output.path() + "/" + debs[0];

    const QString tree = output.path() + "/tree";
    ASSERT_EQ(RunProgram("dpkg-deb", {"-x", deb, tree}).exitCode, 0);
    EXPECT_EQ(FilesBelow(tree), ExpectedFiles("usr/"));

    const ProgramRun depends = RunProgram("dpkg-deb", {"-f", deb, "Depends"});
    ASSERT_EQ(depends.exitCode, 0) << depends.output.toStdString();
    std::set<QString> dependencies;
    for (const QString& item : depends.output.split(',', Qt::SkipEmptyParts))
        dependencies.insert(item.trimmed().section(' ', 0, 0));
    EXPECT_TRUE(dependencies.contains("qt6-wayland")) << depends.output.toStdString();

    const ProgramRun dynamic = RunProgram("objdump", {"-p", tree + "/usr/bin/tessaly"});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.output.toStdString();
    int libraries = 0;
    for (const QString& line : dynamic.output.split('\n')) {
        const QStringList words = line.simplified().split(' ');
        if (words.size() != 2 || words[0] != "NEEDED")
            continue;
        ++libraries;
        // Every package that holds a file of this name (the library and perhaps its other
        // architectures): one of them is a dependency.
        const ProgramRun owners = RunProgram("dpkg", {"-S", "*/" + words[1]});
        ASSERT_EQ(owners.exitCode, 0) << owners.output.toStdString();
        bool depended = false;
        for (const QString& owner : owners.output.split('\n', Qt::SkipEmptyParts))
            for (const QString& package : owner.section(':', 0, 0).split(", "))
                depended = depended || dependencies.contains(package.trimmed());
        EXPECT_TRUE(depended) << words[1].toStdString() << " from " << owners.output.toStdString()
                              << " is not in " << depends.output.toStdString();
    }
    EXPECT_GT(libraries, 5);

    // swaybg only for the compositors that need it: suggested, never a dependency.
    const ProgramRun suggests = RunProgram("dpkg-deb", {"-f", deb, "Suggests"});
    EXPECT_EQ(suggests.output.trimmed(), "swaybg");
    EXPECT_FALSE(dependencies.count("swaybg"));
}

} // namespace
