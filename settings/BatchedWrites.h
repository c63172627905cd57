#pragma once
// Writes to the settings file that one run makes, gathered and made in one replacement of the
// file: a change at login that drops an entry, records the picture and stamps the date flushes
// the file once instead of three times. The bytes written are those that the writes made one
// by one would give: each is an edit of the file's text, applied in the order made to the text
// the file has when they are written.
//
// Reads still go to the file as it is now (see TIniFile): a run must not read back what it has
// gathered and not written yet.

#include <functional>
#include <string>
#include <vector>

class TIniFile;

namespace tessaly {

class ProfileDocument;

class BatchedWrites {
public:
    explicit BatchedWrites(TIniFile& file) : file_(file) {}

    // TIniFile::WriteString, made at Write.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // TIniFile::DeleteListEntry, made at Write; a failure to write it alone is not reported,
    // as that one's is not.
    void DeleteListEntry(const std::string& path);

    // Makes the gathered writes, if any, in one replacement of the file, and forgets them.
    // Throws EIniFileException "Unable to write to <path>" when the file cannot be written and
    // a WriteString was among them.
    void Write();
    // Write, for a run that is failing already: a failure to write is not reported over it.
    void WriteAfterFailure() noexcept;

private:
    struct Edit {
        std::function<void(ProfileDocument&)> apply;
        bool reported; // a failure to write it is reported
    };

    TIniFile& file_;
    std::vector<Edit> edits_;
};

} // namespace tessaly
