#include "desktop/wallpaper/GioBus.h"

namespace tessaly {

namespace {

QString MessageOf(const GError* error, const char* otherwise) {
    return QString::fromUtf8(error ? error->message : otherwise);
}

} // namespace

GLibOwned<GDBusConnection> SessionBusConnection(QString& failure) {
    GError* raw = nullptr;
    GLibOwned<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    const GLibOwned<GError> error(raw);
    if (!bus)
        failure = MessageOf(error.get(), "no session bus");
    return bus;
}

GLibOwned<GVariant> CallMethod(GDBusConnection* bus, const char* service, const char* object,
                               const char* interface, const char* method, GVariant* arguments,
                               QString& failure) {
    GError* raw = nullptr;
    GLibOwned<GVariant> reply(
        g_dbus_connection_call_sync(bus, service, object, interface, method, arguments, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw));
    const GLibOwned<GError> error(raw);
    if (!reply)
        failure = MessageOf(error.get(), "no answer");
    return reply;
}

} // namespace tessaly
