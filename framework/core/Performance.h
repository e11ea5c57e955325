#pragma once
#include <string_view>

namespace vornix {

// Named stopwatches that log what they measured. Times come from the engine clock (settable in tests).
class Performance {
public:
    static void StartExecution(std::string_view key);
    static void EndExecution(std::string_view key);
};

}  // namespace vornix
