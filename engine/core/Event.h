#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zumbra {

// Typed multicast event. A raise walks a snapshot of the handlers, so handlers may subscribe or
// unsubscribe (themselves or others) while it runs: an unsubscribed handler is not called again,
// a new one is first called by the next raise.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Subscribe(Handler handler) {
        auto slot = std::make_shared<Slot>();
        slot->token = ++lastToken_;
        slot->handler = std::move(handler);
        slots_.push_back(std::move(slot));
        return lastToken_;
    }

    bool Unsubscribe(Token token) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if ((*it)->token == token) {
                (*it)->removed = true;
                slots_.erase(it);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& s : slots_) s->removed = true;
        slots_.clear();
    }

    void Raise(Args... args) const {
        if (slots_.empty()) return;
        auto snapshot = slots_;
        for (auto& s : snapshot) {
            if (!s->removed) s->handler(args...);
        }
    }

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

private:
    struct Slot {
        Token token = 0;
        Handler handler;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
    Token lastToken_ = 0;
};

}  // namespace zumbra
