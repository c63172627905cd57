#include "tests/support/Files.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

std::vector<std::string> ReadFileLines(const std::string& path) {
    std::istringstream text(ReadFileBytes(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::map<std::string, std::vector<std::string>> ReadIniSections(const std::string& path) {
    std::map<std::string, std::vector<std::string>> sections;
    std::string section;
    for (const std::string& line : ReadFileLines(path)) {
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            sections[section];
        } else {
            sections[section].push_back(line);
        }
    }
    return sections;
}

std::optional<std::string> ReadIniValue(const std::string& path, const std::string& section,
                                        const std::string& key) {
    const auto sections = ReadIniSections(path);
    const auto lines = sections.find(section);
    if (lines == sections.end())
        return std::nullopt;
    for (const std::string& line : lines->second)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return std::nullopt;
}
