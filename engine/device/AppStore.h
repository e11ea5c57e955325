#pragma once
// The platform's app store: its web host and the deep link its app opens for an app's details page.
// The desktop has no store app, so opening a store link only records it.
#include <string>
#include <string_view>
#include <vector>

namespace zumbra {

class AppStore {
public:
    static constexpr std::string_view kWebHost = "play.google.com";
    // Followed by the query of a store web address ("?id=com.example.game").
    static constexpr std::string_view kDetailsDeepLinkPrefix = "market://details";

    // Whether host is the store's web host itself or one of its subdomains ("www.play.google.com"),
    // compared without case; "evilplay.google.com.example" and "play.google.com.evil" are not.
    static bool IsStoreHost(std::string_view host);
    // A details deep link: the prefix, then nothing or a query starting with "?", without spaces or
    // control characters.
    static bool IsDetailsDeepLink(std::string_view url);

    // Opens the store app on a details deep link. False, with a log line, for anything else.
    static bool OpenDeepLink(std::string_view url);
    static std::vector<std::string> Opened();  // oldest first, in the current engine context
    static void ClearOpened();
};

}  // namespace zumbra
