#pragma once
#include <memory>

namespace zumbra {

// Shared between an engine object and every handle to it; cleared when the object is destroyed.
struct Life {
    bool alive = true;
};

// A handle to a scene object or behaviour that tests as empty once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <class U>
    Ref(U* target) : ptr_(target), life_(target ? target->life() : nullptr) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.get()), life_(other.get() ? other.get()->life() : nullptr) {}

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<const Life> life_;
};

}  // namespace zumbra
