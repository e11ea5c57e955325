#pragma once
#include <string>
#include <vector>

namespace zumbra::app {

// `zumbra config show [--data-dir DIR]`: the effective framework configuration (shipped tree with the
// stored patch applied) as JSON.
// `zumbra config apply-patch FILE [--data-dir DIR]`: applies FILE as a remote "CORE_CONFIG_DIFF" would;
// exit code 1 when the patch is refused (nothing stored changes then).
// args: what follows "config". Throws UsageError on a command-line mistake.
int RunConfigCommand(const std::vector<std::string>& args);

// `zumbra prefs dump [--data-dir DIR]`: every stored setting as JSON (ints, floats, texts).
int RunPrefsCommand(const std::vector<std::string>& args);

}  // namespace zumbra::app
