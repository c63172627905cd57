/*
 * Checks how StrToIntDef turns text into an int, or hands back the caller's default when the whole
 * text does not convert. A table pairs texts with expected results and one loop runs them all with
 * the same default. A second test changes the default, since the table alone would pass if 42 were
 * fixed inside the function.
 */
#include "settings/IniFile.h"

#include <climits>
#include <gtest/gtest.h>

using namespace tessaly;

namespace {

struct Conversion {
    const char* text;
    int expected;
};

// No row that converts yields 42, so a row expecting it passes only through the fallback.
constexpr int Default = 42;

// Decimal is range-checked but hexadecimal wraps: 2147483648 gives the default, while $80000000,
// the same number, gives INT_MIN.
const Conversion Conversions[] = {
    // Decimal, with leading zeros, sign and leading spaces.
    {"1", 1},
    {"01", 1},
    {"+1", 1},
    {"-1", -1},
    {"0", 0},
    {"-0", 0},
    {"   7", 7},
    {" -7", -7},
    {"2147483647", INT_MAX},
    {"-2147483648", INT_MIN},
    {"00000000000002147483647", INT_MAX},
    // Hexadecimal with every prefix; 32 bits taken as signed, "-" negates.
    {"0x1", 1},
    {"0X1", 1},
    {"x1", 1},
    {"X1", 1},
    {"$1", 1},
    {"$10", 16},
    {"$aBc", 0xABC},
    {"$FFFFFFFF", -1},
    {"$ffffffff", -1},
    {"$7FFFFFFF", INT_MAX},
    {"$80000000", INT_MIN},
    {"$0000000000001", 1},
    {"-$1", -1},
    {"-0x10", -16},
    {"+x10", 16},
    {"-$FFFFFFFF", 1},
    {" $1F", 31},
    // Everything else gives the default.
    {"", Default},
    {"   ", Default},
    {"abc", Default},
    {"1.0", Default},
    {"--1", Default},
    {"+-1", Default},
    {"-", Default},
    {"+", Default},
    {"2147483648", Default},
    {"-2147483649", Default},
    {"12345678901", Default},
    {"99999999999999999999999", Default},
    {"$100000000", Default},
    {"$", Default},
    {"x", Default},
    {"0x", Default},
    {"-0x", Default},
    {"$-1", Default},
    {"0x+1", Default},
    {"$G", Default},
    {"0xx1", Default},
    {"$ 1", Default},
    {"1 ", Default},
    {"1a", Default},
    {"12 3", Default},
    {"\t1", Default},
    {"1e3", Default},
    {"0b1", Default},
    {"- 1", Default},
    {"0o7", Default},
};

TEST(StrToIntDef, ConvertsByTheRules) {
    // EXPECT_EQ carries on after a mismatch, so one run reports every failing row, told apart by
    // its quoted text.
    for (const Conversion& row : Conversions)
        EXPECT_EQ(StrToIntDef(row.text, Default), row.expected) << "text: \"" << row.text << '"';
}

TEST(StrToIntDef, ReturnsWhicheverDefaultIsGiven) {
    EXPECT_EQ(StrToIntDef("abc", 0), 0);
    EXPECT_EQ(StrToIntDef("abc", -5), -5);
    // Text that converts must win over the default.
    EXPECT_EQ(StrToIntDef("3", -5), 3);
}

} // namespace
