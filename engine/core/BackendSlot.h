#pragma once
#include <cstdint>
#include <memory>

namespace zumbra {

// A backend's cached copy of a resource (GPU buffers, a mixer chunk). Copying the owner starts
// with an empty slot so two objects never share one upload.
struct BackendSlot {
    std::shared_ptr<void> data;
    std::uint64_t version = ~std::uint64_t(0);
    BackendSlot() = default;
    BackendSlot(const BackendSlot&) {}
    BackendSlot& operator=(const BackendSlot&) {
        data.reset();
        version = ~std::uint64_t(0);
        return *this;
    }
};

}  // namespace zumbra
