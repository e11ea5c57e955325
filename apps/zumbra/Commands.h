#pragma once
#include <string>
#include <vector>

namespace zumbra::app {

// The `zumbra` command line: play (no subcommand), sim, balance, config, prefs, validate.
int Main(const std::vector<std::string>& args);

}  // namespace zumbra::app
