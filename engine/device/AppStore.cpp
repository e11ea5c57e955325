/*
 * Recognises store hosts and details deep links, and records accepted links per engine context in
 * place of opening them. OpenDeepLink checks the link before it takes the lock, so a refused one
 * leaves the list untouched.
 */
#include "engine/device/AppStore.h"

#include <fmt/core.h>

#include <mutex>

#include "engine/core/EngineContext.h"

namespace zumbra {

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> opened;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

char Lower(char c) {
    // ASCII only, so the C locale has no influence.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace

bool AppStore::IsStoreHost(std::string_view host) {
    if (EqualsNoCase(host, kWebHost)) return true;
    // A subdomain needs at least one character before the dot: "a.play.google.com" passes,
    // ".play.google.com" does not.
    if (host.size() <= kWebHost.size() + 1) return false;
    const std::string_view tail = host.substr(host.size() - kWebHost.size() - 1);
    // The dot marks a label boundary: "evilplay.google.com" leaves "lplay.google.com" and fails.
    return tail[0] == '.' && EqualsNoCase(tail.substr(1), kWebHost);
}

bool AppStore::IsDetailsDeepLink(std::string_view url) {
    if (url.substr(0, kDetailsDeepLinkPrefix.size()) != kDetailsDeepLinkPrefix) return false;
    const std::string_view rest = url.substr(kDetailsDeepLinkPrefix.size());
    if (!rest.empty() && rest[0] != '?') return false;
    // Unsigned, so bytes from 0x80 up are not negative and do not count as control characters.
    for (unsigned char c : rest)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool AppStore::OpenDeepLink(std::string_view url) {
    if (!IsDetailsDeepLink(url)) {
        // The link is not echoed: it may come from a server.
        fmt::print(stderr, "the store opens only its details deep links\n");
        return false;
    }
    std::lock_guard lock(S().mutex);
    S().opened.emplace_back(url);
    return true;
}

std::vector<std::string> AppStore::Opened() {
    std::lock_guard lock(S().mutex);
    return S().opened;
}

void AppStore::ClearOpened() {
    std::lock_guard lock(S().mutex);
    S().opened.clear();
}

}  // namespace zumbra
