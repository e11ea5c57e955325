#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumbra::app {

// A command-line mistake: printed with the usage and answered with exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Walks "--name value" options.
class OptionReader {
public:
    explicit OptionReader(const std::vector<std::string>& args, std::size_t from = 0) : args_(args), i_(from) {}
    bool Next(std::string& name);  // false at the end; a non-option argument is a UsageError
    std::string Value(const std::string& name);
    int IntValue(const std::string& name, int min, int max);
    double DoubleValue(const std::string& name, double min, double max);

private:
    const std::vector<std::string>& args_;
    std::size_t i_;
};

}  // namespace zumbra::app
