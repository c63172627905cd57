#include "tests/support/SwayTree.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QRect RectOf(const QJsonValue& value) {
    const QJsonObject rect = value.toObject();
    return {rect["x"].toInt(), rect["y"].toInt(), rect["width"].toInt(), rect["height"].toInt()};
}

void Collect(const QJsonObject& node, QString output, std::vector<SwayWindow>& windows) {
    if (node["type"].toString() == "output")
        output = node["name"].toString();
    if (node.contains("pid")) {
        const QRect rect = RectOf(node["rect"]);
        const QRect inner = RectOf(node["window_rect"]);
        windows.push_back({node["id"].toInteger(), node["name"].toString(),
                           node["app_id"].toString(), node["pid"].toInteger(), output,
                           inner.translated(rect.topLeft()), node["fullscreen_mode"].toInt() != 0,
                           node["focused"].toBool()});
    }
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node[children].toArray())
            Collect(child.toObject(), output, windows);
}

} // namespace

std::vector<SwayWindow> SwayWindows(const QJsonDocument& tree) {
    std::vector<SwayWindow> windows;
    Collect(tree.object(), {}, windows);
    return windows;
}

QRect SwayOutputRect(const QJsonDocument& outputs, const QString& name) {
    for (const QJsonValue& output : outputs.array())
        if (output["name"].toString() == name)
            return RectOf(output["rect"]);
    return {};
}
