#include "desktop/SystemdUnitText.h"

#include <cstdio>

namespace tessaly {

namespace {

bool IsContinuation(unsigned int c) {
    return (c & 0xc0) == 0x80;
}

// The length of the well-formed UTF-8 sequence that starts at `at` (no overlong form, no
// surrogate, nothing past U+10FFFF); 0 when the byte there starts none.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) -> unsigned int {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned int lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned int low = 0x80, high = 0xbf; // the bounds of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(byte(i)))
            return 0;
    return length;
}

bool HasControlCharacter(const std::string& text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool HasParentComponent(const std::string& path) {
    for (std::size_t at = path.find("/.."); at != std::string::npos; at = path.find("/..", at + 1))
        if (at + 3 == path.size() || path[at + 3] == '/')
            return true;
    return false;
}

std::string DoubledPercent(const std::string& text) {
    std::string doubled;
    for (const char c : text) {
        doubled += c;
        if (c == '%')
            doubled += '%';
    }
    return doubled;
}

} // namespace

std::string UnitCommandWord(const std::string& program) {
    if (!program.starts_with('/') || HasControlCharacter(program) ||
        program.find_first_of("\"'\\") != std::string::npos)
        return {};
    std::string word = program.find('$') != std::string::npos ? ":" : "";
    for (std::size_t i = 0; i < program.size();) {
        const std::size_t length = Utf8Length(program, i);
        if (length == 0) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(program[i]));
            word += escape;
            ++i;
            continue;
        }
        word += DoubledPercent(program.substr(i, length));
        i += length;
    }
    return program.find(' ') != std::string::npos ? '"' + word + '"' : word;
}

std::string UnitPathValue(const std::string& path) {
    if (!path.starts_with('/') || !IsUtf8(path) || HasControlCharacter(path) ||
        HasParentComponent(path) || path.ends_with(' ') || path.ends_with('\\'))
        return {};
    return DoubledPercent(path);
}

} // namespace tessaly
