#pragma once
// The settings file: our own reader and writer of the Windows profile (INI) format. The object
// holds the path and nothing else; every operation reads or writes the file as it is now.

#include <string>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    // The key's value, at most 2,047 characters; `def` when the file, section or key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // ReadString with an empty default, converted by StrToIntDef.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // Throws EIniFileException "Unable to write to <path>" when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Empties `lines`, then adds "name=value" for every key of the section in file order.
    void ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const;
    // Removes the section and its keys; throws EIniFileException as WriteString does.
    void EraseSection(const std::string& section);
    // Removes one key; failures are not reported.
    void DeleteKey(const std::string& section, const std::string& key);
    // Removes the one key of section "File Path" whose value equals `path` exactly.
    void DeleteListEntry(const std::string& path);

private:
    std::string fileName_;
};

// The integer conversion of ReadInteger: decimal or hexadecimal ("$", "x", "0x"), optional
// sign, leading spaces; `def` for anything else or a value out of range.
int StrToIntDef(const std::string& text, int def);
