#include "graphics/RasterKinds.h"

#include "errors/Exception.h"
#include "graphics/KindsModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// Defined where the module's code is linked into the program (the tests, the fuzzers); the
// program itself opens the module instead.
extern "C" tessaly::RasterDecoder* tessaly_new_raster_decoder(const char* kind)
    __attribute__((weak));

namespace tessaly {

namespace {

using Factory = RasterDecoder* (*)(const char*);

constexpr const char* kModuleName = "libtessaly-kinds.so";

// Where the module may be: beside the program (the build folder), then where it is installed
// relative to the program (<prefix>/lib/tessaly for <prefix>/bin/tessaly).
std::vector<std::string> ModuleCandidates() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path folder = program.parent_path();
    return {(folder / kModuleName).string(),
            (folder / TESSALY_MODULE_FROM_PROGRAM / kModuleName).lexically_normal().string()};
}

struct Module {
    Factory factory = nullptr;
    std::string problem; // why there is no factory
};

// Opened once, and kept open for the rest of the program's life.
Module OpenModule() {
    Module module;
    for (const std::string& path : ModuleCandidates()) {
        if (!std::filesystem::exists(path))
            continue;
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            module.problem = ::dlerror();
            return module;
        }
        module.factory = reinterpret_cast<Factory>(::dlsym(handle, "tessaly_new_raster_decoder"));
        if (!module.factory)
            module.problem = path + " offers no decoders";
        return module;
    }
    module.problem = std::string(kModuleName) + " is not installed";
    return module;
}

const Module& TheModule() {
    static const Module module = tessaly_new_raster_decoder != nullptr
                                     ? Module{tessaly_new_raster_decoder, {}}
                                     : OpenModule();
    return module;
}

} // namespace

std::unique_ptr<const RasterDecoder> NewRasterDecoder(const char* kind) {
    const Module& module = TheModule();
    RasterDecoder* decoder = module.factory ? module.factory(kind) : nullptr;
    if (!decoder)
        throw Exception(std::string("Cannot read ") + kind + " pictures: " +
                        (module.problem.empty() ? "the picture kinds' module does not know them"
                                                : module.problem));
    return std::unique_ptr<const RasterDecoder>(decoder);
}

} // namespace tessaly
