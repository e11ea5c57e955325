#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/LoggerOutputConfig.h"
#include "framework/core/Severity.h"

namespace vornix::testing {

struct CapturedLine {
    Severity severity;
    std::uint32_t priority;
    std::string message;
};

// Collects what the process's logger writes while it lives (all categories, all severities).
class LogCapture {
public:
    static constexpr std::string_view kOutputType = "test.CaptureOutput";

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLine> Lines() const;
    int Count(std::string_view message) const;         // lines equal to message
    int CountContaining(std::string_view part) const;  // lines containing part
    int CountSeverity(Severity severity) const;
    void Clear();

    void Append(CapturedLine line);

private:
    OutputConfigPtr config_;
    struct Storage;
    std::unique_ptr<Storage> lines_;
};

}  // namespace vornix::testing
