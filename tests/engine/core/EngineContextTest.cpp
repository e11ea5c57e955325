/*
 * Checks that an engine context isolates everything a run changes: settings, random numbers, the
 * clock, native plugins, the popup and the data folder. The static calls work on the current
 * context, so the tests nest contexts, dirty one and then look at what the next or the outer one
 * reads. They also pin the fallback used when there is no context, the order in which modules end,
 * and the saving of an adopted settings store. A context must outlive the engine that runs in it.
 */
#include "engine/core/EngineContext.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/device/DeviceLocale.h"
#include "engine/native/AdvertisingIdentifierQuery.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/NativePlugins.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "engine/native/RemoteConfigPlugin.h"
#include "engine/storage/SettingsStore.h"

namespace zumbra {
namespace {

// Draws from the current context's generator and so moves it on; the result depends on what was
// drawn there before.
std::vector<std::uint32_t> ContextDraws(int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::NextUInt());
    return out;
}

// What a run leaves behind in every engine module, and how a fresh context reads.
void DirtyEveryModule() {
    Prefs::Get().SetInt("Level", 7);
    Random::InitState(42);
    Clock::SetFixed(std::chrono::sys_days{std::chrono::year{2030} / 3 / 3});
    RemoteConfigPlugin::SetValue("START_EXP", "9");
    // ASSERT_TRUE returns from the enclosing function on failure, which is why this helper returns
    // void. The caller would carry on after such a return.
    ASSERT_TRUE(DeviceLocale::SetOverride("de-DE"));
    AdvertisingIdentifierQuery::SetDeviceSetting(AdTracking::Enabled);
    PrivacyPopupPlugin::SetPlayer(PopupPlayer::Never());
    PrivacyPopupPlugin::ConfigureTosAndPrivacyPolicyPopup(true);
    PrivacyPopupPlugin::ShowTosAndPrivacyPolicyPopup({});
    NativeBridge::SendMessage("nobody", "Hello", "");
    NativePlugins::RegisterStatic("com.example.Plugin", "Hello", [](const NativeArguments&) {});
}

// Call this once per context, before anything else draws random numbers. The check against seed 0
// consumes a number, so a second call would compare the second number of the sequence with the
// first.
void ExpectFreshModules() {
    EXPECT_FALSE(Prefs::Get().HasKey("Level"));
    EXPECT_TRUE(Prefs::Get().path().empty()) << "an in-memory store of its own";
    EXPECT_FALSE(Clock::IsFixed());
    RandomGenerator seedZero(0);
    EXPECT_EQ(Random::NextUInt(), seedZero.NextUInt()) << "the sequence of seed 0";
    EXPECT_FALSE(RemoteConfigPlugin::HasValue("START_EXP"));
    EXPECT_TRUE(RemoteConfigPlugin::All().empty());
    EXPECT_EQ(AdvertisingIdentifierQuery::DeviceSetting(), AdTracking::Unavailable);
    EXPECT_EQ(AdvertisingIdentifierQuery::requests(), 0);
    EXPECT_EQ(PrivacyPopupPlugin::player().kind, PopupPlayer::Kind::Interactive);
    EXPECT_FALSE(PrivacyPopupPlugin::IsShowing());
    EXPECT_FALSE(PrivacyPopupPlugin::pausesApp());
    EXPECT_EQ(PrivacyPopupPlugin::timesShown(), 0);
    EXPECT_EQ(NativeBridge::pending(), 0u);
    EXPECT_FALSE(NativePlugins::HasStatic("com.example.Plugin", "Hello"));
    EXPECT_TRUE(NativePlugins::HasStatic(PrivacyPopupPlugin::kClassName, "ShowTosAndPrivacyPolicyPopup"))
        << "the shipped stand-ins are there in every context";
}

TEST(EngineContext, ANewContextStartsFromFreshStateAndTheOuterOneComesBack) {
    EngineContext outer;
    Prefs::Get().SetInt("outer", 1);
    Random::InitState(5);
    // The expected numbers come from a separate generator with the same seed, so working them out
    // does not advance the outer context's own.
    const auto outerDraws = [] {
        RandomGenerator g(5);
        std::vector<std::uint32_t> out;
        for (int i = 0; i < 3; ++i) out.push_back(g.NextUInt());
        return out;
    }();
    {
        EngineContext inner;
        EXPECT_EQ(EngineContext::Current(), &inner);
        DirtyEveryModule();
        EXPECT_EQ(Prefs::Get().GetInt("Level"), 7);
    }
    EXPECT_EQ(EngineContext::Current(), &outer);
    EXPECT_EQ(Prefs::Get().GetInt("outer"), 1);
    EXPECT_FALSE(Prefs::Get().HasKey("Level"));
    // Had the inner InitState(42) reached the outer generator, these three draws would not follow
    // from seed 5.
    EXPECT_EQ(ContextDraws(3), outerDraws) << "the inner context's draws did not move the outer generator";
    {
        // This one is nested in an outer context that has a seed and a setting of its own, so the
        // check also shows that nothing is inherited from outside.
        EngineContext next;
        ExpectFreshModules();
    }
}

TEST(EngineContext, TwoRunsOneAfterTheOtherShareNothing) {
    {
        EngineContext first;
        DirtyEveryModule();
    }
    EngineContext second;
    ExpectFreshModules();
}

TEST(EngineContext, ContextsEndingOutOfOrderLeaveTheNewestAliveCurrent) {
    auto a = std::make_unique<EngineContext>();
    auto b = std::make_unique<EngineContext>();
    auto c = std::make_unique<EngineContext>();
    // Ending the middle context must take it out of the chain. If c simply went back to the
    // context that was current when it was made, ending c would make the dead b current.
    b.reset();
    EXPECT_EQ(EngineContext::Current(), c.get());
    c.reset();
    EXPECT_EQ(EngineContext::Current(), a.get()) << "not the ended b";
}

TEST(EngineContext, WithoutAContextTheCallsWorkOnTheFallback) {
    // This has to be an ASSERT: with a context left over, the calls below would work on that one
    // and say nothing about the fallback.
    ASSERT_EQ(EngineContext::Current(), nullptr) << "no test leaves a context behind";
    EXPECT_TRUE(EngineContext::Get().isFallback());
    SettingsStore& store = Prefs::Get();
    EXPECT_TRUE(store.path().empty());
    // The fallback keeps one store between calls, so a reference taken from it stays good, also
    // while a context hides it for a time.
    EXPECT_EQ(&Prefs::Get(), &store);
    (void)Random::Value();
    (void)Clock::Now();
    EXPECT_EQ(RemoteConfigPlugin::GetValue("nothing"), "");
    {
        EngineContext context;
        EXPECT_NE(&Prefs::Get(), &store);
    }
    EXPECT_EQ(&Prefs::Get(), &store);
}

// The modules write here from their destructors. The list is static so that it outlives the
// context and can be read afterwards, which also means that a test has to clear it first.
struct EndOrder {
    static inline std::vector<std::string> ended;
};
struct FirstModule {
    ~FirstModule() { EndOrder::ended.push_back("first"); }
};
struct SecondModule {
    int value = 2;
    ~SecondModule() {
        // A module may still reach the ones made before it while it ends.
        EndOrder::ended.push_back(EngineContext::Get().FindModule<FirstModule>() ? "second, first alive" : "second alone");
    }
};
struct LateModule {
    ~LateModule() { EndOrder::ended.push_back("late"); }
};
// Asks for a module that does not exist yet while the context is already ending. The context must
// accept it and still end it, so the teardown cannot walk a list fixed at its start.
struct ThirdModule {
    ~ThirdModule() {
        EngineContext::Get().Module<LateModule>();
        EndOrder::ended.push_back("third");
    }
};

TEST(EngineContext, ModulesEndNewestFirstAndOnlyOnce) {
    EndOrder::ended.clear();
    {
        EngineContext context;
        // FindModule looks without creating, while Module creates on first use.
        EXPECT_EQ(context.FindModule<SecondModule>(), nullptr);
        context.Module<FirstModule>();
        EXPECT_EQ(context.Module<SecondModule>().value, 2);
        EXPECT_EQ(&context.Module<SecondModule>(), context.FindModule<SecondModule>()) << "one per context";
        context.Module<ThirdModule>();
    }
    // Made in the order first, second, third. Ending the third makes the late one, which is then
    // the newest and goes next, before the second and the first. Each name appears once, so a
    // module made during the teardown does not cause a repeat.
    EXPECT_EQ(EndOrder::ended, (std::vector<std::string>{"third", "late", "second, first alive", "first"}));
}

TEST(EngineContext, AnAdoptedStoreIsTheContextsAndIsSavedWhenTheContextEnds) {
    // The process id keeps test processes that run side by side out of each other's folder. The
    // folder is also emptied first, in case an earlier process with the same id left files there.
    const auto dir = std::filesystem::temp_directory_path() / ("zumbra_context_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        EngineContext context;
        // Ownership moves to the context here, and the reference stays usable until the context
        // ends.
        SettingsStore& store = Prefs::Adopt(std::make_unique<SettingsStore>(dir / "settings.db"));
        EXPECT_EQ(&Prefs::Get(), &store);
        Prefs::Get().SetString("BuildVersion", "0.15");
        SettingsStore scenario;
        Prefs::Set(&scenario);  // a store someone else owns wins while it is set
        EXPECT_EQ(&Prefs::Get(), &scenario);
        // Set keeps a plain pointer. The scenario store is declared after the context and so is
        // destroyed before it; without this reset the context would end while still pointing at a
        // dead store.
        Prefs::Set(nullptr);
        EXPECT_EQ(&Prefs::Get(), &store);
    }
    // A second store reads the file back. Nothing above saves explicitly, so the value can only
    // have been written as the context ended.
    EXPECT_EQ(SettingsStore(dir / "settings.db").GetString("BuildVersion"), "0.15");
    std::filesystem::remove_all(dir);
}

TEST(EngineContext, TheDataFolderOverrideIsTheRunsOwn) {
    const auto dir = std::filesystem::temp_directory_path() / ("zumbra_context_data_" + std::to_string(::getpid()));
    // Taken before the context exists, so it is the fallback's answer that must return afterwards.
    const auto outside = Paths::DataDir();
    {
        EngineContext context;
        Paths::SetDataDir(dir);
        EXPECT_EQ(Paths::DataDir(), dir);
    }
    EXPECT_EQ(Paths::DataDir(), outside);
    // Asking for the data folder creates it, so there is something to remove even though nothing
    // was written.
    std::filesystem::remove_all(dir);
}

TEST(EngineContext, AnEngineAndItsPopupEndBeforeTheirContext) {
    // Declared before the engine, so it is destroyed after it even if a failed ASSERT leaves the
    // test early.
    EngineContext context;
    auto engine = std::make_unique<Engine>();
    // This player gives no answer, so the popup is still open, with the app paused, when the
    // engine ends.
    PrivacyPopupPlugin::SetPlayer(PopupPlayer::Never());
    PrivacyPopupPlugin::ConfigureTosAndPrivacyPolicyPopup(true);
    PrivacyPopupPlugin::ShowTosAndPrivacyPolicyPopup({});
    engine->Frame(1.0f / 60.0f);
    EXPECT_EQ(engine->timeScale(), 0.0f) << "the popup pauses the app";
    ASSERT_NE(PrivacyPopupPlugin::window(), nullptr);
    // The engine goes while the popup is showing. The plugin lives in the context and stays, so it
    // has to let go of its window and of the engine it paused.
    engine.reset();
    EXPECT_EQ(PrivacyPopupPlugin::window(), nullptr);
    PrivacyPopupPlugin::Accept();  // nothing left to unpause; must not reach the ended engine
    EXPECT_FALSE(PrivacyPopupPlugin::IsShowing());
}

}  // namespace
}  // namespace zumbra
