// Reads any bytes as a settings file, in memory (ProfileDocument) and on disk (TIniFile), and
// edits it both ways. Besides crashes, it stops at any disagreement: between the document and
// the file's reader, between a value written and the value read back, between a document and
// the document its own text reads as, and between the bytes an edit of the file leaves and
// those the same edit of the document gives.
//
// The input: a value to write and a few choices, then the file's text (FuzzedDataProvider's
// layout: the value from the front, the choices from the end, the text the rest).

#include "settings/IniFile.h"
#include "settings/ProfileDocument.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsSchema.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace tessaly;

namespace {

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "settings_fuzz: %s\n", what);
        std::abort();
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v';
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// A text as it reads back once written: cut at its first line break or NUL byte.
std::string OneLine(const std::string& text) {
    return text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
}

// A value as the reader's buffer holds it.
std::string Truncated(const std::string& value) {
    return value.substr(0, 2047);
}

// Section names to look at: those of the section lines, found by a plain scan that need not
// follow every rule (a name that names no section reads as empty), and the wallpaper list's.
std::vector<std::string> SectionNames(std::string_view text) {
    std::vector<std::string> names{kListSection};
    std::size_t pos = 0;
    while (pos < text.size() && names.size() < 8) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line = Trimmed(text.substr(pos, end - pos));
        if (!line.empty() && line.front() == '[')
            names.push_back(Trimmed(std::string_view(line).substr(1, line.find(']') - 1)));
        pos = end + 1;
    }
    return names;
}

// Whether a name written by an edit reads back as itself.
bool ReadsBack(const std::string& name, bool section) {
    if (name.empty() || name != Trimmed(name) || name != OneLine(name))
        return false;
    if (section)
        return name.find(']') == std::string::npos;
    return name.find('=') == std::string::npos && name.front() != ';' && name.front() != '[';
}

std::vector<std::string> Listing(const ProfileDocument& document, const std::string& section) {
    std::vector<std::string> lines;
    for (const ProfileDocument::Entry& key : document.Keys(section))
        lines.push_back(key.name + "=" + Truncated(key.value));
    return lines;
}

std::string FileText(const std::string& path) {
    std::string text;
    Check(ReadProfileText(path, text) == ReadOutcome::Read, "the file cannot be read back");
    return text;
}

// Puts the input in place plainly: the writes under test are TIniFile's own.
void WriteFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "the file cannot be made");
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    Check(std::fclose(file) == 0 && written, "the file cannot be written");
}

// The file the settings are kept in, in a folder of its own in memory (tmpfs), so that the
// flush of every replacement costs no disk writes.
const std::string& TempFile() {
    static const std::string path = [] {
        char folder[] = "/dev/shm/settings_fuzz.XXXXXX";
        Check(::mkdtemp(folder) != nullptr, "no temporary folder");
        return std::string(folder) + "/settings.ini";
    }();
    return path;
}

// Reading: the document's keys and values agree with each other in every section.
void CheckDocument(const ProfileDocument& document, const std::vector<std::string>& sections) {
    for (const std::string& section : sections) {
        for (const ProfileDocument::Entry& key : document.Keys(section)) {
            const auto value = document.Value(section, key.name);
            Check(value && *value == key.value, "a listed key reads otherwise");
        }
    }
}

// The file's reader reads the section and key as the document does. (Each read reads the
// whole file: one section and one key keep the fuzzer fast.)
void CheckFile(const ProfileDocument& document, const TIniFile& file, const std::string& section,
               const std::string& key) {
    std::vector<std::string> lines;
    file.ReadSectionValues(section, lines);
    Check(lines == Listing(document, section), "the file's listing differs");
    const auto value = document.Value(section, key);
    Check(file.ReadString(section, key, "-") == (value ? Truncated(*value) : "-"),
          "the file reads a key otherwise");
}

// Writing: the value reads back, the file holds the bytes the document's edit gives, and the
// document's text reads as the document.
void CheckWriting(ProfileDocument& document, TIniFile& file, const std::string& section,
                  const std::string& key, const std::string& value,
                  const std::vector<std::string>& sections) {
    document.SetValue(section, key, value);
    file.WriteString(section, key, value);
    const std::string text = document.Text();
    Check(FileText(file.FileName()) == text, "the file's bytes differ from the document's");
    if (ReadsBack(section, true) && ReadsBack(key, false)) {
        Check(document.Value(section, key) == OneLine(value), "a written value reads otherwise");
        Check(file.ReadString(section, key, "-") == Truncated(OneLine(value)),
              "the file reads a written value otherwise");
    }
    const ProfileDocument again(text);
    for (const std::string& name : sections)
        Check(Listing(again, name) == Listing(document, name), "the text reads otherwise");
}

// Removing: the key or section is gone, and the file and the document still agree.
void CheckRemoving(ProfileDocument& document, TIniFile& file, const std::string& section,
                   const std::string& key, std::uint8_t choice) {
    switch (choice % 3) {
    case 0:
        document.DeleteKey(section, key);
        file.DeleteKey(section, key);
        Check(!document.Value(section, key), "a removed key is still read");
        Check(file.ReadString(section, key, "-") == "-", "the file still reads a removed key");
        break;
    case 1:
        document.EraseSection(section);
        file.EraseSection(section);
        Check(document.Keys(section).empty(), "an erased section still has keys");
        break;
    default: {
        std::vector<std::string> values;
        for (const ProfileDocument::Entry& entry : document.Keys(section))
            values.push_back(entry.value);
        file.Update(
            [&](ProfileDocument& edited) { edited.ReplaceSectionWithList(kListSection, values); });
        document.ReplaceSectionWithList(kListSection, values);
        std::vector<std::string> lines;
        file.ReadSectionValues(kListSection, lines);
        Check(lines.size() == values.size(), "the list has other entries");
        for (std::size_t i = 0; i < lines.size(); ++i)
            Check(lines[i] == std::to_string(i) + "=" + Truncated(OneLine(values[i])),
                  "a list entry reads otherwise");
        if (!values.empty())
            file.DeleteListEntry(Truncated(values.front()));
        document = ProfileDocument(FileText(file.FileName()));
    }
    }
    Check(FileText(file.FileName()) == document.Text(), "the file's bytes differ after removing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::uint8_t sectionChoice = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t keyChoice = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t removal = input.ConsumeIntegral<std::uint8_t>();
    const std::string text = input.ConsumeRemainingBytesAsString();

    TIniFile file(TempFile());
    WriteFile(file.FileName(), text);
    ProfileDocument document(text);
    Check(document.Text() == text, "an unedited document changes the text");
    const std::vector<std::string> sections = SectionNames(text);
    CheckDocument(document, sections);

    // A section and key to edit: named in the file, or new (the value doubles as a new name).
    const std::string& section = sections[sectionChoice % sections.size()];
    const auto keys = document.Keys(section);
    const std::string key = keyChoice % 4 == 0 || keys.empty() ? Trimmed(value.substr(0, 16))
                                                               : keys[keyChoice % keys.size()].name;
    CheckFile(document, file, section, key);
    CheckWriting(document, file, section, key, value, sections);
    CheckRemoving(document, file, section, key, removal);
    CheckDocument(document, sections);
    CheckFile(document, file, sections[keyChoice % sections.size()], key);
    return 0;
}
