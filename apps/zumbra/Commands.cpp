/*
 * Runs the command line: Main picks a command by the first argument, and each command reads its
 * own options before it makes a GameSession or checks files. The sim drives a session frame by
 * frame from a script, feeding the stick and the pointer through the engine's Input, and then
 * reports. Balance prints the numbers the rules give, validate checks world files, and play opens
 * a window or falls back to a headless demo. Problems found on the way are thrown or returned, and
 * Main turns them into the exit code.
 */
#include "apps/zumbra/Commands.h"

#include <CLI/CLI.hpp>
#include <fmt/core.h>
#include <fmt/ranges.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "apps/zumbra/BeeSnapshot.h"
#include "apps/zumbra/ConfigCommands.h"
#include "apps/zumbra/GameSession.h"
#include "apps/zumbra/Options.h"
#include "apps/zumbra/Presentation.h"
#include "apps/zumbra/SdkSnapshot.h"
#include "apps/zumbra/Snapshot.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/device/DeviceLocale.h"
#include "engine/ui/Canvas.h"
#include "engine/input/Input.h"
#include "engine/native/RemoteConfigPlugin.h"
#include "game/main/GameBehaviours.h"
#include "game/bee/Bee.h"
#include "game/flowers/Flower.h"
#include "game/honey/HexManager.h"
#include "game/core/BalanceManager.h"
#include "game/main/GameManager.h"
#include "game/core/WorldBalance.h"
#include "game/world/Bridge.h"
#include "game/world/Island.h"
#include "game/main/WorldValidator.h"
#include "game/world/Cage.h"
#include "game/world/Chest.h"


namespace zumbra::app {

using nlohmann::json;

namespace {

const char* kUsage = R"(usage:
  zumbra                         play (a window when there is a display, the headless autoplay otherwise)
  zumbra play [--publisher URL]  the same, pointed at a publisher server (see README)
      --render-scale S|auto  the 3D at S of the resolution (0.5 to 1), auto: chosen to hold 60 fps (default)
  zumbra sim [options]           run the game headless and report
      --world NAME  --data-dir DIR  --prefs FILE  --remote FILE  --script FILE
      --frames N  --dt S  --seed N  --snapshot FILE  --save-prefs FILE
      --screenshot FILE.png  --screenshot-every N DIR   (rendered offscreen, no X server needed)
      --render-scale S|auto  (the 3D of the screenshots at S of the resolution; default 1)
      --consent accept|never|accept-after=SECONDS  (what the player does with the privacy popup)
      --ad-tracking enabled|limited|unavailable  --locale LOCALE (e.g. de-DE)
      --publisher URL  (a publisher server: cross-promotion and remote assets; see README)
      --ads KEY=VALUE,...  --attribution delay=S|never|fail  --audit FILE  (the services stand-ins; see README)
  zumbra balance --world-id N [--remote FILE] [--levels K] [--world NAME]
  zumbra validate [WORLD_FILE...]  check world files (default: every world in content/worlds)
  zumbra config show|apply-patch FILE [--data-dir DIR]
  zumbra prefs dump [--data-dir DIR]
)";

// `--render-scale`: how much of the screen's resolution the 3D is drawn at, or "auto".
// --publisher of sim and play: an http or https address.
void PublisherOption(CLI::Option* option) {
    Accepted(option->type_name("a publisher server address such as http://127.0.0.1:8080"),
        [](const std::string& v) { return AppContext::IsPublisherUrl(v); },
        "needs an http or https address, not \"{}\"");
}

// The callback writes to `out` while the options are parsed, so the caller's variable must still
// be alive then. When the option is not given the callback does not run and the caller's starting
// value stands, which is how sim and play come to have different defaults.
void AddRenderScaleOption(CLI::App& cmd, RenderScaleChoice& out) {
    cmd.add_option_function<std::string>(
           "--render-scale",
           [&out](const std::string& v) {
               if (!ParseRenderScale(v, out))
                   throw CLI::ValidationError("--render-scale", "takes auto or a number from 0.5 to 1, not \"" + v + "\"");
           })
        ->type_name("a share of the resolution (0.5 to 1) or auto");
}

// One stretch of scripted input, lasting `frames` frames. ReadScript lets through at most one of
// the three inputs per step; a step with none of them lets the frames pass with the stick at rest.
struct ScriptStep {
    int frames = 0;
    std::optional<glm::vec2> joystick;
    std::optional<glm::vec2> touch;  // a finger held at this screen point (pixels, origin bottom left)
    std::optional<std::string> tap;  // a named on-screen button pressed and released
};

// Reads and checks the whole script before anything is played, so a mistake in the last step stops
// the run as surely as one in the first. Steps are numbered from 0 in the messages.
std::vector<ScriptStep> ReadScript(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(fmt::format("cannot read script file {}", file.string()));
    // With exceptions turned off the parser returns a discarded value for malformed text, which
    // the next check reports together with a document that is not an array.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_array())
        throw std::runtime_error(fmt::format("script file {} must be a JSON array of steps", file.string()));
    std::vector<ScriptStep> steps;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const json& s = doc[i];
        // Builds the error without throwing it; the callers write `throw bad(...)`, so the
        // compiler and the reader both see where the flow ends.
        auto bad = [&](const std::string& why) {
            return std::runtime_error(fmt::format("script file {}: step {}: {}", file.string(), i, why));
        };
        if (!s.is_object()) throw bad("must be an object like {\"frames\": 60, \"joystick\": [1, 0]}");
        // Unknown keys are refused, so a misspelt "joystik" stops the run instead of passing as a
        // step with no input.
        for (auto it = s.begin(); it != s.end(); ++it)
            if (it.key() != "frames" && it.key() != "joystick" && it.key() != "touch" && it.key() != "tap")
                throw bad(fmt::format("unknown key \"{}\"", it.key()));
        ScriptStep step;
        // The order matters: indexing a const object by a missing key is undefined, so `contains`
        // comes first. The range is tested on the wide type before the value is narrowed to int
        // below. A number written as 60.0 is not an integer to the parser and is refused.
        if (!s.contains("frames") || !s["frames"].is_number_integer() || s["frames"].get<long long>() < 0 ||
            s["frames"].get<long long>() > 10'000'000)
            throw bad("\"frames\" must be a whole number from 0 to 10000000");
        step.frames = s["frames"].get<int>();
        // A missing key gives no value, which is allowed; a key that is there but malformed
        // throws.
        auto pair = [&](const char* key) -> std::optional<glm::vec2> {
            if (!s.contains(key)) return std::nullopt;
            const json& j = s[key];
            // Checked as the floats they become: 1e39 is a finite double but an infinite float.
            auto fits = [](const json& n) {
                return n.is_number() && std::isfinite(n.get<double>()) &&
                       std::fabs(n.get<double>()) <= double(std::numeric_limits<float>::max());
            };
            if (!j.is_array() || j.size() != 2 || !fits(j[0]) || !fits(j[1]))
                throw bad(fmt::format("\"{}\" must be [x, y]", key));
            return glm::vec2(j[0].get<float>(), j[1].get<float>());
        };
        step.joystick = pair("joystick");
        step.touch = pair("touch");
        // RunSim looks at the touch first and would pass over the joystick of such a step.
        if (step.joystick && step.touch) throw bad("a step takes \"joystick\" or \"touch\", not both");
        if (s.contains("tap")) {
            if (!s["tap"].is_string() || s["tap"].get<std::string>().empty())
                throw bad("\"tap\" must be the name of a button, like \"SettingsButton\"");
            if (step.joystick || step.touch) throw bad("a step takes \"tap\" alone, without \"joystick\" or \"touch\"");
            // The canvases see a queued press on the next frame, so with no frame the press would
            // spill over into the step after.
            if (step.frames < 1) throw bad("a \"tap\" step needs at least 1 frame");
            step.tap = s["tap"].get<std::string>();
        }
        steps.push_back(step);
    }
    return steps;
}

// Replaces what the file held before and ends the text with a newline.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(fmt::format("cannot write {}", file.string()));
    out << text << "\n";
    if (!out) throw std::runtime_error(fmt::format("cannot write {}", file.string()));
}

// Plays one headless run. The options and the script are read first, then the session is made and
// started, the steps and the extra frames are played, and the outputs are written around Quit.
// Returns 0 when the run was played and saved, and 2 for a failure it reports itself; the rest is
// thrown to Main.
int RunSim(const std::vector<std::string>& args) {
    SessionOptions so;
    std::optional<std::filesystem::path> script, snapshot, savePrefs, screenshot, screenshotDir;
    int extraFrames = 0, screenshotEvery = 0, seed = int(so.seed);
    double dt = so.dt;
    std::pair<int, std::filesystem::path> every;
    std::string consent, adTracking;
    CLI::App cmd("zumbra sim");
    cmd.add_option("--world", so.world)->type_name("a world name");
    Folder(cmd.add_option("--data-dir", so.dataDir)->type_name("a folder"));
    cmd.add_option("--prefs", so.prefsFile)->type_name("a file");
    cmd.add_option("--remote", so.remoteFile)->type_name("a file");
    cmd.add_option("--script", script)->type_name("a file");
    WholeNumber(cmd.add_option("--frames", extraFrames)->type_name("a number of frames"), 0, 10'000'000);
    auto* dtOption = Number(cmd.add_option("--dt", dt)->type_name("a time step in seconds"), 0.0001, 1.0);
    WholeNumber(cmd.add_option("--seed", seed)->type_name("a whole number"), 0, 2147483647);
    cmd.add_option("--snapshot", snapshot)->type_name("a file");
    cmd.add_option("--save-prefs", savePrefs)->type_name("a file");
    cmd.add_option("--screenshot", screenshot)->type_name("a .png file");
    auto* everyOption = cmd.add_option("--screenshot-every", every)->type_name("a frame count and a folder");
    // The count starts at 1 because `run` divides by it to find the frames to picture.
    WholeNumber(everyOption, 1, 10'000'000, 0);
    Accepted(cmd.add_option("--consent", consent)->type_name("accept, never or accept-after=SECONDS"),
        [](const std::string& v) { return PopupPlayer::Parse(v).has_value(); },
        "takes accept, never or accept-after=SECONDS");
    Accepted(cmd.add_option("--ad-tracking", adTracking)->type_name("enabled, limited or unavailable"),
        [](const std::string& v) { return AdvertisingIdentifierQuery::Parse(v).has_value(); },
        "takes enabled, limited or unavailable");
    RenderScaleChoice renderScale = 1.0f;  // the same pictures every run unless asked otherwise
    AddRenderScaleOption(cmd, renderScale);
    PublisherOption(cmd.add_option("--publisher", so.publisherUrl));
    Accepted(cmd.add_option("--locale", so.locale)->type_name("a locale such as de-DE"),
        [](const std::string& v) { return DeviceLocale::Parse(v).has_value(); },
        "needs a locale such as de-DE, not \"{}\"");
    AddSdkOptions(cmd, so);
    ParseOptions(cmd, args);
    if (dtOption->count()) so.dt = float(dt);
    // The option is held as an int and limited to 0 to 2147483647, so this conversion keeps the
    // value.
    so.seed = std::uint32_t(seed);
    if (everyOption->count()) {
        screenshotEvery = every.first;
        screenshotDir = every.second;
    }
    // The option's check uses the same Parse, so text that passed it yields a value to dereference
    // here. An empty string means the option was not given, and the session's own default stays.
    if (!consent.empty()) so.consent = *PopupPlayer::Parse(consent);
    if (!adTracking.empty()) so.adTracking = *AdvertisingIdentifierQuery::Parse(adTracking);
    std::vector<ScriptStep> steps;
    // Read before the session is made, so a bad script ends the run before a data folder is
    // opened.
    if (script) steps = ReadScript(*script);

    // Only a run that takes pictures sets up the presentation and a view. Otherwise `view` stays
    // null, and each later use of it depends on one of these two options.
    const bool drawn = screenshot || screenshotDir;
    if (drawn) InstallPresentation();
    GameSession session(so);
    std::string error;
    std::unique_ptr<OffscreenView> view;
    if (drawn) {
        view = OffscreenView::Attach(session, &error);
        if (!view) {
            session.Abandon();
            fmt::print(stderr, "zumbra sim: cannot render offscreen: {}\n", error);
            return 2;
        }
        view->SetRenderScale(renderScale);
    }
    if (!session.Start(error)) {
        session.Abandon();
        fmt::print(stderr, "zumbra sim: {}\n", error);
        return 2;
    }
    int shots = 0;
    // Numbered from the run's first frame after the start-up (the services' start runs frames too).
    const long firstFrame = session.frame();
    // Plays frames with whatever input is set at the time, and takes the periodic pictures. All
    // frames of the script go through here, so the picture count runs on across steps.
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            session.Frame();
            // Tested after the frame has run, so the picture shows its result. With a count of 30
            // the first file is frame_000030.png and the next frame_000060.png.
            if (screenshotDir && (session.frame() - firstFrame) % screenshotEvery == 0) {
                const auto file = *screenshotDir / fmt::format("frame_{:06}.png", session.frame() - firstFrame);
                if (!view->Save(file)) throw std::runtime_error(fmt::format("cannot write {}", file.string()));
                ++shots;
            }
        }
    };
    Input& input = session.engine().input();
    // A touch step holds a finger on the screen, which the joystick reads as the window's pointer:
    // down on the step's first frame, a drag when the point moves, up on the first frame of a
    // later step without a touch (that frame the scripted stick waits, so the joystick sees it).
    bool fingerDown = false;
    glm::vec2 finger(0.0f);
    // Plays n frames without a touch. If a finger is still down, the first of them goes to lifting
    // it: 10 frames become 1 with the stick left to the joystick, then 9 with the scripted stick.
    // With n at 0 nothing is lifted, and the finger stays down for the next step.
    auto frames = [&](int n, std::optional<glm::vec2> stick) {
        if (n > 0 && fingerDown) {
            input.QueuePointer({0, PointerPhase::Up, finger});
            fingerDown = false;
            input.scriptedStick.reset();
            run(1);
            --n;
        }
        // No stick means one held at rest, which is not the same as the reset above: an empty
        // scriptedStick leaves the steering to the on-screen joystick.
        input.scriptedStick = stick ? *stick : glm::vec2(0.0f);
        run(n);
    };
    for (const auto& step : steps) {
        if (step.tap) {
            // A press and release on the button's frame, both seen by the canvases next frame.
            int n = step.frames;
            // The lifting frame is taken out of the step's own: a tap of 5 frames lifts for 1 and
            // taps for 4. A tap of 1 frame still needs one for itself, so it lasts 2 when a finger
            // was down.
            if (fingerDown) {
                frames(1, std::nullopt);  // the held finger lifts first
                n = std::max(1, n - 1);
            }
            // Looked up only now, after the steps before it and the lifting frame have been
            // played, so the button has to be on screen at this very point of the run.
            const auto point = Canvas::TapPoint(session.engine(), *step.tap);
            if (!point) {
                session.Abandon();
                // The distance from the start of the vector is the step's index, counted from 0 as
                // in ReadScript's messages. It works because the loop takes each step by
                // reference; a copy would have an unrelated address.
                fmt::print(stderr, "zumbra sim: step {}: no button \"{}\" on screen to tap (on screen: {})\n",
                           &step - steps.data(), *step.tap, fmt::join(Canvas::TappableButtons(session.engine()), ", "));
                return 2;
            }
            input.QueuePointer({0, PointerPhase::Down, *point});
            input.QueuePointer({0, PointerPhase::Up, *point});
            frames(n, std::nullopt);
            continue;
        }
        if (!step.touch) {
            frames(step.frames, step.joystick);
            continue;
        }
        // An event is queued only when something changes. A step at [100, 200] followed by one at
        // [150, 200] gives a press and then a move, with no release between them; repeating the
        // same point just keeps the finger where it is.
        if (!fingerDown)
            input.QueuePointer({0, PointerPhase::Down, *step.touch});
        else if (finger != *step.touch)
            input.QueuePointer({0, PointerPhase::Move, *step.touch});
        fingerDown = true;
        finger = *step.touch;
        // A scripted stick left over from an earlier step would compete with the finger, so it is
        // cleared and the joystick reads the pointer.
        input.scriptedStick.reset();
        run(step.frames);
    }
    // Played with the stick at rest, after the script. These frames also lift a finger that the
    // last step left down.
    frames(extraFrames, std::nullopt);
    if (screenshot && !view->Save(*screenshot))
        throw std::runtime_error(fmt::format("cannot write {}", screenshot->string()));
    // Taken before Quit, from the session as the last frame left it, whereas the prefs are written
    // after Quit and so include whatever quitting stores.
    if (snapshot) WriteText(*snapshot, SnapshotJson(session));
    // The result is kept until the end, so a failed save still leaves the requested files behind
    // before the run returns 2.
    const bool saved = session.Quit();
    if (savePrefs) WriteText(*savePrefs, PrefsJson(session.store()));
    if (!snapshot && !savePrefs) fmt::print("{}\n", SnapshotJson(session));
    if (!saved) {
        fmt::print(stderr, "zumbra sim: {}\n", session.saveError());
        return 2;
    }
    return 0;
}

// Prints the balance numbers as JSON. With just a world id no world is started, and the world's
// own entries (bridges, exit, cages, chests) are left out. No data folder is set in the options.
int RunBalance(const std::vector<std::string>& args) {
    std::optional<int> worldId;
    std::optional<std::filesystem::path> remote;
    std::optional<std::string> world;
    int levels = 10;
    CLI::App cmd("zumbra balance");
    WholeNumber(cmd.add_option("--world-id", worldId)->type_name("a world id"), -1000000, 1000000);
    cmd.add_option("--remote", remote)->type_name("a file");
    WholeNumber(cmd.add_option("--levels", levels)->type_name("a number of levels"), 1, 1000);
    cmd.add_option("--world", world)->type_name("a world name");
    ParseOptions(cmd, args);
    if (!worldId && !world) throw UsageError("balance needs --world-id N (or --world NAME)");

    SessionOptions so;
    so.remoteFile = remote;
    so.world = world;
    GameSession session(so);  // stored settings in memory
    session.WaitForServices();  // the remote values are fetched once the services start
    json out;
    if (world) {
        std::string error;
        if (!session.Start(error)) {
            fmt::print(stderr, "zumbra balance: {}\n", error);
            return 2;
        }
        // An id given on the command line wins. The record below is then that id's, while the
        // bridges, prices and multiplier further down are still those of the started world.
        if (!worldId) worldId = game::GameManager::instance->worldId;
    }
    out["worldId"] = *worldId;
    const auto record = game::LoadWorldBalance(*worldId);
    // The record arrives as JSON text and is parsed again, so that it nests as an object instead
    // of a quoted string. A world without a record gives null.
    out["record"] = record ? json::parse(game::WorldBalanceToJson(*record)) : json(nullptr);
    json exp = json::array(), honey = json::array(), magnet = json::array(), hive = json::array();
    // Experience is asked for from level 1, the upgrade prices below from level 0. With 3 levels
    // that means 1, 2, 3 here and 0, 1, 2 there, so equal positions in the arrays are different
    // levels.
    for (int l = 1; l <= levels; ++l) exp.push_back(game::BalanceManager::CalculateExpForNextLevel(l));
    for (int l = 0; l < levels; ++l) {
        honey.push_back(game::BalanceManager::CalculateHoneyCollectionUpgradePrice(l));
        magnet.push_back(game::BalanceManager::CalculateMagnetUpgradePrice(l));
        hive.push_back(game::BalanceManager::CalculateSecondaryHiveUpgradePrice(l));
    }
    out["expForNextLevel"] = exp;
    out["honeyCollectionUpgradePrice"] = honey;
    out["magnetUpgradePrice"] = magnet;
    out["secondaryHiveUpgradePrice"] = hive;
    out["flowerEatSpeedPerLevel"] = game::BalanceManager::flowerEatSpeedPerLevel();
    out["bonusCollectRangePerLevel"] = game::BalanceManager::bonusCollectRangePerLevel();
    if (world && game::GameManager::instance) {
        game::GameManager* gm = game::GameManager::instance;
        json bridges = json::array();
        for (auto* b : gm->bridges) bridges.push_back({{"id", b->bridgeId}, {"price", b->price}, {"level", b->levelToUnlock}});
        out["bridges"] = bridges;
        // Just the first exit's price is reported, and null for a world with no exits.
        out["exitPrice"] = gm->exits.empty() ? json(nullptr) : json(gm->exits.front()->exitPrice);
        out["priceMultiplier"] = game::EffectivePriceMultiplier(gm->worldBalance);
        // What cages and chests give: the bees a cage frees for its price, and a chest's content.
        json cages = json::array(), chests = json::array();
        for (game::InteractiveObject* o : gm->interactiveObjects) {
            if (auto* c = dynamic_cast<game::Cage*>(o))
                cages.push_back({{"name", c->object().name()},
                                 {"itemId", c->itemId},
                                 {"price", c->price},
                                 {"currency", game::CurrencyName(c->currency)},
                                 {"bees", c->beesCount},
                                 {"reloadTime", c->reloadTime},
                                 {"videoUnlock", c->showRVUnlock}});
            else if (auto* c = dynamic_cast<game::Chest*>(o))
                chests.push_back({{"name", c->object().name()},
                                  {"itemId", c->itemId},
                                  {"keyItemId", c->unlockItemId},
                                  {"currency", game::CurrencyName(c->currency)},
                                  {"value", c->initialValue}});
        }
        out["cages"] = cages;
        out["chests"] = chests;
    }
    out["helperBees"] = HelperBeeIntervalsJson();
    fmt::print("{}\n", out.dump(2));
    return 0;
}

// Checks the files named, or all the .json files in the worlds folder, and returns 0 when each one
// is in order and 1 when at least one has a problem.
int RunValidate(const std::vector<std::string>& args) {
    game::RegisterGameBehaviours();
    std::vector<std::filesystem::path> files;
    CLI::App cmd("zumbra validate");
    cmd.add_option("files", files);
    ParseOptions(cmd, args);
    if (files.empty()) {
        const auto dir = Paths::ContentDir() / "worlds";
        std::error_code ec;
        // With the error code passed in, a folder that cannot be opened yields no entries instead
        // of throwing.
        for (auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // A folder is listed in no fixed order; sorting makes the report the same from run to run.
        std::sort(files.begin(), files.end());
    }
    int bad = 0;
    const auto problems = game::WorldValidator::Check(files);
    // The files are checked in one call, and the problems are then sorted out by file, so each
    // gets one "ok" or its own list. A loader's message is printed as it stands, the others get
    // the path in front.
    for (auto& f : files) {
        std::vector<std::string> errors;
        for (auto& p : problems)
            if (p.file == f)
                errors.push_back(p.fromLoader ? p.message : fmt::format("{}: {}", f.string(), p.message));
        if (errors.empty()) {
            fmt::print("{}: ok\n", f.string());
        } else {
            ++bad;
            for (auto& e : errors) fmt::print(stderr, "{}\n", e);
        }
    }
    return bad ? 1 : 0;
}

// Where the headless player steers: to loose honey first, then to the nearest ready flower on the
// bee's island (stopping next to it to eat), else it wanders.
glm::vec2 AutoplayStick(int frame) {
    game::Bee* bee = game::Bee::instance;
    if (!bee || !bee->currentIsland) return {0, 0};
    const glm::vec3 p = bee->object().position();
    // The stick lies in the ground plane: x and z are used and the height is dropped.
    auto toward = [&](const glm::vec3& t) { return glm::vec2(t.x - p.x, t.z - p.z); };
    game::HexManager* hexes = game::HexManager::instance;
    // Honey is passed over while the bee eats, so that it stays with its flower.
    if (hexes && hexes->GetHexesCount() > 0 && !bee->isEating) {
        glm::vec2 best{0, 0};
        float bestD = 1e9f;
        for (int i = 0; i < hexes->GetHexesCount(); ++i) {
            const glm::vec2 d = toward(hexes->GetHexesData()[i].position);
            // Distances are compared squared, which saves the root and keeps the order. Honey on
            // another island is not considered, however near it is.
            if (glm::dot(d, d) < bestD && bee->currentIsland->PointInside(hexes->GetHexesData()[i].position)) {
                bestD = glm::dot(d, d);
                best = d;
            }
        }
        // Under 1 unit there is no direction worth steering, and a vector of length zero cannot be
        // normalised; the search then goes on to the flowers. A bestD still at 1e9 means that no
        // honey was found on this island.
        if (bestD < 1e9f && bestD > 1.0f) return glm::normalize(best);
    }
    const game::Flower* nearest = nullptr;
    float nearestD = 1e9f;
    for (const game::Flower* f : bee->currentIsland->flowers) {
        // The flower being eaten counts even when it is not ready, otherwise the bee would leave
        // it for another one halfway through.
        if (!f->isReady() && !f->isEatingByPlayer) continue;
        const glm::vec2 d = toward(f->object().position());
        if (glm::dot(d, d) < nearestD) {
            nearestD = glm::dot(d, d);
            nearest = f;
        }
    }
    if (nearest) {
        // Both sides are squared: a flower 3 units away gives 9, below 12.25, and the bee stops;
        // at 4 units it gives 16 and the bee flies on.
        if (nearestD < 3.5f * 3.5f) return {0, 0};  // close enough: stop and eat
        return glm::normalize(toward(nearest->object().position()));
    }
    // The whole-number division holds one heading for 60 frames: frames 0 to 59 steer along (1,
    // 0), and frames 60 to 119 at 1.3 radians, about 74 degrees further round.
    const float a = float(frame / 60) * 1.3f;
    return {std::cos(a), std::sin(a)};
}

// Headless play: the bee flies to flowers, eats them and gathers the honey; the run reports it.
// Nobody is there to answer the privacy popup, so the run keeps its settings in memory: it accepts
// for itself only, and the player's save (with their own answer, or none yet) stays as it is.
int RunAutoplay(std::optional<std::string> publisherUrl = std::nullopt) {
    SessionOptions so;
    so.publisherUrl = std::move(publisherUrl);
    // Otherwise AppContext pins the wall clock to a fixed day, which suits repeatable runs but not
    // this one.
    so.realClock = true;
    GameSession session(so);
    std::string error;
    if (!session.Start(error)) {
        fmt::print(stderr, "zumbra: {}\n", error);
        return 2;
    }
    fmt::print("zumbra: no display, playing headless in \"{}\" for 20 seconds; a demo in memory: the privacy "
               "popup is accepted for this run only and your save is not touched\n",
               session.engine().scene().name());
    Input& input = session.engine().input();
    // Rounded rather than cut off: a step of 0.0167 s gives 59.88, which should count as 60
    // frames, not 59.
    const int perSecond = int(std::lround(1.0f / session.dt()));
    for (int second = 0; second < 20; ++second) {
        for (int f = 0; f < perSecond; ++f) {
            // Chosen anew for each frame, from where the bee and the honey were left by the frame
            // before.
            input.scriptedStick = AutoplayStick(int(session.frame()));
            session.Frame();
        }
        // Looked up again each second, and a second without a bee prints no line.
        if (game::Bee* bee = game::Bee::instance) {
            const glm::vec3 p = bee->object().position();
            fmt::print("t={:>2}s bee at ({:6.1f}, {:6.1f}) speed {:4.1f} on {}{} honey {} money {} diamonds {}\n",
                       second + 1, p.x, p.z, bee->speed,
                       bee->currentIsland && bee->currentIsland->object().parent()
                           ? bee->currentIsland->object().parent()->name()
                           : "(none)",
                       bee->isEating ? " eating," : "", bee->Carried(game::Currency::Honey),
                       bee->Carried(game::Currency::Money), bee->Carried(game::Currency::Diamonds));
        }
    }
    session.Quit();
    return 0;
}

// `zumbra play [--publisher URL] [--render-scale S|auto]`: what `zumbra` alone does, pointed at a
// publisher server, with the 3D at a fixed render scale.
int RunPlay(const std::vector<std::string>& args) {
    std::optional<std::string> publisher;
    CLI::App cmd("zumbra play");
    PublisherOption(cmd.add_option("--publisher", publisher));
    // Left at its type's own default, where sim starts from full resolution.
    RenderScaleChoice renderScale;
    AddRenderScaleOption(cmd, renderScale);
    ParseOptions(cmd, args);
    // The render scale matters to the window alone; the headless demo draws nothing and is not
    // given it.
    return HasDisplay() ? RunWindowPlay(publisher, renderScale) : RunAutoplay(publisher);
}

}  // namespace

// Runs one command and returns the exit code of the process. No arguments at all means play.
// Exceptions derived from std::exception end here, so the commands may throw from any depth.
int Main(const std::vector<std::string>& args) {
    try {
        if (args.empty()) return HasDisplay() ? RunWindowPlay() : RunAutoplay();
        if (args[0] == "play") return RunPlay({args.begin() + 1, args.end()});
        const std::string cmd = args[0];
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (cmd == "sim") return RunSim(rest);
        if (cmd == "balance") return RunBalance(rest);
        if (cmd == "validate") return RunValidate(rest);
        if (cmd == "config") return RunConfigCommand(rest);
        if (cmd == "prefs") return RunPrefsCommand(rest);
        if (cmd == "--help" || cmd == "-h" || cmd == "help") {
            fmt::print("{}", kUsage);
            return 0;
        }
        throw UsageError(fmt::format("unknown command \"{}\"", cmd));
    } catch (const HelpRequested&) {
        // Help asked for inside a command arrives as an exception, and ends as the help command
        // does: the usage on standard output and success.
        fmt::print("{}", kUsage);
        return 0;
    } catch (const UsageError& e) {
        // A mistake in the command line gets the usage after its message, on the error stream, so
        // output piped elsewhere holds only results.
        fmt::print(stderr, "zumbra: {}\n{}", e.what(), kUsage);
        return 2;
    } catch (const std::exception& e) {
        // The failures of a well-formed command, such as an unreadable script, a refused save or a
        // file that cannot be written: the message alone, since the usage would not help.
        fmt::print(stderr, "zumbra: {}\n", e.what());
        return 2;
    }
}

}  // namespace zumbra::app
