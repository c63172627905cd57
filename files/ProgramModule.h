#pragma once
// The program's modules: shared libraries of its own that it opens when it first needs what
// they hold, so that a run that does not need them never loads them or the libraries they link.
// libtessaly-kinds.so holds the picture kinds read by libraries of their own
// (graphics/KindsModule.h), libtessaly-gui.so the windows and everything that draws with Qt's
// GUI library (app/ToolkitHalf.h). The tests and fuzzers link the modules' code into themselves
// instead, and find it there.

#include <string>

namespace tessaly {

// How a module's functions are bound to what they call: all when it is opened, so that a module
// that does not fit the program fails to open (the picture kinds'), or each when first called,
// which opens a large module sooner (the windows' half).
enum class Binding { AtOpening, AtFirstCall };

// The address of `symbol` in the module `file` ("libtessaly-gui.so"), looked for beside the
// program (the build folder), then where it is installed relative to the program
// (<prefix>/lib/tessaly for <prefix>/bin/tessaly). The module is opened the first time and
// stays open for the rest of the program's life. nullptr, with `problem` saying why, when it
// is not installed, cannot be opened or lacks the symbol.
void* ModuleSymbol(const char* file, const char* symbol, Binding binding, std::string& problem);

inline constexpr const char* kGuiModule = "libtessaly-gui.so";

// The function `symbol` of the windows' half of the program: `linked` where that half is linked
// into this program (the tests), else the module's. Throws Exception "Cannot load the
// program's windows: <reason>" when the module cannot give it: a fault of the installation.
void* GuiModuleSymbol(const char* symbol);
template <typename Function> Function* GuiFunction(Function* linked, const char* symbol) {
    return linked != nullptr ? linked : reinterpret_cast<Function*>(GuiModuleSymbol(symbol));
}

} // namespace tessaly

// The function of the windows' half named `name`, declared in the header of the layer that uses
// it (weak, so that a program without that half linked in gets nullptr).
#define TESSALY_GUI_FUNCTION(name) ::tessaly::GuiFunction(name, #name)
