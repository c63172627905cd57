#include "files/ProgramModule.h"

#include "errors/Exception.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

namespace tessaly {

namespace {

std::vector<std::string> Candidates(const char* file) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path folder = program.parent_path();
    return {(folder / file).string(),
            (folder / TESSALY_MODULE_FROM_PROGRAM / file).lexically_normal().string()};
}

} // namespace

// dlopen counts the openings of a module already open and hands back the same one, without
// reading it again: nothing needs to be kept here.
void* ModuleSymbol(const char* file, const char* symbol, Binding binding, std::string& problem) {
    const int mode = (binding == Binding::AtOpening ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL;
    for (const std::string& path : Candidates(file)) {
        if (!std::filesystem::exists(path))
            continue;
        void* handle = ::dlopen(path.c_str(), mode);
        if (!handle) {
            problem = ::dlerror();
            return nullptr;
        }
        void* address = ::dlsym(handle, symbol);
        if (!address)
            problem = path + " offers no " + symbol;
        return address;
    }
    problem = std::string(file) + " is not installed";
    return nullptr;
}

// Bound at first call, as the program's own functions are: binding all of the windows' half at
// once made the window open 3 ms later. The tests run the program with every function bound at
// once (LD_BIND_NOW), so that a function the module lacks fails them.
void* GuiModuleSymbol(const char* symbol) {
    std::string problem;
    void* address = ModuleSymbol(kGuiModule, symbol, Binding::AtFirstCall, problem);
    if (!address)
        throw Exception("Cannot load the program's windows: " + problem);
    return address;
}

} // namespace tessaly
