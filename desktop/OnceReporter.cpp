#include "desktop/OnceReporter.h"

#include <ostream>
#include <utility>

namespace tessaly {

OnceReporter::OnceReporter(std::ostream& errors, std::string consequence)
    : errors_(errors), consequence_(std::move(consequence)) {}

void OnceReporter::Report(const std::string& message) {
    if (reported_)
        return;
    reported_ = true;
    errors_ << "tessaly: " << message << " (" << consequence_ << ")\n" << std::flush;
}

} // namespace tessaly
