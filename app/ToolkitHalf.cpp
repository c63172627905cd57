#include "app/ToolkitHalf.h"

#include "files/ProgramModule.h"

namespace tessaly {

ToolkitOnDemand::ToolkitOnDemand(const char* argv0) : argv0_(argv0 != nullptr ? argv0 : "") {}

ToolkitOnDemand::~ToolkitOnDemand() = default;

ToolkitHalf& ToolkitOnDemand::Half() {
    if (!half_)
        half_.reset(TESSALY_GUI_FUNCTION(tessaly_new_toolkit_half)(argv0_.c_str()));
    return *half_;
}

} // namespace tessaly
