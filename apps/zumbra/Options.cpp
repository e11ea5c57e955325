#include "apps/zumbra/Options.h"

#include <charconv>
#include <cmath>
#include <fmt/core.h>

namespace zumbra::app {

bool OptionReader::Next(std::string& name) {
    if (i_ >= args_.size()) return false;
    name = args_[i_++];
    if (name.rfind("--", 0) != 0) throw UsageError(fmt::format("unexpected argument \"{}\"", name));
    return true;
}

std::string OptionReader::Value(const std::string& name) {
    if (i_ >= args_.size()) throw UsageError(fmt::format("{} needs a value", name));
    return args_[i_++];
}

int OptionReader::IntValue(const std::string& name, int min, int max) {
    const std::string v = Value(name);
    long long n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size() || n < min || n > max)
        throw UsageError(fmt::format("{} needs a whole number from {} to {}, not \"{}\"", name, min, max, v));
    return int(n);
}

double OptionReader::DoubleValue(const std::string& name, double min, double max) {
    const std::string v = Value(name);
    double d = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(d) || d < min || d > max)
        throw UsageError(fmt::format("{} needs a number from {} to {}, not \"{}\"", name, min, max, v));
    return d;
}

}  // namespace zumbra::app
