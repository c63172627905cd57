#include "tests/e2e/desktop/PlasmaScripting.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QStringList>

namespace {

// The desktops' stand-ins, in the engine's global object under names no script of ours uses.
const char kDesktops[] = R"(
var __written = [];
function __Desktop(index) {
    this.index = index;
    this.wallpaperPlugin = "org.kde.color";
    this.currentConfigGroup = [];
}
__Desktop.prototype.writeConfig = function (key, value) {
    if (arguments.length !== 2)
        throw new Error("writeConfig takes a key and a value");
    __written.push({desktop: this.index, plugin: this.wallpaperPlugin,
                    group: Array.prototype.slice.call(this.currentConfigGroup),
                    key: key, value: value});
};
function desktops() {
    var all = [];
    for (var i = 0; i < __desktopCount; i++)
        all.push(new __Desktop(i));
    return all;
}
)";

} // namespace

PlasmaScriptRun RunPlasmaScript(const QString& script, int desktopCount) {
    QJSEngine engine;
    engine.globalObject().setProperty("__desktopCount", desktopCount);
    engine.evaluate(QString::fromUtf8(kDesktops), "desktops.js");
    PlasmaScriptRun run;
    QStringList trace;
    const QJSValue result = engine.evaluate(script, "script.js", 1, &trace);
    if (result.isError() || !trace.isEmpty())
        run.error = result.toString() + " (" + trace.join(", ") + ")";
    const QJSValue written = engine.evaluate("JSON.stringify(__written)");
    run.written = QJsonDocument::fromJson(written.toString().toUtf8()).array();
    return run;
}
