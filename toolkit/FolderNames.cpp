/*
 * Handles folder paths and file names for the browsing controls. Names stay the bytes the file
 * system gave and are decoded only where text matters, for cleaning a path and for sorting.
 * ListFolder lets its caller choose the entries, typically by MatchesAnyMask, and returns them
 * through SortNames.
 */
#include "toolkit/FolderNames.h"

#include "desktop/UserFolders.h"
#include "errors/Exception.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessaly;

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One mask: "*" any run of characters, "?" one character.
bool MatchesMask(const char* name, const char* mask) {
    for (; *mask != '\0'; ++mask, ++name) {
        if (*mask == '*') {
            // Tries the rest of the mask at each position, the end of the name included, so "*"
            // can stand for nothing. For "a.jpg" and "*.jpg" the first try fails at "a", the
            // second matches ".jpg".
            for (const char* rest = name;; ++rest) {
                if (MatchesMask(rest, mask + 1))
                    return true;
                if (*rest == '\0')
                    return false;
            }
        }
        if (*name == '\0' || (*mask != '?' && Lower(*mask) != Lower(*name)))
            return false;
    }
    return *name == '\0';
}

} // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

void EnterFolder(const std::string& folder) {
    if (::chdir(folder.c_str()) != 0)
        throw EInOutError("Cannot open folder \"" + folder + "\". " + SystemErrorText(errno));
}

std::string AbsoluteFolder(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/')
        absolute = JoinPath(CurrentDirectory(), absolute);
    // Cleaning works on the text alone: "/usr/../var/" becomes "/var", and links are not resolved.
    return EncodedName(QDir::cleanPath(DecodedName(absolute)));
}

bool MatchesAnyMask(const std::string& name, const std::string& masks) {
    std::size_t start = 0;
    // For "*.jpg;*.bmp" the pieces start at 0 and 6; then start is 12, past the size of 11, and
    // the loop ends. Empty pieces match nothing.
    while (start <= masks.size()) {
        const std::size_t end = std::min(masks.find(';', start), masks.size());
        std::string mask = masks.substr(start, end - start);
        // Taken literally, "*.*" would miss names without a dot, such as "README".
        if (mask == "*.*")
            mask = "*";
        if (!mask.empty() && MatchesMask(name.c_str(), mask.c_str()))
            return true;
        start = end + 1;
    }
    return false;
}

void SortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int byText =
            QString::localeAwareCompare(DecodedName(a).toLower(), DecodedName(b).toLower());
        // The byte comparison settles ties: "A.txt" comes before "a.txt".
        return byText != 0 ? byText < 0 : a < b;
    });
}

std::vector<std::string>
ListFolder(const std::string& folder,
           const std::function<bool(const std::filesystem::directory_entry&)>& keep) {
    std::vector<std::string> names;
    std::error_code error;
    // The error code ends the loop instead of throwing, and the names read so far are kept.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().native();
        if (!name.empty() && name[0] != '.' && keep(*it))
            names.push_back(std::move(name));
    }
    SortNames(names);
    return names;
}
