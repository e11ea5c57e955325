/*
 * Checks links and hands accepted ones to the desktop's opener. OpenURL rejects anything IsWebUrl
 * turns down, appends the link to a process-wide list under a mutex, and then stops there in
 * Record mode or spawns the opener in Launch mode. Record is the starting mode, so nothing is
 * spawned until SetMode asks for it.
 */
#include "engine/device/SystemBrowser.h"

#include <fmt/core.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/AsciiText.h"

extern char** environ;

namespace zumbra {

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> opened;
    // Atomic because it is read and written without the mutex, which guards only the list.
    std::atomic<SystemBrowser::Mode> mode{SystemBrowser::Mode::Record};
};

State& S() {
    static State state;
    return state;
}

bool Launch(const std::string& url) {
    // argv goes straight to the program: nothing in the link is ever read by a shell.
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself rather than setting errno, so rc is what
    // strerror needs.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        fmt::print(stderr, "cannot open {} in the browser: {}\n", url, std::strerror(rc));
        return false;
    }
    // Reap the opener so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        // waitpid can be interrupted by a signal; only EINTR is retried, so other errors end the
        // thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

void SystemBrowser::SetMode(Mode mode) {
    S().mode = mode;
}

SystemBrowser::Mode SystemBrowser::mode() {
    return S().mode;
}

bool SystemBrowser::IsWebUrl(std::string_view url) {
    std::size_t schemeLength = 0;
    if (ascii::StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (ascii::StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return false;
    // Unsigned matters: as signed char, bytes from 0x80 up would be negative and be turned down as
    // control characters.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    const std::string_view rest = url.substr(schemeLength);
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // No credentials in links we open, and a host to go to.
    if (host.empty() || host.find('@') != std::string_view::npos) return false;
    std::string_view port;
    // A bracketed host keeps its own colons: "[::1]:8080" has close at 4, leaving port "8080" and
    // host "[::1]"; "[]" stops at close < 2.
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos || close < 2) return false;
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && after.front() != ':') return false;
        if (!after.empty()) port = after.substr(1);
        host = host.substr(0, close + 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (port.empty()) return false;
    }
    for (char c : port) {
        if (c < '0' || c > '9') return false;
    }
    return !host.empty();
}

bool SystemBrowser::OpenURL(std::string_view url) {
    if (!IsWebUrl(url)) {
        fmt::print(stderr, "not opening \"{}\": only http and https links are opened\n", url);
        return false;
    }
    // An owned copy gives Launch the null-terminated string it needs.
    const std::string link(url);
    {
        auto& s = S();
        std::lock_guard lock(s.mutex);
        s.opened.push_back(link);
    }
    if (mode() == Mode::Record) return true;
    return Launch(link);
}

std::vector<std::string> SystemBrowser::Opened() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.opened;
}

void SystemBrowser::ClearOpened() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.opened.clear();
}

}  // namespace zumbra
