#include "desktop/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}
