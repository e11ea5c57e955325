/*
 * Checks how a JSON world becomes scene objects. A test behaviour is registered with its fields by
 * name, and the loader then builds objects, fills those fields, resolves references by path and
 * expands templates. Broken worlds have to fail with an error that names the place and leave the
 * scene empty. The last test goes through files in a temporary content folder, as SceneLoader
 * finds a world by its name.
 */
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/world/BehaviourRegistry.h"
#include "engine/world/WorldLoader.h"

using namespace zumbra;

namespace {

// Has a field for each kind of value the tests load: numbers, text, a vector, a list, references
// to an object and to a behaviour, and a template.
struct Spinner : Behaviour {
    float speed = 0;
    int laps = 0;
    std::string label;
    glm::vec3 axis{0};
    std::vector<int> ids;
    Ref<SceneObject> target;
    Ref<Camera> camera;
    Template spawn;
};

// The registry is one instance for the whole process, and each test calls this because it may run
// alone. Registering the same name again therefore has to work. The strings are the keys that the
// worlds below use.
void RegisterSpinner() {
    BehaviourRegistry::Instance()
        .Register<Spinner>("Spinner")
        .Add("speed", &Spinner::speed)
        .Add("laps", &Spinner::laps)
        .Add("label", &Spinner::label)
        .Add("axis", &Spinner::axis)
        .Add("ids", &Spinner::ids)
        .Add("target", &Spinner::target)
        .Add("camera", &Spinner::camera)
        .Add("spawn", &Spinner::spawn);
}

// Petal is used in two ways: placed during the load as Flower, which gives its own name and
// position, and kept in spawn for copies made later. The target is an inactive object, so
// references have to resolve to those as well.
const char* kWorld = R"({
  "name": "Test",
  "templates": {"Petal": {"name": "Petal", "scale": 0.5, "behaviours": [{"type": "Spinner", "laps": 7}]}},
  "objects": [
    {"name": "Main Camera", "position": [0, 30, -20], "rotation": [50, 0, 0],
     "behaviours": [{"type": "Camera", "fieldOfView": 40}]},
    {"name": "Islands", "children": [
      {"name": "Island_1", "position": [10, 0, 5], "active": false},
      {"name": "Flower", "template": "Petal", "position": [1, 2, 3]}
    ]},
    {"name": "Spin", "behaviours": [{"type": "Spinner", "speed": 1.5, "laps": 3, "label": "hi", "axis": [0, 1, 0],
      "ids": [4, 5], "target": "Islands/Island_1", "camera": "Main Camera", "spawn": "Petal"}]}
  ]
})";

TEST(WorldLoader, BuildsObjectsFieldsReferencesAndTemplates) {
    RegisterSpinner();
    Engine engine;
    std::vector<std::string> errors;
    ASSERT_TRUE(WorldLoader::LoadText(engine.scene(), kWorld, "test.json", errors)) << errors.front();
    auto* spin = engine.FindObject("Spin")->Get<Spinner>();
    ASSERT_NE(spin, nullptr);
    EXPECT_FLOAT_EQ(spin->speed, 1.5f);
    EXPECT_EQ(spin->label, "hi");
    EXPECT_EQ(spin->ids, (std::vector<int>{4, 5}));
    ASSERT_TRUE(spin->target);
    EXPECT_EQ(spin->target->name(), "Island_1");
    EXPECT_FALSE(spin->target->activeSelf());
    ASSERT_TRUE(spin->camera);
    EXPECT_FLOAT_EQ(spin->camera->fieldOfView, 40.0f);
    auto* flower = engine.FindObject("Islands/Flower");
    ASSERT_NE(flower, nullptr);
    // Laps and scale come from the template, while the position checked below comes from the place
    // that uses it.
    EXPECT_EQ(flower->Get<Spinner>()->laps, 7);
    EXPECT_FLOAT_EQ(flower->localScale.x, 0.5f);
    EXPECT_FLOAT_EQ(flower->localPosition.z, 3.0f);

    // Uses the template after the load has ended, so spawn must still lead to its contents. The
    // copy goes below the object passed last.
    SceneObject* copy = WorldLoader::Instantiate(engine.scene(), spin->spawn, engine.FindObject("Islands"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent()->name(), "Islands");
    EXPECT_EQ(copy->Get<Spinner>()->laps, 7);
}

TEST(WorldLoader, RejectsBrokenWorldsNamingObjectAndField) {
    RegisterSpinner();
    // Starts with the leaf L4 and leaves two braces open: the one of the templates and the outer
    // one. The levels are appended next, and the last piece closes both.
    std::string multiplying = R"({"templates": {"L4": {"name": "x"})";
    // Goes from L3 down to L1. Each of these has 20 children, and each child uses the template one
    // number higher, so the objects multiply by 20 per level.
    for (int level = 3; level >= 1; --level) {
        std::string children;
        for (int i = 0; i < 20; ++i)
            children += fmt::format(R"({}{{"name": "c{}", "template": "L{}"}})", i ? ", " : "", i, level + 1);
        multiplying += fmt::format(R"(, "L{}": {{"name": "x", "children": [{}]}})", level, children);
    }
    multiplying += R"(}, "objects": [{"name": "Root", "template": "L1"}, {"name": "R2", "template": "L1"}]})";
    struct Case {
        // The last case points into multiplying, so that string must be complete here and stay
        // unchanged until the loop ends.
        const char* text;
        // Only a part of the first error, enough to show that it names the object, by its path if
        // nested, and the field, key or template.
        const char* expected;
    } cases[] = {
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "Spinner", "speed": "fast"}]}]})", "\"A\": Spinner.speed"},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "Spinner", "sped": 1}]}]})", "no field \"sped\""},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "Nope"}]}]})", "unknown behaviour type \"Nope\""},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "Spinner", "target": "Missing"}]}]})", "no object \"Missing\""},
        {R"({"objects": [{"name": "A", "posiiton": [1, 2, 3]}]})", "unknown key \"posiiton\""},
        {R"({"objects": [{"name": "P", "children": [{"name": "B", "position": [1, 2]}]}]})", "\"P/B\""},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "Spinner", "laps": 1.5}]}]})", "Spinner.laps"},
        {R"({"objects": [ {"name": "A"} )", "not valid JSON"},
        {R"({"templates": {"Twice": {"name": "T", "children": [{"name": "a", "template": "Twice"},
                                                             {"name": "b", "template": "Twice"}]}},
             "objects": [{"name": "Root", "template": "Twice"}]})",
         "template \"Twice\" contains itself"},
        // No template contains itself, yet each multiplies the one below: 20^4 objects.
        {multiplying.c_str(), "expands too often"},
    };
    for (const auto& c : cases) {
        // A fresh engine for each case, so that an object found in the scene can only come from
        // the rejected world.
        Engine engine;
        std::vector<std::string> errors;
        EXPECT_FALSE(WorldLoader::LoadText(engine.scene(), c.text, "w.json", errors)) << c.text;
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors.front().find(c.expected), std::string::npos) << errors.front();
        EXPECT_TRUE(engine.scene().objects().empty()) << "a rejected world adds nothing";
    }
}

// The loader a scene load runs: the one error the engine reports names every problem of the world.
TEST(WorldLoader, SceneLoaderReportsEveryProblem) {
    RegisterSpinner();
    namespace fs = std::filesystem;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Named after the test to keep it apart from the folders of others.
    const fs::path dir = fs::temp_directory_path() / ("zumbra-" + std::string(test->name()));
    fs::create_directories(dir / "worlds");
    // The stream is a temporary that closes at the end of the statement, so the file is fully
    // written before a load reads it.
    std::ofstream(dir / "worlds" / "Good.json") << kWorld;
    // Two faults in one behaviour: the loader must go on after the first to report the second.
    std::ofstream(dir / "worlds" / "Broken.json")
        << R"({"objects": [{"name": "A", "behaviours": [{"type": "Spinner", "speed": "fast", "sped": 1}]}]})";
    // The content folder is a setting of the whole process and has to be put back. The checks in
    // the loop do not stop the test, so a failed one still reaches the restoring lines at the end.
    const fs::path previous = Paths::ContentDir();
    Paths::SetContentDir(dir);
    struct Case {
        const char* world;
        bool loads;
        std::vector<std::string> named;  // in the error, each on a line of its own
    } cases[] = {
        {"Good", true, {}},
        {"Broken", false, {"Spinner.speed", "no field \"sped\""}},
        {"Nowhere", false, {"cannot open"}},
    };
    for (const Case& c : cases) {
        Scene scene(c.world, nullptr);
        std::string error;
        // The world is given by its bare name: Good stands for worlds/Good.json below the content
        // folder. The returned function fills the scene, or the error on failure.
        EXPECT_EQ(WorldLoader::SceneLoader(c.world)(scene, error), c.loads) << c.world << ": " << error;
        EXPECT_EQ(scene.objects().empty(), !c.loads) << c.world;
        for (const std::string& part : c.named) EXPECT_NE(error.find(part), std::string::npos) << error;
        // A single problem needs no line break, so only worlds with several named parts are held
        // to it.
        if (c.named.size() > 1) {
            EXPECT_NE(error.find('\n'), std::string::npos) << error;
        }
    }
    Paths::SetContentDir(previous);
    fs::remove_all(dir);
}

}  // namespace
