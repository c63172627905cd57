/*
 * Turns text into a 32-bit integer, decimal or hexadecimal, and gives the caller's default unless
 * everything after the leading spaces is a number. One index passes over spaces, sign and prefix
 * in that order, then the digits gather in 64 bits.
 */
#include "settings/IniFile.h"

#include <cstdint>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int StrToIntDef(const std::string& text, int def) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Nothing is left for "", "-", "$" or "0x".
    if (i == text.size())
        return def;

    const std::uint64_t base = hex ? 16 : 10;
    // Hexadecimal takes any 32 bits; decimal stops at the bounds of a signed 32-bit integer.
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        // HexDigit serves both bases, so "1a" is refused here in decimal, as is a trailing space.
        if (digit < 0 || static_cast<std::uint64_t>(digit) >= base)
            return def;
        value = value * base + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the next multiplication cannot overflow 64 bits.
        if (value > limit)
            return def;
    }
    // Unsigned arithmetic wraps, so "$FFFFFFFF" is -1 and "-2147483648" stays in range.
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    // "-$FFFFFFFF" gives 1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}
