#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vornix {

class IWaterfallsSource;
class IImpressionTarget;
class IClickTarget;

// The implementations the cross-promotion service finds by name (the waterfall source) or by kind
// (every impression and click target), kept by the current engine context. The program's own are
// there from the start; a registration under a known name replaces it.
class CrossPromoClassRegistry {
public:
    using SourceFactory = std::function<std::shared_ptr<IWaterfallsSource>()>;
    using ImpressionTargetFactory = std::function<std::shared_ptr<IImpressionTarget>()>;
    using ClickTargetFactory = std::function<std::shared_ptr<IClickTarget>()>;

    static void RegisterWaterfallsSource(std::string typeName, SourceFactory factory);
    static void RegisterImpressionTarget(std::string typeName, ImpressionTargetFactory factory);
    static void RegisterClickTarget(std::string typeName, ClickTargetFactory factory);
    static void Unregister(std::string_view typeName);
    // Back to the program's own.
    static void Reset();

    // Null when the name is unknown or names something else.
    static std::shared_ptr<IWaterfallsSource> CreateWaterfallsSource(std::string_view typeName);
    static std::vector<std::shared_ptr<IImpressionTarget>> CreateImpressionTargets();
    static std::vector<std::shared_ptr<IClickTarget>> CreateClickTargets();
};

}  // namespace vornix
