#pragma once

namespace vornix::data::config {

// Generated at build time: the MD5 of the shipped content/Core/config.json (empty when the build had none).
struct ConfigHash {
    static const char* const HashValue;
};

}  // namespace vornix::data::config
