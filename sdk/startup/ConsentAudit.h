#pragma once
// The consent audit: one JSON line per call the SDK makes to a native SDK (attribution, remote
// configuration, analytics, crash reporting, push, social, ads), appended to a file as it happens,
// with the real time, the wall-clock time and the player's consent state at that moment.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace zumbra::sdk {

class ConsentAudit {
public:
    // Appends to `file` (made with its folder when missing). A file that cannot be written is
    // reported by ok() and error(); the run goes on without the audit.
    explicit ConsentAudit(std::filesystem::path file);
    ~ConsentAudit();
    ConsentAudit(const ConsentAudit&) = delete;
    ConsentAudit& operator=(const ConsentAudit&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& file() const { return file_; }
    std::size_t linesWritten() const { return lines_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path file_;
    std::string error_;
    std::size_t lines_ = 0;
    std::uint64_t token_ = 0;
};

}  // namespace zumbra::sdk
