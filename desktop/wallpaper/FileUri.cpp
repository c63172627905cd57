#include "desktop/wallpaper/FileUri.h"

#include <gio/gio.h>

namespace tessaly {

std::string FileUri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri)
        return {};
    std::string result = uri;
    g_free(uri);
    return result;
}

std::string OtherNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./" + path;
    return path.substr(0, slash) + "/./" + path.substr(slash + 1);
}

} // namespace tessaly
