#include "settings/IniFile.h"

#include "errors/Exception.h"
#include "settings/ProfileDocument.h"
#include "settings/ProfileFile.h"

#include <cstddef>
#include <functional>

using namespace tessaly;

namespace {

// A value is read through a buffer of 2,048 characters, one of them the terminating NUL.
constexpr std::size_t ValueBufferSize = 2048;

const char* const ListSection = "File Path";

// The file's current content; a file that cannot be read reads as empty.
ProfileDocument LoadForReading(const std::string& path) {
    std::string text;
    ReadProfileText(path, text);
    return ProfileDocument(std::move(text));
}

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

// Applies one edit to the file as it is now and writes the result back. False when the file
// may not be written or the write failed; the file is unchanged then. `edit` returns whether it
// changed anything: an edit that changes nothing leaves the file alone, but a file that may not
// be written is still refused.
bool Modify(const std::string& fileName, const std::function<bool(ProfileDocument&)>& edit) {
    const std::string target = FollowLinks(fileName);
    std::string text;
    const ReadOutcome outcome = ReadProfileText(target, text);
    if (outcome == ReadOutcome::Failed || !MayWrite(target))
        return false;
    ProfileDocument document(text);
    if (!edit(document))
        return true;
    const std::string changed = document.Text();
    if (outcome == ReadOutcome::Read && changed == text)
        return true;
    return ReplaceFile(target, changed);
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    const auto value = LoadForReading(fileName_).Value(Name(section), Name(key));
    return value ? Truncated(*value) : Default(def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    return StrToIntDef(ReadString(section, key, ""), def);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    const bool written = Modify(fileName_, [&](ProfileDocument& document) {
        document.SetValue(Name(section), Name(key), value);
        return true;
    });
    if (!written)
        throw EIniFileException(fileName_);
}

void TIniFile::Update(const std::function<void(ProfileDocument&)>& edits) {
    const bool written = Modify(fileName_, [&](ProfileDocument& document) {
        edits(document);
        return true;
    });
    if (!written)
        throw EIniFileException(fileName_);
}

void TIniFile::ReadSectionValues(const std::string& section,
                                 std::vector<std::string>& lines) const {
    lines.clear();
    const ProfileDocument document = LoadForReading(fileName_);
    for (const ProfileDocument::Entry& key : document.Keys(Name(section)))
        lines.push_back(key.name + "=" + Truncated(key.value));
}

void TIniFile::EraseSection(const std::string& section) {
    const bool written = Modify(
        fileName_, [&](ProfileDocument& document) { return document.EraseSection(Name(section)); });
    if (!written)
        throw EIniFileException(fileName_);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    Modify(fileName_,
           [&](ProfileDocument& document) { return document.DeleteKey(Name(section), Name(key)); });
}

void TIniFile::DeleteListEntry(const std::string& path) {
    Modify(fileName_, [&](ProfileDocument& document) {
        for (const ProfileDocument::Entry& key : document.Keys(ListSection))
            if (Truncated(key.value) == path)
                return document.DeleteKey(ListSection, key.name);
        return false;
    });
}
