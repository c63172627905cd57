#include "settings/IniFile.h"

// Placeholder until the reader and writer are written.
TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
std::string TIniFile::ReadString(const std::string&, const std::string&, const std::string& def) const { return def; }
int TIniFile::ReadInteger(const std::string&, const std::string&, int def) const { return def; }
void TIniFile::WriteString(const std::string&, const std::string&, const std::string&) {}
void TIniFile::ReadSectionValues(const std::string&, std::vector<std::string>& lines) const { lines.clear(); }
void TIniFile::EraseSection(const std::string&) {}
void TIniFile::DeleteKey(const std::string&, const std::string&) {}
void TIniFile::DeleteListEntry(const std::string&) {}
int StrToIntDef(const std::string&, int def) { return def; }
