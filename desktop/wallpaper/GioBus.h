#pragma once
// The session bus through GIO's D-Bus, for the backends that speak to their desktop over it
// (Plasma, Xfce): GLib's objects owned, the connection, and a method called.

#include <QString>

#include <gio/gio.h>

#include <memory>

namespace tessaly {

// GLib's objects, each freed by its own function.
struct GLibUnref {
    void operator()(GDBusConnection* bus) const { g_object_unref(bus); }
    void operator()(GVariant* value) const { g_variant_unref(value); }
    void operator()(GError* error) const { g_error_free(error); }
};
template <typename T> using GLibOwned = std::unique_ptr<T, GLibUnref>;

// The session bus; null, with `failure` saying why, when it cannot be reached. Ask only when
// SessionBusKnown() (SessionBus.h): GIO would otherwise launch a bus of its own.
GLibOwned<GDBusConnection> SessionBusConnection(QString& failure);

// The answer of `method` of `service`'s object `object` (`interface`) to `arguments` (floating,
// taken); null, with `failure` saying why, when the call failed.
GLibOwned<GVariant> CallMethod(GDBusConnection* bus, const char* service, const char* object,
                               const char* interface, const char* method, GVariant* arguments,
                               QString& failure);

} // namespace tessaly
