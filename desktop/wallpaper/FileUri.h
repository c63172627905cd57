#pragma once
#include <string>

namespace tessaly {

// The percent-encoded file URI of an absolute path, its bytes kept as they are; empty when the
// path is not absolute.
std::string FileUri(const std::string& path);

// The same file under another name: "/./" before the last component. Desktops that ignore a
// setting rewritten with the value it already has are shown this name first, then the real
// one, so that they load the replaced file.
std::string OtherNameOf(const std::string& path);

} // namespace tessaly
