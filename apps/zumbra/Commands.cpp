#include "apps/zumbra/Commands.h"

#include <fmt/core.h>

namespace zumbra::app {

int Main(const std::vector<std::string>& args) {
    fmt::print("zumbra: {} arguments\n", args.size());
    return 0;
}

}  // namespace zumbra::app
