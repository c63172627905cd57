#pragma once
// Checks on the program's windows for the end-to-end tests.

#include "tests/support/ProgramOnX.h"

#include <gtest/gtest.h>

// Whether the name (the caption) of `window` comes to read `expected` within 10 seconds.
inline ::testing::AssertionResult WindowNameBecomes(const ProgramOnX& run, const QString& window,
                                                    const QString& expected) {
    const QString name = run.WaitForName(window, expected);
    if (name == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the caption reads \"" << name.toStdString()
                                         << "\", not \"" << expected.toStdString() << "\"";
}
