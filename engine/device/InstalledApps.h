#pragma once
// The device's package manager as far as the program asks it: whether a package has a launch
// intent (is installed and can be started). The desktop has no such apps; a run or a test lists
// the packages it pretends are installed, or makes the query fail.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zumbra {

class InstalledApps {
public:
    // True: a launch intent exists; false: none; none: the query failed.
    static std::optional<bool> HasLaunchIntent(std::string_view packageName);

    static void SetInstalled(std::vector<std::string> packageNames);
    static std::vector<std::string> Installed();
    static void SetQueryFails(bool fails);
    static int queries();  // made in the current engine context
};

}  // namespace zumbra
