#include "resources/Resources.h"

#include <QFile>

// The resources live in a static library: registering them by hand keeps the linker from
// dropping them. (Outside any namespace, as the registration function is declared here.)
static void RegisterResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

namespace tessaly {

namespace {

QByteArray ResourceBytes(const QString& name) {
    RegisterResources();
    QFile file(QStringLiteral(":/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

std::vector<std::uint8_t> ErrorPictureBytes() {
    const QByteArray bytes = ResourceBytes(QStringLiteral("ERROR.bmp"));
    return {bytes.begin(), bytes.end()};
}

QIcon ApplicationIcon() {
    RegisterResources();
    return QIcon(QStringLiteral(":/tessaly.ico"));
}

QPixmap OkButtonGlyph() {
    RegisterResources();
    return QPixmap(QStringLiteral(":/OkGlyph.bmp"));
}

QPixmap IgnoreButtonGlyph() {
    RegisterResources();
    return QPixmap(QStringLiteral(":/IgnoreGlyph.bmp"));
}

} // namespace tessaly
