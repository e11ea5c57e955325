/*
 * Turns world and template JSON into scene objects. LoadInto reads a file, LoadText parses it and
 * BuildDocument builds it, while Instantiate gives the same Builder a tree that was parsed
 * earlier. Both routes build in a private staging scene and move objects to the target only when
 * no error was recorded, so a failed load adds nothing. Steps that need the finished tree are
 * queued in LoadContext during the build and must run before the errors are looked at. Templates
 * from content files are shared through a locked cache.
 */
#include "engine/world/WorldLoader.h"

#include <fmt/core.h>

#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/world/BehaviourRegistry.h"

namespace zumbra {

using nlohmann::json;

// The templates of one file. Templates point at their library, never the other way round, so
// nothing keeps itself alive.
struct TemplateLibrary {
    // Template name to its raw JSON. The trees stay unexpanded; a "template" key inside one is
    // looked up only when Builder reaches it.
    std::map<std::string, json> trees;
};

// What a Template handle points at: a name and a share in the library, which keeps the JSON alive
// after the document it came from is gone.
struct TemplateData {
    std::string name;
    std::shared_ptr<const TemplateLibrary> library;
    // at() throws when the name is missing, so whoever fills this in must use a name the library
    // holds, as TemplateFinder and LoadTemplate do.
    const json& tree() const { return library->trees.at(name); }
};

const std::string& Template::name() const {
    // The method returns a reference, so an empty handle needs a string that outlives the call.
    static const std::string empty;
    return data_ ? data_->name : empty;
}

namespace {


// Keys that Build accepts on an object; one that is not listed here is reported as an error.
// "comment" is listed only so that it is allowed, and nothing reads it.
const std::vector<std::string> kObjectKeys = {"name",     "active",       "position",   "rotation", "scale",
                                              "template", "survivesLoad", "behaviours", "children", "comment"};

bool ReadFile(const std::filesystem::path& p, std::string& out, std::string& error) {
    // Binary mode hands the bytes over unchanged, with no line-end translation.
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        error = "cannot open " + p.string();
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// A shipped world has a few hundred objects; the cap stops a template that multiplies itself
// from filling memory long before the nesting limit is reached.
constexpr int kMaxObjects = 20000;

// State of one recursive build. An error is recorded in ctx and the work mostly goes on, so one
// run can list many problems.
struct Builder {
    explicit Builder(LoadContext& c) : ctx(c) {}
    LoadContext& ctx;
    int depth = 0;
    // Counts calls of Build, not finished objects: an object that uses a template counts once for
    // itself and once for the template's root.
    int objects = 0;
    // Once set, Build returns null at once and the loops over children stop, so the cap is
    // reported a single time.
    bool overCap = false;
    std::vector<std::string> templateStack;  // templates being expanded, innermost last

    // Writes only the keys that are present. Build relies on this when it lays an object's own
    // keys over an expanded template: what the object leaves out keeps the template's value.
    void ApplyPlacement(SceneObject& o, const json& j, const std::string& where) {
        auto vec = [&](const char* key, auto& target) {
            auto it = j.find(key);
            if (it == j.end()) return;
            AuthoredValue v(&*it);
            if (!v.Get(target)) ctx.Error(where, fmt::format("\"{}\" has the wrong type (got {})", key, v.typeName()));
        };
        vec("position", o.localPosition);
        if (auto it = j.find("rotation"); it != j.end()) {
            glm::vec3 e;
            if (AuthoredValue(&*it).Get(e))
                o.SetLocalEulerDegrees(e);
            else
                ctx.Error(where, "\"rotation\" must be [x, y, z] in degrees");
        }
        // A plain number scales all axes alike, so 2 becomes (2, 2, 2); anything else must convert
        // to a vector, as [1, 2, 3] does.
        if (auto it = j.find("scale"); it != j.end()) {
            float s;
            if (it->is_number() && AuthoredValue(&*it).Get(s))
                o.localScale = glm::vec3(s);
            else
                vec("scale", o.localScale);
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (it->is_boolean())
                o.SetActive(it->get<bool>());
            else
                ctx.Error(where, "\"active\" must be true or false");
        }
        if (auto it = j.find("survivesLoad"); it != j.end() && it->is_boolean()) o.SetSurvivesLoad(it->get<bool>());
    }

    // Creates each listed behaviour, attaches it and then sets its fields from the remaining keys.
    // A bad entry is reported and skipped, and the rest are still checked.
    void AddBehaviours(SceneObject& o, const json& list, const std::string& where) {
        if (!list.is_array()) return ctx.Error(where, "\"behaviours\" must be an array");
        for (auto& bj : list) {
            if (!bj.is_object() || !bj.contains("type") || !bj["type"].is_string()) {
                ctx.Error(where, "a behaviour needs a \"type\" name");
                continue;
            }
            const std::string type = bj["type"].get<std::string>();
            const auto* info = BehaviourRegistry::Instance().Find(type);
            if (!info) {
                ctx.Error(where, fmt::format("unknown behaviour type \"{}\"", type));
                continue;
            }
            auto b = info->create();
            // Ownership goes to the object on the next line, so the plain pointer is taken first
            // for the field setters and the deferred step.
            Behaviour* raw = b.get();
            o.Attach(std::move(b));
            for (auto it = bj.begin(); it != bj.end(); ++it) {
                if (it.key() == "type" || it.key() == "comment") continue;
                const auto* f = info->Field(it.key());
                const std::string field = type + "." + it.key();
                if (!f) {
                    ctx.Error(where, fmt::format("{} has no field \"{}\"", type, it.key()));
                    continue;
                }
                std::string err;
                // The setter receives ctx, so the place it is working on is put there before the
                // call.
                ctx.where = where;
                ctx.field = field;
                if (!f->set(*raw, AuthoredValue(&it.value()), ctx, err)) ctx.Error(where, field + ": " + err);
            }
            // Held back until the whole tree exists, so OnAuthored can rely on objects that come
            // later in the file. alive() is asked when the step runs, not when it is queued.
            ctx.Defer([raw] {
                if (raw->alive()) raw->OnAuthored();
            });
        }
    }

    // Builds one object and, through itself, its template and children. Returns null when the node
    // is refused outright; lesser errors still give an object so that its contents get checked
    // too. Each way out after the depth count was raised must lower it again.
    SceneObject* Build(const json& j, SceneObject* parent, const std::string& parentPath) {
        if (!j.is_object()) {
            ctx.Error(parentPath.empty() ? "(root)" : parentPath, "an object must be a JSON object");
            return nullptr;
        }
        if (overCap) return nullptr;
        // Calls 1 to 20000 pass; call 20001 sets overCap and records the error, blaming the
        // innermost template if one is being expanded.
        if (++objects > kMaxObjects) {
            overCap = true;
            ctx.Error(parentPath.empty() ? "(root)" : parentPath,
                      templateStack.empty()
                          ? fmt::format("more than {} objects", kMaxObjects)
                          : fmt::format("more than {} objects (template \"{}\" expands too often)", kMaxObjects,
                                        templateStack.back()));
            return nullptr;
        }
        // Level 64 is still built and level 65 refused. Using a template takes two levels, one for
        // the object and one for the template's root.
        if (++depth > 64) {
            ctx.Error(parentPath, "objects nested too deeply (a template that contains itself?)");
            --depth;
            return nullptr;
        }
        std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        // Path used in messages: "Bee" under "Garden" gives "Garden/Bee", and a nameless object
        // there gives "Garden/?".
        const std::string where = (parentPath.empty() ? "" : parentPath + "/") + (name.empty() ? "?" : name);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end())
                ctx.Error(where, fmt::format("unknown key \"{}\"", it.key()));

        SceneObject* o = nullptr;
        if (auto it = j.find("template"); it != j.end()) {
            const std::string tname = it->is_string() ? it->get<std::string>() : "";
            Template t = ctx.findTemplate ? ctx.findTemplate(tname) : Template{};
            if (!t) {
                // With o still null, the code below makes a plain object in its place, so the
                // remaining keys are checked in the same run.
                ctx.Error(where, fmt::format("no template \"{}\"", tname));
            } else if (std::find(templateStack.begin(), templateStack.end(), tname) != templateStack.end()) {
                // Catches loops through other templates as well: if A uses B and B uses A, the
                // stack holds A, B when A comes up again.
                ctx.Error(where, fmt::format("template \"{}\" contains itself", tname));
            } else {
                templateStack.push_back(tname);
                // The template's root gets this object's parent, so it takes this object's place
                // instead of becoming its child.
                o = Build(t.data()->tree(), parent, parentPath);
                templateStack.pop_back();
                if (overCap) {
                    --depth;
                    return nullptr;
                }
                // A name on the using object replaces the template's; without one the template's
                // name stays.
                if (o && !name.empty()) o->SetName(name);
            }
        }
        if (!o) {
            if (name.empty()) ctx.Error(where, "an object needs a \"name\"");
            o = ctx.scene().CreateObject(name.empty() ? "?" : name, parent);
        }
        // From here on both cases are alike. For an expanded template, placement overrides what
        // the template set, while behaviours and children are added to those it brought.
        ApplyPlacement(*o, j, where);
        if (auto it = j.find("behaviours"); it != j.end()) AddBehaviours(*o, *it, where);
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array())
                ctx.Error(where, "\"children\" must be an array");
            else
                for (auto& c : *it) {
                    Build(c, o, where);
                    if (overCap) break;
                }
        }
        --depth;
        return o;
    }
};

// Copies the trees out of the document. The result is never null; it is empty when the key is
// absent or has the wrong type.
std::shared_ptr<const TemplateLibrary> ReadTemplates(const json& doc, LoadContext& ctx) {
    auto lib = std::make_shared<TemplateLibrary>();
    if (auto it = doc.find("templates"); it != doc.end()) {
        if (!it->is_object())
            ctx.Error("templates", "\"templates\" must be an object of name → object");
        else
            for (auto t = it->begin(); t != it->end(); ++t) lib->trees[t.key()] = t.value();
    }
    return lib;
}

// The lambda holds a share of the library, so it can outlive the caller's pointer. A file's own
// template wins: a local "Gift" hides the one in content/templates.
std::function<Template(const std::string&)> TemplateFinder(std::shared_ptr<const TemplateLibrary> local) {
    return [local](const std::string& name) -> Template {
        if (local && local->trees.count(name)) {
            auto d = std::make_shared<TemplateData>();
            d->name = name;
            d->library = local;
            return Template(d);
        }
        return WorldLoader::LoadTemplate(name);
    };
}

// Builds a parsed document and hands the objects to target only if nothing went wrong. Unknown
// top-level keys count as errors, so a misspelt key fails the load.
bool BuildDocument(Scene& target, const json& doc, const std::string& fileName, std::vector<std::string>& errors) {
    Scene staging("staging", nullptr);
    LoadContext ctx(staging, fileName);
    if (!doc.is_object()) {
        errors.push_back(fileName + ": a world file must be a JSON object");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "name" && it.key() != "templates" && it.key() != "objects" && it.key() != "comment")
            ctx.Error("(file)", fmt::format("unknown key \"{}\"", it.key()));
    auto templates = ReadTemplates(doc, ctx);
    ctx.findTemplate = TemplateFinder(templates);
    Builder b(ctx);
    auto objs = doc.find("objects");
    if (objs == doc.end() || !objs->is_array())
        ctx.Error("(file)", "\"objects\" must be an array");
    else
        for (auto& o : *objs) b.Build(o, nullptr, "");
    // Must come before the errors are copied, because a deferred step can reach ctx and fail the
    // load as well.
    ctx.RunDeferred();
    errors = ctx.errors();
    if (!errors.empty()) return false;
    for (SceneObject* root : staging.roots()) staging.TransferTo(root, target);
    return true;
}

}  // namespace

// Gives lines such as: World_C.json: object "Garden/Bee": unknown key "colour".
void LoadContext::Error(const std::string& where, const std::string& message) {
    errors_.push_back(fmt::format("{}: object \"{}\": {}", file_, where, message));
}

void LoadContext::RunDeferred() {
    // The size is read anew on each turn, so a step queued by a running step is still run in this
    // pass.
    for (std::size_t i = 0; i < deferred_.size(); ++i) deferred_[i]();
    deferred_.clear();
}

SceneObject* LoadContext::Resolve(const std::string& path) const { return scene_.FindObject(path); }

std::filesystem::path WorldLoader::WorldPath(const std::string& worldName) {
    return Paths::ContentDir() / "worlds" / (worldName + ".json");
}

bool WorldLoader::LoadText(Scene& scene, const std::string& text, const std::string& fileName,
                           std::vector<std::string>& errors) {
    // The flags turn exceptions off and let the parser skip comments; bad text then yields a
    // discarded value instead of a throw.
    json doc = json::parse(text, nullptr, false, true);
    if (doc.is_discarded()) {
        // Parse again with exceptions for the position of the fault.
        try {
            json probe = json::parse(text, nullptr, true, true);
            (void)probe;
        } catch (const json::parse_error& e) {
            errors.push_back(fmt::format("{}: not valid JSON: {}", fileName, e.what()));
            return false;
        }
        errors.push_back(fileName + ": not valid JSON");
        return false;
    }
    return BuildDocument(scene, doc, fileName, errors);
}

// Messages about the content carry only the file name, whereas a failure to open gives the full
// path.
bool WorldLoader::LoadInto(Scene& scene, const std::filesystem::path& file, std::vector<std::string>& errors) {
    std::string text, err;
    if (!ReadFile(file, text, err)) {
        errors.push_back(err);
        return false;
    }
    return LoadText(scene, text, file.filename().string(), errors);
}

std::function<bool(Scene&, std::string&)> WorldLoader::SceneLoader(const std::string& worldName) {
    // The name is captured by value, since the loader may run long after SceneLoader returned. The
    // path is worked out at that time.
    return [worldName](Scene& scene, std::string& error) {
        std::vector<std::string> errors;
        if (LoadInto(scene, WorldPath(worldName), errors)) return true;
        error.clear();
        // The separator goes in only once there is text, which is why error is cleared first: "a"
        // and "b" give two lines with no blank one in front.
        for (const std::string& e : errors) error += (error.empty() ? "" : "\n") + e;
        if (error.empty()) error = "unknown error";
        return false;
    };
}

// Runs the real load into a scene that dies on return, so behaviours are created and OnAuthored
// runs here too. An empty list means the file loads.
std::vector<std::string> WorldLoader::Validate(const std::filesystem::path& file) {
    Scene scratch("validate", nullptr);
    std::vector<std::string> errors;
    LoadInto(scratch, file, errors);
    return errors;
}

// The lock is held through reading and parsing, so threads asking for one name at once parse it
// once. Only successes are cached: a failed name is tried again next time, while a loaded one is
// not read from disk again.
Template WorldLoader::LoadTemplate(const std::string& name, std::string* error) {
    static std::mutex m;
    static std::map<std::string, Template> cache;
    std::lock_guard lock(m);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    // Template names are plain names, never paths.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
        if (error) *error = "bad template name \"" + name + "\"";
        return {};
    }
    const auto path = Paths::ContentDir() / "templates" / (name + ".json");
    std::string text, err;
    if (!ReadFile(path, text, err)) {
        if (error) *error = err;
        return {};
    }
    json tree = json::parse(text, nullptr, false, true);
    if (tree.is_discarded() || !tree.is_object()) {
        if (error) *error = path.string() + ": not a JSON object";
        return {};
    }
    auto lib = std::make_shared<TemplateLibrary>();
    // A library of one, keyed by the same name that goes into TemplateData, as tree() requires.
    lib->trees[name] = std::move(tree);
    auto d = std::make_shared<TemplateData>();
    d->name = name;
    d->library = lib;
    Template t(d);
    cache[name] = t;
    return t;
}

// Returns null for an empty handle or after any error; the errors go to stderr, as the caller gets
// no list.
SceneObject* WorldLoader::Instantiate(Scene& scene, const Template& t, SceneObject* parent) {
    if (!t) return nullptr;
    Scene staging("staging", nullptr);
    LoadContext ctx(staging, "template " + t.name());
    // Lookups start in the template's own library, so a template from a world file can use its
    // neighbours there.
    ctx.findTemplate = TemplateFinder(t.data()->library);
    Builder b(ctx);
    SceneObject* root = b.Build(t.data()->tree(), nullptr, "");
    // References inside a template name objects of the template first, then of the scene.
    ctx.RunDeferred();
    if (!ctx.ok() || !root) {
        for (auto& e : ctx.errors()) fmt::print(stderr, "{}\n", e);
        return nullptr;
    }
    staging.TransferTo(root, scene);
    // Done after the transfer, because until then root belongs to the staging scene and parent to
    // another.
    if (parent) root->SetParent(parent, false);
    return root;
}

}  // namespace zumbra
