/*
 * Hands the arguments, minus the program name, to zumbra::app::Main and returns its result.
 */
#include <string>
#include <vector>

#include "apps/zumbra/Commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zumbra::app::Main(args);
}
