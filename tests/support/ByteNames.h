#pragma once
// Folder names as the file system allows them, not only as UTF-8 spells them, for the tests of
// paths kept as bytes: "привет" in KOI8-R, and bytes that begin no UTF-8 character.

#include <ostream>

struct ByteName {
    const char* what; // names the test case
    const char* bytes;
};

inline constexpr ByteName kByteNames[] = {{"Koi8r", "\xf0\xd2\xc9\xd7\xc5\xd4"},
                                          {"NoUtf8", "pictures \xff\xfe"}};

inline void PrintTo(const ByteName& name, std::ostream* out) {
    *out << name.what;
}
