/*
 * Keeps a scene's objects and behaviours and controls how they are created, ended and freed.
 * objects_ owns the objects, which own their behaviours, while behaviours_ and the per-pass lists
 * hold plain pointers and pending_ holds Refs. Destroy ends things at once by clearing their alive
 * flags and calling OnDestroy, but the memory stays until Purge, so pointers held during a walk
 * remain usable. Creating, registering, destroying and transferring raise structureVersion_.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <unordered_set>

namespace zumbra {

Scene::Scene(std::string name, Engine* engine) : name_(std::move(name)), engine_(engine) {}

Scene::~Scene() {
    // Set first, so a Destroy called from OnDestroy below returns without doing anything.
    tearingDown_ = true;
    for (auto* b : behaviours_) {
        if (!b->alive()) continue;
        b->life_->alive = false;
        b->OnDestroy();
    }
    for (auto& o : objects_) o->MarkDestroyed();
    // Children are freed with the list; clear parent links first so nothing walks freed memory.
    for (auto& o : objects_) {
        o->children_.clear();
        o->parent_ = nullptr;
    }
    behaviours_.clear();
    for (auto& pass : passes_) pass.clear();
    objects_.clear();
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject* o = objects_.back().get();
    ++structureVersion_;
    if (parent) o->SetParent(parent, false);
    return o;
}

void Scene::Register(Behaviour* b) {
    ++structureVersion_;
    behaviours_.push_back(b);
    for (auto& pass : passes_) pass.push_back(b);
    // Held as a Ref, so a behaviour destroyed before TakeNewBehaviours is called drops out by
    // itself.
    pending_.emplace_back(b);
}

void Scene::DropSkipping(Behaviour::Pass p) {
    std::erase_if(passes_[PassIndex(p)], [p](Behaviour* b) { return b->skipsPass(p); });
}

void Scene::DestroyRecursive(SceneObject* o) {
    if (!o->alive()) return;
    // Children first: a parent's OnDestroy may still look at itself, never at dead children.
    auto kids = o->children_;
    for (auto* c : kids) DestroyRecursive(c);
    for (auto& b : o->behaviours_) {
        if (!b->alive()) continue;
        b->life_->alive = false;
        b->OnDestroy();
    }
    // Marked last, so the behaviours' OnDestroy still finds its object alive.
    o->MarkDestroyed();
}

void Scene::Destroy(SceneObject* object) {
    if (!object || !object->alive() || tearingDown_) return;
    ++structureVersion_;
    DestroyRecursive(object);
    // Only the top object is unlinked, as its parent lives on; links inside the dead subtree wait
    // for Purge.
    if (object->parent_) {
        auto& sib = object->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), object), sib.end());
        object->parent_ = nullptr;
    }
    needsPurge_ = true;
}

void Scene::Destroy(Behaviour* behaviour) {
    if (!behaviour || !behaviour->alive() || tearingDown_) return;
    ++structureVersion_;
    // Cleared before OnDestroy, so handles already test empty and a nested Destroy of the same
    // behaviour returns at once.
    behaviour->life_->alive = false;
    behaviour->OnDestroy();
    needsPurge_ = true;
}

void Scene::Purge() {
    if (!needsPurge_) return;
    needsPurge_ = false;
    // The plain-pointer lists are filtered first, since alive() is read through the pointers and
    // the behaviours are freed further down.
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), [](Behaviour* b) { return !b->alive(); }),
                      behaviours_.end());
    for (auto& pass : passes_) std::erase_if(pass, [](Behaviour* b) { return !b->alive(); });
    for (auto& o : objects_) {
        if (!o->alive()) continue;
        auto& bs = o->behaviours_;
        bs.erase(std::remove_if(bs.begin(), bs.end(), [](const std::unique_ptr<Behaviour>& b) { return !b->alive(); }),
                 bs.end());
    }
    // Dead objects were already unlinked from live parents; unlink them from each other too.
    for (auto& o : objects_) {
        if (o->alive()) continue;
        o->children_.clear();
        o->parent_ = nullptr;
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<SceneObject>& o) { return !o->alive(); }),
                   objects_.end());
}

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->alive() && !o->parent()) out.push_back(o.get());
    return out;
}

// A bare name matches a live object at any depth, the first in the list. For A/B/C, the search
// tries each live root named A and passes B/C to its Find, going on to the next such root when
// that fails.
SceneObject* Scene::FindObject(std::string_view path) const {
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) {
        for (auto& o : objects_)
            if (o->alive() && o->name() == path) return o.get();
        return nullptr;
    }
    const std::string_view first = path.substr(0, slash);
    for (auto& o : objects_) {
        if (!o->alive() || o->parent() || o->name() != first) continue;
        if (SceneObject* found = o->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Scene::TransferTo(SceneObject* root, Scene& other) {
    if (!root || &other == this) return;
    ++structureVersion_;
    ++other.structureVersion_;
    if (root->parent()) root->SetParent(nullptr, true);
    std::unordered_set<SceneObject*> moving;
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        moving.insert(o);
        for (auto* c : o->children_) stack.push_back(c);
    }
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (moving.count(it->get())) {
            (*it)->scene_ = &other;
            // Only ownership moves; the object's address stays, so pointers and Refs to it remain
            // valid.
            other.objects_.push_back(std::move(*it));
            it = objects_.erase(it);
        } else {
            ++it;
        }
    }
    auto movesBehaviour = [&](Behaviour* b) { return moving.count(&b->object()) > 0; };
    for (auto* b : behaviours_)
        if (movesBehaviour(b)) other.behaviours_.push_back(b);
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), movesBehaviour), behaviours_.end());
    // Each pass moves to the same pass, so a behaviour dropped from one by DropSkipping is not put
    // back.
    for (std::size_t k = 0; k < passes_.size(); ++k) {
        for (auto* b : passes_[k])
            if (movesBehaviour(b)) other.passes_[k].push_back(b);
        std::erase_if(passes_[k], movesBehaviour);
    }
    // Behaviours not yet taken move too, so the other scene's TakeNewBehaviours hands them out.
    for (auto& r : pending_)
        if (r && movesBehaviour(r.get())) other.pending_.push_back(r);
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Ref<Behaviour>& r) { return r && movesBehaviour(r.get()); }),
                   pending_.end());
}

// Hands out each new behaviour once; one registered after this returns waits for the next call.
std::vector<Behaviour*> Scene::TakeNewBehaviours() {
    std::vector<Behaviour*> out;
    out.reserve(pending_.size());
    for (auto& r : pending_)
        if (r) out.push_back(r.get());
    pending_.clear();
    return out;
}

}  // namespace zumbra
