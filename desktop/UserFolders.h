#pragma once
// The user's own folders.

#include <string>

// The user's home folder: $HOME, or the password database's entry when HOME is unset or
// empty; empty when neither knows one.
std::string HomeDirectory();
