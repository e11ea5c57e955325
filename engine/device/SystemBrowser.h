#pragma once
// Opens web links in the system browser. Headless runs and tests only record the links; the window
// front end switches to launching.
#include <string>
#include <string_view>
#include <vector>

namespace zumbra {

class SystemBrowser {
public:
    enum class Mode { Record, Launch };
    static void SetMode(Mode mode);
    static Mode mode();

    // Opens url (Launch: `xdg-open url`, started without a shell) and records it. False, with a log
    // line, when url is not a plain http or https address or the browser could not be started.
    static bool OpenURL(std::string_view url);

    // An absolute http:// or https:// address with a host and no spaces or control characters.
    static bool IsWebUrl(std::string_view url);

    // The links opened so far (both modes), oldest first.
    static std::vector<std::string> Opened();
    static void ClearOpened();
};

}  // namespace zumbra
