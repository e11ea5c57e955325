/*
 * Records log lines in memory so that tests can count them. The first LogCapture registers an
 * output type with the logger; each one then joins a shared list and adds a config naming that
 * type. The output made for it passes a line to the captures on that list, and the counting
 * methods work on a copy of the stored lines. Registration and listing come before the config is
 * added, so that the type is known and the capture is reachable by then.
 */
#include "LogCapture.h"

#include <algorithm>
#include <mutex>

#include "framework/core/Log.h"
#include "framework/core/LoggerOutput.h"

namespace vornix::testing {

namespace {

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

std::vector<LogCapture*>& Active() {
    static std::vector<LogCapture*> active;
    return active;
}

class CaptureOutput final : public ILoggerOutput {
public:
    void Log(std::string_view message, std::uint32_t priority, Severity severity,
             const zumbra::SceneObject*) override {
        // Lock order is the shared mutex first, then the capture's own inside Append; taking them
        // the other way round could deadlock.
        std::lock_guard lock(Mutex());
        for (auto* capture : Active()) capture->Append({severity, priority, std::string(message)});
    }
    using ILoggerOutput::Log;
};

}  // namespace

struct LogCapture::Storage {
    mutable std::mutex mutex;
    std::vector<CapturedLine> lines;
};

LogCapture::LogCapture() : lines_(std::make_unique<Storage>()) {
    // A static initialiser runs once per process, so further captures reuse the registered type.
    static const bool registered = [] {
        LoggerOutputRegistry::Register(std::string(kOutputType),
                                       [] { return std::make_shared<CaptureOutput>(); });
        return true;
    }();
    (void)registered;
    {
        std::lock_guard lock(Mutex());
        Active().push_back(this);
    }
    auto config = std::make_shared<OutputConfig>();
    config->outputProviderType = std::string(kOutputType);
    config->typeName = "test.CaptureConfig";
    config_ = config;
    Log::AddConfig(config_);
}

LogCapture::~LogCapture() {
    Log::RemoveConfig(config_);
    // Leaving the list under the shared mutex ensures that no Log call can still append to a
    // capture being destroyed.
    std::lock_guard lock(Mutex());
    std::erase(Active(), this);
}

void LogCapture::Append(CapturedLine line) {
    std::lock_guard lock(lines_->mutex);
    lines_->lines.push_back(std::move(line));
}

std::vector<CapturedLine> LogCapture::Lines() const {
    std::lock_guard lock(lines_->mutex);
    return lines_->lines;
}

int LogCapture::Count(std::string_view message) const {
    auto lines = Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const CapturedLine& l) { return l.message == message; }));
}

int LogCapture::CountContaining(std::string_view part) const {
    auto lines = Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const CapturedLine& l) {
        return l.message.find(part) != std::string::npos;
    }));
}

int LogCapture::CountSeverity(Severity severity) const {
    auto lines = Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const CapturedLine& l) { return l.severity == severity; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(lines_->mutex);
    lines_->lines.clear();
}

}  // namespace vornix::testing
