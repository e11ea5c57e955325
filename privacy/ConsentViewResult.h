#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "privacy/ConsentType.h"

namespace vornix {

// What a consent view (or a request) answers: the new states, or an error.
class ConsentViewResult {
public:
    explicit ConsentViewResult(std::vector<ConsentState> states) : states_(std::move(states)) {}
    explicit ConsentViewResult(std::string error) : error_(std::move(error)) {}

    // None on success.
    const std::optional<std::string>& Error() const { return error_; }
    // None on error.
    const std::optional<std::vector<ConsentState>>& ConsentsStates() const { return states_; }
    bool HasError() const { return error_.has_value(); }

private:
    std::optional<std::string> error_;
    std::optional<std::vector<ConsentState>> states_;
};

}  // namespace vornix
