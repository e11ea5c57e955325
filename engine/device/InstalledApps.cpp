/*
 * Answers launch-intent queries from a mutex-guarded list of package names kept per engine
 * context, which the setters replace and the query searches linearly for an exact match; the
 * failure flag takes precedence over the list.
 */
#include "engine/device/InstalledApps.h"

#include <algorithm>
#include <mutex>

#include "engine/core/EngineContext.h"

namespace zumbra {

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> installed;
    bool fails = false;
    int queries = 0;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

}  // namespace

std::optional<bool> InstalledApps::HasLaunchIntent(std::string_view packageName) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Counted before the failure and empty-name exits, so those calls show up in queries() too.
    ++s.queries;
    if (s.fails) return std::nullopt;
    // An empty name never resolves to an app.
    if (packageName.empty()) return false;
    return std::find(s.installed.begin(), s.installed.end(), packageName) != s.installed.end();
}

void InstalledApps::SetInstalled(std::vector<std::string> packageNames) {
    std::lock_guard lock(S().mutex);
    S().installed = std::move(packageNames);
}

std::vector<std::string> InstalledApps::Installed() {
    std::lock_guard lock(S().mutex);
    return S().installed;
}

void InstalledApps::SetQueryFails(bool fails) {
    std::lock_guard lock(S().mutex);
    S().fails = fails;
}

int InstalledApps::queries() {
    std::lock_guard lock(S().mutex);
    return S().queries;
}

}  // namespace zumbra
