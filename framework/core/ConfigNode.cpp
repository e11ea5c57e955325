/*
 * Copies a node's values without its event subscribers; construction also takes the key, while
 * assignment leaves the target's key alone.
 */
#include "framework/core/ConfigNode.h"

namespace vornix {

ConfigNode::ConfigNode(const ConfigNode& other)
    : useThisConfig(other.useThisConfig),
      isUpToDateWithConfig(other.isUpToDateWithConfig),
      key_(other.key_) {}

ConfigNode& ConfigNode::operator=(const ConfigNode& other) {
    useThisConfig = other.useThisConfig;
    isUpToDateWithConfig = other.isUpToDateWithConfig;
    return *this;
}

}  // namespace vornix
