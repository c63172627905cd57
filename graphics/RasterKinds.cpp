#include "graphics/RasterKinds.h"

#include "errors/Exception.h"
#include "files/ProgramModule.h"
#include "graphics/KindsModule.h"

#include <string>

// Defined where the module's code is linked into the program (the tests, the fuzzers); the
// program itself opens the module instead.
extern "C" tessaly::RasterDecoder* tessaly_new_raster_decoder(const char* kind)
    __attribute__((weak));

namespace tessaly {

namespace {

using Factory = RasterDecoder* (*)(const char*);

struct Module {
    Factory factory = nullptr;
    std::string problem; // why there is no factory
};

Module OpenModule() {
    Module module;
    module.factory = reinterpret_cast<Factory>(ModuleSymbol(
        "libtessaly-kinds.so", "tessaly_new_raster_decoder", Binding::AtOpening, module.problem));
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
