/*
 * Runs coroutines step by step from a list of entries. Start resumes a task until its first wait;
 * the wait's await_suspend writes the suspended coroutine and its condition into the running
 * entry, and a later frame step tests that condition and resumes it. Two thread-local pointers
 * link a wait to its scheduler and entry. Frames are compared by number, so BeginFrame has to come
 * before the two steps. Stop and a dead owner only mark an entry; Sweep frees it.
 */
#include "engine/core/Routine.h"

#include <algorithm>

namespace zumbra {

namespace {
thread_local Scheduler* currentScheduler = nullptr;
thread_local void* runningEntry = nullptr;
}  // namespace

Scheduler::Scheduler() {
    previous_ = currentScheduler;
    currentScheduler = this;
}

Scheduler::~Scheduler() {
    entries_.clear();
    if (currentScheduler == this) currentScheduler = previous_;
}

Scheduler* Scheduler::Current() { return currentScheduler; }

Scheduler::Entry& Scheduler::Running() {
    if (!runningEntry) throw std::logic_error("a routine wait was awaited outside a routine the scheduler runs");
    return *static_cast<Entry*>(runningEntry);
}

RoutineHandle Scheduler::Start(Task<void> task, std::shared_ptr<const Life> owner) {
    return Start(std::move(task), std::move(owner), nullptr);
}

RoutineHandle Scheduler::Start(Task<void> task, std::shared_ptr<const Life> owner, std::function<bool()> active) {
    if (!task.valid()) return {};
    auto e = std::make_unique<Entry>();
    e->active = std::move(active);
    e->id = ++nextId_;
    e->hasOwner = owner != nullptr;
    e->owner = std::move(owner);
    e->leaf = task.handle();
    e->task = std::move(task);
    // Entries sit behind unique_ptr, so this reference holds even when the routine starts others
    // and the vector grows.
    Entry& ref = *e;
    entries_.push_back(std::move(e));
    Resume(ref);
    return {ref.id};
}

void Scheduler::Resume(Entry& e) {
    void* saved = runningEntry;
    Scheduler* savedScheduler = currentScheduler;
    runningEntry = &e;
    currentScheduler = this;
    // Cleared before resuming, because the coroutine's next wait fills wait and leaf again before
    // resume() returns.
    e.wait = Wait::None;
    auto leaf = e.leaf;
    e.leaf = {};
    leaf.resume();
    runningEntry = saved;
    currentScheduler = savedScheduler;
    if (e.task.done()) {
        e.stopped = true;
        // An exception from an awaited inner task climbs to this outermost one unless caught on
        // the way; without onError it is dropped.
        if (auto err = e.task.error()) {
            if (onError) onError(err);
        }
    }
}

// Marking is enough even from inside the routine itself: it runs on to its next wait and is not
// resumed after that.
void Scheduler::Stop(RoutineHandle h) {
    for (auto& e : entries_)
        if (e->id == h.id) e->stopped = true;
}

void Scheduler::StopOwnedBy(const Life* owner) {
    for (auto& e : entries_)
        if (e->owner.get() == owner) e->stopped = true;
}

void Scheduler::Clear() {
    // Freeing the entries here would destroy the coroutine that is calling, so they are marked and
    // left to a later Sweep.
    if (runningEntry) {
        for (auto& e : entries_) e->stopped = true;
        return;
    }
    entries_.clear();
}

bool Scheduler::IsRunning(RoutineHandle h) const {
    for (auto& e : entries_)
        if (e->id == h.id) return !e->stopped && !(e->hasOwner && !(e->owner && e->owner->alive));
    return false;
}

std::size_t Scheduler::count() const {
    std::size_t n = 0;
    for (auto& e : entries_)
        if (!e->stopped) ++n;
    return n;
}

void Scheduler::Sweep() {
    for (auto& e : entries_)
        if (e->hasOwner && !(e->owner && e->owner->alive)) e->stopped = true;
    // Never free an entry while its coroutine is on the stack.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<Entry>& e) {
                                      return e->stopped && e.get() != runningEntry;
                                  }),
                   entries_.end());
}

void Scheduler::RunFrameStep(double scaledTime, double realTime) {
    scaledTime_ = scaledTime;
    realTime_ = realTime;
    Sweep();
    // Routines started during this pass wait for their own conditions from the next pass on.
    const std::size_t n = entries_.size();
    // Uses an index, not an iterator, because a resumed routine may call Start and make the vector
    // reallocate.
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || !e.leaf) continue;
        if (e.hasOwner && !(e.owner && e.owner->alive)) {
            e.stopped = true;
            continue;
        }
        // A pause does not move the deadline: if Seconds runs out meanwhile, the routine resumes
        // in the first pass where active answers true.
        if (e.active && !e.active()) continue;
        bool ready = false;
        switch (e.wait) {
            // A wait made in frame 5 is ready in frame 6, even if this step has yet to run in
            // frame 5.
            case Wait::NextFrame: ready = e.frameQueued < frame_; break;
            case Wait::Scaled: ready = scaledTime_ >= e.until; break;
            case Wait::Real: ready = realTime_ >= e.until; break;
            case Wait::Until: ready = e.predicate && e.predicate(); break;
            default: break;
        }
        if (ready) Resume(e);
    }
    Sweep();
}

void Scheduler::RunEndOfFrameStep() {
    inEndOfFrame_ = true;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        // A wait made during frame 5's end step carries 6, so this check holds it back until
        // BeginFrame has moved frame_ to 6.
        if (e.stopped || !e.leaf || e.wait != Wait::EndOfFrame || e.frameQueued > frame_) continue;
        if (e.active && !e.active()) continue;
        if (e.hasOwner && !(e.owner && e.owner->alive)) {
            e.stopped = true;
            continue;
        }
        Resume(e);
    }
    inEndOfFrame_ = false;
    Sweep();
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
    auto& e = Scheduler::Running();
    e.leaf = h;
    e.wait = Scheduler::Wait::NextFrame;
    e.frameQueued = currentScheduler->frame_;
}

void EndOfFrame::await_suspend(std::coroutine_handle<> h) const {
    auto& e = Scheduler::Running();
    e.leaf = h;
    e.wait = Scheduler::Wait::EndOfFrame;
    // Asked during the end-of-frame step itself: wait for the next frame's end.
    e.frameQueued = currentScheduler->frame_ + (currentScheduler->inEndOfFrame_ ? 1 : 0);
}

void Seconds::await_suspend(std::coroutine_handle<> h) const {
    auto& e = Scheduler::Running();
    e.leaf = h;
    e.wait = Scheduler::Wait::Scaled;
    // Counted from the time last given to the scheduler: 0.25 awaited at 10.0 is ready in the
    // first pass at 10.25 or later. Zero still suspends.
    e.until = currentScheduler->scaledTime_ + seconds;
}

void RealSeconds::await_suspend(std::coroutine_handle<> h) const {
    auto& e = Scheduler::Running();
    e.leaf = h;
    e.wait = Scheduler::Wait::Real;
    e.until = currentScheduler->realTime_ + seconds;
}

void Until::await_suspend(std::coroutine_handle<> h) {
    auto& e = Scheduler::Running();
    e.leaf = h;
    e.wait = Scheduler::Wait::Until;
    e.predicate = std::move(predicate);
}

}  // namespace zumbra
