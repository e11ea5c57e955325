#include "engine/native/NativeBridge.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/native/AdvertisingIdentifierQuery.h"
#include "engine/native/NativePlugins.h"

namespace zumbra {
namespace {

struct Received {
    std::string object, method, argument;
    bool operator==(const Received&) const = default;
};

class Receiver : public Behaviour {
public:
    std::vector<Received>* log = nullptr;
    bool destroySelf = false;
    void OnNativeMessage(std::string_view method, std::string_view argument) override {
        log->push_back({object().name(), std::string(method), std::string(argument)});
        if (destroySelf) scene().Destroy(&object());
    }
};

class NativeBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { NativeBridge::Attach(engine); }
    Receiver* AddReceiver(Scene& scene, const std::string& name) {
        auto* r = scene.CreateObject(name)->AddBehaviour<Receiver>();
        r->log = &received;
        return r;
    }
    EngineContext context;  // a fresh queue and device for each test
    Engine engine;
    std::vector<Received> received;
};

TEST_F(NativeBridgeTest, MessagesArriveByObjectNameAtTheNextFrameInOrder) {
    AddReceiver(engine.scene(), "core_CrossPromo_banners");
    AddReceiver(engine.persistentScene(), "core_default_pp_tos_view");
    NativeBridge::SendMessage("core_default_pp_tos_view", "NativePopupClosed", "accepted");
    NativeBridge::SendMessage("core_CrossPromo_banners", "OnEvent", "{\"event\":\"shown\"}");
    EXPECT_TRUE(received.empty()) << "never inside the plug-in's call";
    engine.Frame(0.016f);
    EXPECT_EQ(received,
              (std::vector<Received>{{"core_default_pp_tos_view", "NativePopupClosed", "accepted"},
                                     {"core_CrossPromo_banners", "OnEvent", "{\"event\":\"shown\"}"}}));
    engine.Frame(0.016f);
    EXPECT_EQ(received.size(), 2u) << "each message once";
}

TEST_F(NativeBridgeTest, MessagesFromOtherThreadsArriveOnTheMainThread) {
    auto* r = AddReceiver(engine.scene(), "receiver");
    std::thread::id seenOn;
    r->log = &received;
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) NativeBridge::SendMessage("receiver", "Count", std::to_string(t));
        });
    }
    for (auto& t : threads) t.join();
    NativeBridge::Post([&] { seenOn = std::this_thread::get_id(); });
    engine.Frame(0.016f);
    EXPECT_EQ(received.size(), std::size_t(kThreads * kEach));
    EXPECT_EQ(seenOn, std::this_thread::get_id());
}

TEST_F(NativeBridgeTest, UnknownObjectsAndFailingReceiversDoNotStopTheOthers) {
    AddReceiver(engine.scene(), "first")->destroySelf = true;
    AddReceiver(engine.scene(), "last");
    NativeBridge::SendMessage("nobody", "Hello", "");
    NativeBridge::Post([] { throw std::runtime_error("plug-in callback broke"); });
    NativeBridge::SendMessage("first", "A", "1");
    NativeBridge::SendMessage("first", "B", "2");  // its object is gone by then
    NativeBridge::SendMessage("last", "C", "3");
    engine.Frame(0.016f);
    EXPECT_EQ(received, (std::vector<Received>{{"first", "A", "1"}, {"last", "C", "3"}}));
}

TEST_F(NativeBridgeTest, WhatADeliveryQueuesWaitsForTheNextFrame) {
    auto* r = AddReceiver(engine.scene(), "echo");
    (void)r;
    NativeBridge::Post([] { NativeBridge::SendMessage("echo", "Again", ""); });
    engine.Frame(0.016f);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(NativeBridge::pending(), 1u);
    engine.Frame(0.016f);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(NativeBridgeTest, AttachingTwiceDeliversOnce) {
    NativeBridge::Attach(engine);
    AddReceiver(engine.scene(), "once");
    NativeBridge::SendMessage("once", "M", "");
    engine.Frame(0.016f);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(NativeBridge::IsAttached(engine));
}

TEST_F(NativeBridgeTest, StaticCallsGoToTheRegisteredClass) {
    std::vector<std::string> calls;
    NativePlugins::RegisterStatic("com.example.Plugin", "Hello", [&](const NativeArguments& args) {
        calls.push_back(std::get<std::string>(args.at(0)));
    });
    EXPECT_TRUE(NativePlugins::CallStatic("com.example.Plugin", "Hello", {std::string("world")}));
    EXPECT_FALSE(NativePlugins::CallStatic("com.example.Plugin", "Missing"));
    EXPECT_FALSE(NativePlugins::CallStatic("com.example.Other", "Hello"));
    EXPECT_FALSE(NativePlugins::CallStatic("com.example.Plugin", "Hello", {true}))
        << "a failing call is caught";
    EXPECT_EQ(calls, std::vector<std::string>{"world"});
    NativePlugins::UnregisterClass("com.example.Plugin");
    EXPECT_FALSE(NativePlugins::HasStatic("com.example.Plugin", "Hello"));
    EXPECT_TRUE(
        NativePlugins::HasStatic("com.tarnwick.privacy.PrivacyPopup", "ShowTosAndPrivacyPolicyPopup"));
}

TEST_F(NativeBridgeTest, TheAdvertisingIdentifierQueryAnswersByTheDeviceSetting) {
    struct Answer {
        std::string id;
        bool enabled;
    };
    std::vector<Answer> answers;
    auto ask = [&] {
        return AdvertisingIdentifierQuery::RequestAdvertisingIdentifierAsync(
            [&](const std::string& id, bool enabled, const std::string& error) {
                EXPECT_EQ(error, "");
                answers.push_back({id, enabled});
            });
    };
    EXPECT_FALSE(ask()) << "the desktop has no advertising identifier";
    AdvertisingIdentifierQuery::SetDeviceSetting(AdTracking::Limited);
    EXPECT_TRUE(ask());
    AdvertisingIdentifierQuery::SetDeviceSetting(AdTracking::Enabled);
    AdvertisingIdentifierQuery::SetAdvertisingId("device-id");
    EXPECT_TRUE(ask());
    EXPECT_TRUE(answers.empty()) << "answers come later";
    engine.Frame(0.016f);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].id, "00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(answers[0].enabled);
    EXPECT_EQ(answers[1].id, "device-id");
    EXPECT_TRUE(answers[1].enabled);
    EXPECT_EQ(AdvertisingIdentifierQuery::requests(), 3);
    EXPECT_EQ(AdvertisingIdentifierQuery::Parse("limited"), AdTracking::Limited);
    EXPECT_EQ(AdvertisingIdentifierQuery::Parse("Limited"), std::nullopt);
}

}  // namespace
}  // namespace zumbra
