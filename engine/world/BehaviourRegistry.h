/*
 * Turns names and values from world files into behaviours with their fields set. Registering a
 * type stores a factory and a list of setters; a setter wraps a member pointer and passes the
 * authored value to detail::Assign, which picks the conversion from the member's type at compile
 * time. The registry is shared by the whole program, while a LoadContext serves one load: it
 * gathers errors, supplies templates and holds object references back until RunDeferred, which has
 * to come after the objects exist.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/world/AuthoredValue.h"
#include "engine/world/Template.h"

namespace zumbra {

class Scene;

// State of one world load: collects errors and resolves references once every object exists.
class LoadContext {
public:
    LoadContext(Scene& scene, std::string file) : scene_(scene), file_(std::move(file)) {}
    Scene& scene() const { return scene_; }
    const std::string& file() const { return file_; }

    void Error(const std::string& where, const std::string& message);
    const std::vector<std::string>& errors() const { return errors_; }
    bool ok() const { return errors_.empty(); }

    // Runs after all objects of the file are created (references to objects found by path).
    void Defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
    void RunDeferred();
    SceneObject* Resolve(const std::string& path) const;
    // Templates named in the file's "templates" section or content/templates/<name>.json.
    std::function<Template(const std::string&)> findTemplate;

    // Position of the value being read, for messages: object path and field.
    std::string where;
    std::string field;

private:
    // Held by reference, so the scene must outlive the context.
    Scene& scene_;
    std::string file_;
    std::vector<std::string> errors_;
    std::vector<std::function<void()>> deferred_;
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// On false, `err` says what was wrong and the caller adds the place. For a reference, true means
// only that the path was a text; a missing object is reported later through ctx.Error. A type that
// matches no branch needs an AuthoredValue::Get overload, or it does not compile.
template <class M>
bool Assign(M& out, const AuthoredValue& v, LoadContext& ctx, std::string& err) {
    if constexpr (std::is_enum_v<M>) {
        int i = 0;
        if (!v.Get(i)) return err = "expected an integer (enumeration), got " + v.typeName(), false;
        out = static_cast<M>(i);
        return true;
    } else if constexpr (IsVector<M>::value) {
        if (!v.isArray()) return err = "expected an array, got " + v.typeName(), false;
        out.clear();
        // Sized once before the loop, because a Ref element's deferred work keeps a reference to
        // its slot and later growth could move it.
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            // Prefixes the index at each level: a text in second place of an int list gives
            // "element 1: has the wrong type (got a text)". Elements already read stay in the
            // vector.
            if (!Assign(out[i], v.at(i), ctx, err)) return err = "element " + std::to_string(i) + ": " + err, false;
        }
        return true;
    } else if constexpr (IsRef<M>::value) {
        using Target = std::remove_pointer_t<decltype(std::declval<M>().get())>;
        std::string path;
        if (v.isNull()) return out.reset(), true;
        if (!v.Get(path)) return err = "expected an object path, got " + v.typeName(), false;
        // Copied because the context's own strings will have moved on to other values when the
        // deferred work runs.
        const std::string where = ctx.where, field = ctx.field;
        // Holds `out` and `ctx` by reference, so the behaviour that owns the field must stay alive
        // and in place until RunDeferred.
        ctx.Defer([&out, path, where, field, &ctx] {
            SceneObject* o = ctx.Resolve(path);
            if (!o) return ctx.Error(where, field + ": no object \"" + path + "\"");
            // A reference to an object takes what the path names; otherwise the behaviour of the
            // wanted type is looked up on that object.
            if constexpr (std::is_same_v<Target, SceneObject>) {
                out = Ref<SceneObject>(o);
            } else {
                Target* t = o->template Get<Target>();
                if (!t) return ctx.Error(where, field + ": object \"" + path + "\" has no such behaviour");
                out = Ref<Target>(t);
            }
        });
        return true;
    } else if constexpr (std::is_same_v<M, Template>) {
        std::string name;
        // Null clears the field and counts as success, while a name that yields no template is an
        // error.
        if (v.isNull()) return out = Template{}, true;
        if (!v.Get(name)) return err = "expected a template name, got " + v.typeName(), false;
        out = ctx.findTemplate ? ctx.findTemplate(name) : Template{};
        if (!out) return err = "no template \"" + name + "\"", false;
        return true;
    } else {
        if (!v.Get(out)) return err = "has the wrong type (got " + v.typeName() + ")", false;
        return true;
    }
}
}  // namespace detail

// Maps a behaviour type name to its factory and the authored fields a world file may set.
class BehaviourRegistry {
public:
    using Setter = std::function<bool(Behaviour&, const AuthoredValue&, LoadContext&, std::string&)>;
    struct FieldInfo {
        std::string name;
        Setter set;
    };
    struct TypeInfo {
        std::string name;
        std::function<std::unique_ptr<Behaviour>()> create;
        std::vector<FieldInfo> fields;
        // Names are compared in order, so the first entry wins if one was added twice. Null means
        // the type has no such field.
        const FieldInfo* Field(const std::string& n) const {
            for (auto& f : fields)
                if (f.name == n) return &f;
            return nullptr;
        }
    };

    template <class T>
    class Fields {
    public:
        explicit Fields(TypeInfo& info) : info_(&info) {}
        // C is deduced apart from T because a pointer to an inherited member carries the base
        // class's type; the constraint still rejects members of unrelated classes.
        template <class M, class C>
            requires std::is_base_of_v<C, T>
        Fields& Add(const std::string& name, M C::*member) {
            info_->fields.push_back({name, [member](Behaviour& b, const AuthoredValue& v, LoadContext& ctx,
                                                     std::string& err) {
                                         // The cast is unchecked, so a setter may only be given a
                                         // behaviour of type T, such as one made by the same
                                         // entry's `create`.
                                         return detail::Assign(static_cast<T&>(b).*member, v, ctx, err);
                                     }});
            return *this;
        }
        // A field read by custom code (e.g. a compact form the behaviour expands itself).
        Fields& Custom(const std::string& name,
                       std::function<bool(T&, const AuthoredValue&, LoadContext&, std::string&)> fn) {
            info_->fields.push_back({name, [fn](Behaviour& b, const AuthoredValue& v, LoadContext& ctx,
                                                 std::string& err) { return fn(static_cast<T&>(b), v, ctx, err); }});
            return *this;
        }

    private:
        // Points into the registry's map, whose entries keep their address as others are added.
        TypeInfo* info_;
    };

    static BehaviourRegistry& Instance();

    template <class T>
    Fields<T> Register(const std::string& name) {
        TypeInfo& info = types_[name];
        info.name = name;
        // Registering a name again starts it afresh: the fields and the factory of the earlier
        // registration are dropped.
        info.fields.clear();
        info.create = [] { return std::make_unique<T>(); };
        return Fields<T>(info);
    }
    const TypeInfo* Find(const std::string& name) const;
    std::vector<std::string> TypeNames() const;

private:
    BehaviourRegistry();
    std::unordered_map<std::string, TypeInfo> types_;
};

}  // namespace zumbra
