#include "settings/BatchedWrites.h"

#include "errors/Exception.h"
#include "settings/IniFile.h"

namespace tessaly {

void BatchedWrites::WriteString(const std::string& section, const std::string& key,
                                const std::string& value) {
    edits_.push_back({[section, key, value](ProfileDocument& document) {
                          TIniFile::SetString(document, section, key, value);
                      },
                      true});
}

void BatchedWrites::DeleteListEntry(const std::string& path) {
    edits_.push_back(
        {[path](ProfileDocument& document) { TIniFile::RemoveListEntry(document, path); }, false});
}

void BatchedWrites::Write() {
    if (edits_.empty())
        return;
    const std::vector<Edit> edits = std::move(edits_);
    edits_.clear();
    try {
        file_.Update([&edits](ProfileDocument& document) {
            for (const Edit& edit : edits)
                edit.apply(document);
        });
    } catch (const EIniFileException&) {
        for (const Edit& edit : edits)
            if (edit.reported)
                throw;
    }
}

void BatchedWrites::WriteAfterFailure() noexcept {
    try {
        Write();
    } catch (...) {
        // the failure under way is the one reported
    }
}

} // namespace tessaly
