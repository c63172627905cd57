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

// The module `file` opened (its path, for what is said of it); null, with `problem` saying why,
// when it is not installed or cannot be opened.
struct OpenedModule {
    void* handle = nullptr;
    std::string path;
    std::string problem;
};

OpenedModule OpenModule(const char* file, Binding binding) {
    const int mode = (binding == Binding::AtOpening ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL;
    for (const std::string& path : Candidates(file)) {
        if (!std::filesystem::exists(path))
            continue;
        void* handle = ::dlopen(path.c_str(), mode);
        return handle ? OpenedModule{handle, path, {}} : OpenedModule{nullptr, path, ::dlerror()};
    }
    return {nullptr, {}, std::string(file) + " is not installed"};
}

void* SymbolOf(const OpenedModule& module, const char* symbol, std::string& problem) {
    if (!module.handle) {
        problem = module.problem;
        return nullptr;
    }
    void* address = ::dlsym(module.handle, symbol);
    if (!address)
        problem = module.path + " offers no " + symbol;
    return address;
}

} // namespace

void* ModuleSymbol(const char* file, const char* symbol, Binding binding, std::string& problem) {
    return SymbolOf(OpenModule(file, binding), symbol, problem);
}

// Opened once, and kept open for the rest of the program's life, as each of its functions is
// looked up when first needed. Bound at first call, as the program's own functions are:
// binding all of the windows' half at once made the window open 3 ms later. The tests run the
// program with every function bound at once (LD_BIND_NOW), so that a function the module lacks
// fails them.
void* GuiModuleSymbol(const char* symbol) {
    static const OpenedModule gui = OpenModule(kGuiModule, Binding::AtFirstCall);
    std::string problem;
    void* address = SymbolOf(gui, symbol, problem);
    if (!address)
        throw Exception("Cannot load the program's windows: " + problem);
    return address;
}

} // namespace tessaly
