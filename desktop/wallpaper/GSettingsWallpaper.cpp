#include "desktop/wallpaper/GSettingsWallpaper.h"

#include "desktop/wallpaper/FileUri.h"
#include "desktop/wallpaper/SessionBus.h"

#define G_SETTINGS_ENABLE_BACKEND
#include "desktop/wallpaper/WallpaperBackend.h"

#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

namespace tessaly {

namespace {

bool Fail(const std::string& name, const std::string& bmpPath, const std::string& reason) {
    return RefuseWallpaper(name, bmpPath, reason);
}

// The default settings backend's type name; empty when there is none.
std::string DefaultBackendType() {
    GSettingsBackend* backend = g_settings_backend_get_default();
    if (!backend)
        return {};
    std::string type = G_OBJECT_TYPE_NAME(backend);
    g_object_unref(backend);
    return type;
}

// True when a settings backend of that type keeps what is written beyond this process.
bool Persists(const std::string& type) {
    return !type.empty() && type != "GMemorySettingsBackend" && type != "GNullSettingsBackend";
}

// True when a settings backend of that type is reached over the session bus: dconf's writes
// and change notices go through its service there.
bool NeedsSessionBus(const std::string& type) {
    return type == "DConfSettingsBackend";
}

// Why the default settings store cannot take a change; empty when it can.
std::string StoreRefusal() {
    const std::string type = DefaultBackendType();
    if (!Persists(type))
        return "no settings store keeps what is written";
    if (NeedsSessionBus(type) && !SessionBusKnown())
        return "the settings store dconf is reached over the session bus, and " +
               NoSessionBusReason();
    return {};
}

std::string GetString(GSettings* settings, const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    std::string result = value ? value : "";
    g_free(value);
    return result;
}

} // namespace

GSettingsWallpaper::GSettingsWallpaper(std::string name, std::string schema,
                                       std::vector<std::string> keys, Value value)
    : name_(std::move(name)), schema_(std::move(schema)), keys_(std::move(keys)), value_(value) {}

std::unique_ptr<GSettingsWallpaper> GSettingsWallpaper::Gnome() {
    return std::make_unique<GSettingsWallpaper>(
        "gnome", "org.gnome.desktop.background",
        std::vector<std::string>{"picture-uri", "picture-uri-dark"}, Value::FileUri);
}

std::unique_ptr<GSettingsWallpaper> GSettingsWallpaper::Cinnamon() {
    return std::make_unique<GSettingsWallpaper>("cinnamon", "org.cinnamon.desktop.background",
                                                std::vector<std::string>{"picture-uri"},
                                                Value::FileUri);
}

std::unique_ptr<GSettingsWallpaper> GSettingsWallpaper::Mate() {
    return std::make_unique<GSettingsWallpaper>(
        "mate", "org.mate.background", std::vector<std::string>{"picture-filename"}, Value::Path);
}

bool GSettingsWallpaper::Set(const std::string& bmpPath) {
    std::string value;
    if (value_ == Value::FileUri) {
        value = FileUri(bmpPath);
        if (value.empty())
            return Fail(name_, bmpPath, "the path cannot be made a file URI");
    } else {
        if (!g_utf8_validate(bmpPath.data(), static_cast<gssize>(bmpPath.size()), nullptr))
            return Fail(name_, bmpPath, "the path is not valid UTF-8");
        value = bmpPath;
    }

    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, schema_.c_str(), TRUE) : nullptr;
    if (!schema)
        return Fail(name_, bmpPath, "the settings schema " + schema_ + " is not installed");
    const std::string refusal = StoreRefusal();
    if (!refusal.empty()) {
        g_settings_schema_unref(schema);
        return Fail(name_, bmpPath, refusal);
    }

    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    std::vector<const char*> written;
    for (const std::string& key : keys_) {
        if (!g_settings_schema_has_key(schema, key.c_str()))
            continue;
        if (g_settings_set_string(settings, key.c_str(), value.c_str()))
            written.push_back(key.c_str());
    }
    if (g_settings_schema_has_key(schema, "picture-options") &&
        GetString(settings, "picture-options") == "none")
        g_settings_set_string(settings, "picture-options", "stretched");
    g_settings_sync();

    // A store that could not be reached drops the writes: what is read now is what it holds.
    bool kept = !written.empty();
    for (const char* key : written)
        kept = kept && GetString(settings, key) == value;
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    return kept ? true : Fail(name_, bmpPath, "the settings store did not keep the new value");
}

} // namespace tessaly
