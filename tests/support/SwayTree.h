#pragma once
// What sway tells of its windows and outputs (swaymsg -t get_tree, -t get_outputs), read into
// plain values for the tests' checks.

#include <QJsonDocument>
#include <QRect>
#include <QString>

#include <vector>

struct SwayWindow {
    qint64 id = 0; // the container's id, for [con_id=...] commands
    QString name;  // the title
    QString appId;
    qint64 pid = 0;
    QString output; // the output whose workspace holds it
    QRect content;  // the client's own area in layout coordinates, without sway's title and border
    bool fullscreen = false;
    bool focused = false;
};

// Every window of the tree `tree`, tiled, floating or full-screen.
std::vector<SwayWindow> SwayWindows(const QJsonDocument& tree);

// The rectangle of the output named `name` in the list `outputs`; empty when there is none.
QRect SwayOutputRect(const QJsonDocument& outputs, const QString& name);
