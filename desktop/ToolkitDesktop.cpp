// The desktop as the widget toolkit sees it (ToolkitDesktop.h): part of the windows' half.

#include "desktop/ToolkitDesktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace tessaly {

namespace {

const QScreen* QtPrimaryScreen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

} // namespace

QSize QtScreenSize() {
    if (const QScreen* screen = QtPrimaryScreen())
        return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    return {};
}

int QtScreenDepth() {
    if (const QScreen* screen = QtPrimaryScreen())
        return screen->depth();
    return 24;
}

void OpenUrlInBrowser(const std::string& url) {
    // An address without a scheme, as "www.example.org", is a web address.
    QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

} // namespace tessaly
