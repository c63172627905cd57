#pragma once
// The settings file: our own reader and writer of the Windows profile (INI) format. The object
// holds the path and nothing else; every operation reads or writes the file as it is now.

#include "settings/PackedStrings.h"

#include <functional>
#include <string>
#include <vector>

namespace tessaly {
class ProfileDocument;
}

// Section and key names lose the spaces at their ends, as the profile functions take them.
//
// A file that cannot be read reads as empty, and is never written: not when it exists but may
// not be read, and not through a symbolic link that leads to nothing (see UnreadableReason).
// Each operation reads the file anew and costs a few passes over it, and memory of about its
// size.
class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    // The key's value, at most 2,047 characters; `def` without its trailing spaces when the
    // file, section or key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // ReadString with an empty default, converted by StrToIntDef.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // Throws EIniFileException "Unable to write to <path>" when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Several edits in one replacement of the file: `edits` changes the file's current content,
    // which is then written back in one step, so that either every edit lands or none does.
    // The bytes are those that the same edits made one by one would give. Throws
    // EIniFileException as WriteString does. The document looks into this object's memory:
    // `edits` must not use the object's other operations.
    void Update(const std::function<void(tessaly::ProfileDocument&)>& edits);
    // Empties `lines`, then adds "name=value" for every key of the section in file order
    // (every key, however many: a long wallpaper list is never cut short).
    void ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const;
    // The values of those lines alone, packed: what is left of each line after its first "=".
    tessaly::PackedStrings ReadSectionList(const std::string& section) const;
    // Why the file cannot be read although something is at its path (see
    // tessaly::UnreadableReason); empty when it can be read and when there is nothing there.
    std::string UnreadableReason() const;
    // Removes the section and its keys; throws EIniFileException as WriteString does.
    void EraseSection(const std::string& section);
    // Removes one key; failures are not reported.
    void DeleteKey(const std::string& section, const std::string& key);
    // Removes the one key of section "File Path" whose value equals `path` exactly.
    void DeleteListEntry(const std::string& path);

    // The edits that WriteString and DeleteListEntry make to the file's text, for Update.
    // RemoveListEntry returns whether it found the entry.
    static void SetString(tessaly::ProfileDocument& document, const std::string& section,
                          const std::string& key, const std::string& value);
    static bool RemoveListEntry(tessaly::ProfileDocument& document, const std::string& path);

private:
    // The file as it is now, read into text_; a file that cannot be read reads as empty.
    tessaly::ProfileDocument Load() const;
    bool Modify(const std::function<bool(tessaly::ProfileDocument&)>& edit);

    std::string fileName_;
    // The memory each operation reads the file into, kept for the next one: memory written for
    // the first time costs a page fault a page, which on some virtual machines made the
    // reading of a file of 50 MB take several times as long.
    mutable std::string text_;
};

// The integer conversion of ReadInteger: decimal or hexadecimal ("$", "x", "0x"), optional
// sign, leading spaces; `def` for anything else or a value out of range.
int StrToIntDef(const std::string& text, int def);
