#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/world/Template.h"

namespace zumbra {

class Scene;
class SceneObject;

// Worlds are JSON files in content/worlds/<name>.json:
//   {"name": "World_C", "templates": {"Gift": {object}}, "objects": [object, ...]}
// object: {"name", "active", "position": [x,y,z], "rotation": [euler degrees], "scale": s | [x,y,z],
//          "survivesLoad", "template": "Name", "behaviours": [{"type": "Bee", field: value...}],
//          "children": [object, ...]}
class WorldLoader {
public:
    static std::filesystem::path WorldPath(const std::string& worldName);  // under Paths::ContentDir()

    // Loads the file into `scene`. On any error nothing is added and every problem is listed,
    // each naming the file, the object and the field.
    static bool LoadInto(Scene& scene, const std::filesystem::path& file, std::vector<std::string>& errors);
    static bool LoadText(Scene& scene, const std::string& text, const std::string& fileName,
                         std::vector<std::string>& errors);
    // The same checks without keeping anything.
    static std::vector<std::string> Validate(const std::filesystem::path& file);
    // What Engine::LoadSceneAsync runs for the world `worldName`: loads WorldPath(worldName) into
    // the new scene; on failure the error lists every problem, one a line.
    static std::function<bool(Scene&, std::string&)> SceneLoader(const std::string& worldName);

    // Creates a copy of a template's objects under `parent` (or as a root).
    static SceneObject* Instantiate(Scene& scene, const Template& t, SceneObject* parent = nullptr);
    // A template from content/templates/<name>.json (cached).
    static Template LoadTemplate(const std::string& name, std::string* error = nullptr);
};

}  // namespace zumbra
