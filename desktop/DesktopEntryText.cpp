#include "desktop/DesktopEntryText.h"

#include <QString>

#include <cstring>

namespace tessaly {

namespace {

// Characters that make an Exec argument need quotes.
constexpr const char* kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters that take a backslash inside the quotes.
constexpr const char* kEscapedInQuotes = "\"`$\\";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && (IsBlank(text[end - 1]) || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}

std::string WithoutDoubledPercent(const std::string& argument) {
    std::string plain;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        plain += argument[i];
        if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%')
            ++i;
    }
    return plain;
}

} // namespace

std::string ExecArgument(const std::string& argument) {
    std::string doubled;
    for (const char c : argument) {
        doubled += c;
        if (c == '%')
            doubled += '%';
    }
    if (!doubled.empty() && doubled.find_first_of(kReserved) == std::string::npos)
        return doubled;
    std::string quoted = "\"";
    for (const char c : doubled) {
        if (std::strchr(kEscapedInQuotes, c))
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

std::string StringValue(const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case ' ':
            escaped += "\\s";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string UnescapeStringValue(const std::string& value) {
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        switch (value[i + 1]) {
        case 's':
            plain += ' ';
            break;
        case 'n':
            plain += '\n';
            break;
        case 't':
            plain += '\t';
            break;
        case 'r':
            plain += '\r';
            break;
        case '\\':
            plain += '\\';
            break;
        default:
            plain += value[i];
            continue; // the next character is read as itself
        }
        ++i;
    }
    return plain;
}

std::optional<std::vector<std::string>> ExecArguments(const std::string& value) {
    const std::string line = UnescapeStringValue(value);
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (IsBlank(line[i]) || line[i] == '\n'))
            ++i;
        if (i == line.size())
            return arguments;
        std::string argument;
        if (line[i] == '"') {
            for (++i;; ++i) {
                if (i == line.size())
                    return std::nullopt;
                if (line[i] == '"')
                    break;
                if (line[i] == '\\' && i + 1 < line.size() &&
                    std::strchr(kEscapedInQuotes, line[i + 1]))
                    ++i;
                argument += line[i];
            }
            ++i;
        } else {
            while (i < line.size() && !IsBlank(line[i]) && line[i] != '\n')
                argument += line[i++];
        }
        arguments.push_back(WithoutDoubledPercent(argument));
    }
}

std::map<std::string, std::string> GroupKeys(const std::string& text, const std::string& group) {
    const std::string header = "[" + group + "]";
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inGroup = line == header;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inGroup && equals != std::string::npos)
            keys[Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
    }
    return keys;
}

std::map<std::string, std::string> DesktopEntryKeys(const std::string& text) {
    return GroupKeys(text, "Desktop Entry");
}

bool WritableInDesktopEntry(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    if (QString::fromUtf8(bytes).toUtf8() != bytes)
        return false;
    for (const unsigned char c : path)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
            return false;
    return true;
}

} // namespace tessaly
