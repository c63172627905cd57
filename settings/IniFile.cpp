#include "settings/IniFile.h"

#include "errors/Exception.h"
#include "files/ReplacementFile.h"
#include "settings/ProfileDocument.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsSchema.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/stat.h>

using namespace tessaly;

namespace {

// A value is read through a buffer of 2,048 characters, one of them the terminating NUL.
constexpr std::size_t ValueBufferSize = 2048;

// A section or key name as the profile functions take it: spaces (only spaces) at both ends
// dropped.
std::string Name(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// A default as the profile functions give it back: trailing spaces (only spaces) dropped.
std::string Default(const std::string& def) {
    const std::size_t last = def.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : def.substr(0, last + 1);
}

// The value as the value buffer holds it. Texts are bytes here, so the limit counts bytes.
std::string Truncated(const std::string& value) {
    return value.substr(0, ValueBufferSize - 1);
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

ProfileDocument TIniFile::Load() const {
    ReadProfileText(fileName_, text_);
    return ProfileDocument(text_, ProfileDocument::Borrowed{});
}

// Applies one edit to the file as it is now and writes the result back. False when the file
// may not be written or the write failed; the file is unchanged then. `edit` returns whether it
// changed anything: an edit that changes nothing leaves the file alone, but a file that may not
// be written is still refused.
bool TIniFile::Modify(const std::function<bool(ProfileDocument&)>& edit) {
    const std::string target = FollowLinks(fileName_);
    // A symbolic link to nothing is a file that cannot be read, not a missing one.
    struct stat info {};
    if (target != fileName_ && ::lstat(target.c_str(), &info) != 0)
        return false;
    const ReadOutcome outcome = ReadProfileText(target, text_);
    if (outcome == ReadOutcome::Failed || !MayWrite(target))
        return false;
    ProfileDocument document(text_, ProfileDocument::Borrowed{});
    if (!edit(document))
        return true;
    if (outcome == ReadOutcome::Read && !document.Changed())
        return true;
    return ReplaceFile(target, document.Parts());
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    const auto value = Load().Value(Name(section), Name(key));
    return value ? Truncated(*value) : Default(def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    return StrToIntDef(ReadString(section, key, ""), def);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    const bool written = Modify([&](ProfileDocument& document) {
        SetString(document, section, key, value);
        return true;
    });
    if (!written)
        throw EIniFileException(fileName_);
}

void TIniFile::SetString(ProfileDocument& document, const std::string& section,
                         const std::string& key, const std::string& value) {
    document.SetValue(Name(section), Name(key), value);
}

void TIniFile::Update(const std::function<void(ProfileDocument&)>& edits) {
    const bool written = Modify([&](ProfileDocument& document) {
        edits(document);
        return true;
    });
    if (!written)
        throw EIniFileException(fileName_);
}

void TIniFile::ReadSectionValues(const std::string& section,
                                 std::vector<std::string>& lines) const {
    lines.clear();
    Load().VisitKeys(Name(section), [&](std::string_view name, std::string_view value) {
        std::string line(name);
        line += '=';
        line += value.substr(0, ValueBufferSize - 1);
        lines.push_back(std::move(line));
        return true;
    });
}

PackedStrings TIniFile::ReadSectionList(const std::string& section) const {
    return Load().Values(Name(section), ValueBufferSize - 1);
}

std::string TIniFile::UnreadableReason() const {
    return tessaly::UnreadableReason(fileName_);
}

void TIniFile::EraseSection(const std::string& section) {
    const bool written =
        Modify([&](ProfileDocument& document) { return document.EraseSection(Name(section)); });
    if (!written)
        throw EIniFileException(fileName_);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    Modify([&](ProfileDocument& document) { return document.DeleteKey(Name(section), Name(key)); });
}

void TIniFile::DeleteListEntry(const std::string& path) {
    Modify([&](ProfileDocument& document) { return RemoveListEntry(document, path); });
}

bool TIniFile::RemoveListEntry(ProfileDocument& document, const std::string& path) {
    std::optional<std::string> found;
    document.VisitKeys(kListSection, [&](std::string_view name, std::string_view value) {
        if (value.substr(0, ValueBufferSize - 1) == path)
            found = std::string(name);
        return !found;
    });
    return found && document.DeleteKey(kListSection, *found);
}
