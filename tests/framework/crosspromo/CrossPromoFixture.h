#pragma once
// A run for the cross-promotion tests: an engine context of its own, a headless engine with the
// plug-ins' message path and the main-thread dispatch, the local publisher server on a free
// loopback port, a data folder for the asset cache, captured log lines, and a consent service
// whose answers the test sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PublisherServer.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Paths.h"
#include "engine/device/AppStore.h"
#include "engine/device/SystemBrowser.h"
#include "engine/native/NativeBridge.h"
#include "engine/net/HttpClient.h"
#include "framework/assets/AssetsModule.h"
#include "framework/assets/FileDownloadRequest.h"
#include "framework/core/ApplicationPaths.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ServiceRegistry.h"
#include "framework/core/ThreadUtility.h"
#include "framework/crosspromo/CrossPromoModule.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/ICrossPromoConsent.h"
#include "framework/support/LogCapture.h"
#include "support/NetTesting.h"

namespace vornix::testing {

using Json = nlohmann::ordered_json;

// The consent service's answers for the connector, set by the test.
class ScriptedConsent : public ICrossPromoConsent {
public:
    static constexpr const char* kTypeName = "test.ScriptedConsent";
    static inline Status advertisingIdentifier = Status::Unknown;
    static inline Status analytics = Status::Granted;

    Status GetConsentStatus(Type type) override {
        return type == Type::Analytics ? analytics : advertisingIdentifier;
    }
    void Initialize(Done done) override { done(true); }
    // What the consent service announces when the player answers.
    void Change(Type type, Status status) {
        (type == Type::Analytics ? analytics : advertisingIdentifier) = status;
        ConsentStatusChanged.Raise(int(type), status);
    }
    static ServiceDeclaration Declaration() {
        ServiceDeclaration d;
        d.typeName = kTypeName;
        d.identifyingTypeName = std::string(kIdentifyingTypeName);
        d.createAutomatically = true;
        d.factory = [] { return std::make_shared<ScriptedConsent>(); };
        return d;
    }
};

// One element of a queue answer.
inline Json QueueElement(const std::string& appId, const Json& assets, const std::string& impressionUrl = "",
                         const std::string& clickUrl = "") {
    return Json{{"appId", appId},       {"appName", "Name of " + appId},
                {"clickUrl", clickUrl}, {"impressionUrl", impressionUrl},
                {"mediaType", "image"}, {"assets", assets}};
}

// A PNG of w × h pixels in one colour.
std::string SolidPng(int w, int h, unsigned char r, unsigned char g, unsigned char b);

class CrossPromoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedConsent::advertisingIdentifier = ICrossPromoConsent::Status::Granted;
        ScriptedConsent::analytics = ICrossPromoConsent::Status::Granted;
        zumbra::Paths::SetDataDir(data_.path());
        ApplicationPaths::CacheRuntimeValues();
        ThreadUtility::SetMainThreadId();
        ThreadUtility::InvokeAwaitingCallbacks();
        engine = std::make_unique<zumbra::Engine>();
        zumbra::NativeBridge::Attach(*engine);
        engine->AddFrameHook([] { ThreadUtility::InvokeAwaitingCallbacks(); });
        FileDownloadRequest::SetHttpClient(std::make_shared<zumbra::HttpClient>());
        wouldThrowToken_ = Exceptions::SubscribeWouldThrow([this](const std::exception& e) {
            std::lock_guard lock(mutex_);
            wouldThrow_.push_back(e.what());
        });
        ASSERT_TRUE(server.Start());
        server.AddRoute("POST", "/api/(queue|event)",
                        [this](const zumbra::publisher::ServerRequest& request,
                               zumbra::publisher::ServerReply& reply) { Record(request, reply); });
    }

    void TearDown() override {
        Core::Deinitialize();
        Exceptions::UnsubscribeWouldThrow(wouldThrowToken_);
        FileDownloadRequest::SetHttpClient(nullptr);
        server.Stop();
        engine.reset();
        zumbra::Paths::SetDataDir({});
        ApplicationPaths::CacheRuntimeValues();
    }

    // The shipped shape of the configuration, pointed at the local server.
    Json Config(const Json& quentaOverrides = Json::object()) const {
        Json quenta = {{"serviceUrl", server.BaseUrl() + "/"},
                       {"bannerHtmlContainer", Url("/assets/banner.html")},
                       {"queryForBanners", true},
                       {"queryForEmbeddedSquare", true},
                       {"queryForInterstitials", true},
                       {"queryForRewarded", true}};
        for (auto& [k, v] : quentaOverrides.items()) quenta[k] = v;
        return Json{
            {"servicesFacade", {{"servicesConfig", {{"assetsServiceType", "vornix.AssetsService"}}}}},
            {"CrossPromo",
             {{"waterfallsSource", "vornix.QuentaWaterfallSource"}, {"maximumConcurrentDownloads", 3}}},
            {"CrossPromo.Quenta", quenta},
            {"CoreAssets", {{"timeout", 10000}}}};
    }

    // Starts the core with the assets, cross-promotion and (unless told otherwise) consent services.
    std::shared_ptr<CrossPromoService> StartCore(const Json& config, bool withConsent = true) {
        Core::Config().SetTrees(config, config);
        RegisterAssetsServices();
        RegisterCrossPromoServices();
        if (withConsent)
            ServiceRegistry::Register(ScriptedConsent::Declaration());
        else
            ServiceRegistry::Unregister(ScriptedConsent::kTypeName);
        Core::Initialize();
        return Core::GetService<CrossPromoService>();
    }
    std::shared_ptr<ScriptedConsent> Consent() const { return Core::GetService<ScriptedConsent>(); }

    // A file the server serves under /assets/.
    void Serve(const std::string& relative, const std::string& content) {
        zumbra::testing::WriteFile(root_.path() / "assets" / relative, content);
    }
    void ServeQueue(const Json& answer) {
        zumbra::testing::WriteFile(root_.path() / "api" / "queue.json", answer.dump());
    }
    std::string Url(const std::string& path) const { return server.BaseUrl() + path; }

    // Frames of dt real seconds each (with a short real sleep so transfers can land) until done()
    // holds; false when it did not within maxFrames frames. A loaded machine answers slowly, so the
    // frames go on for a few seconds of wall time however few were asked for.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000, float dt = 0.05f) {
        const auto wallLimit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; !done(); ++i) {
            if (i >= maxFrames && std::chrono::steady_clock::now() > wallLimit) return false;
            Frame(dt);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    // The same frames for waits in which nothing is to happen.
    void RunFrames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) {
            Frame(dt);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    void Frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    void Frame(float dt = 0.05f) {
        engine->Frame(dt);
        const auto queries = std::size_t(server.CountRequests("POST", "/api/queue"));
        while (queueArrivals_.size() < queries) queueArrivals_.push_back(engine->unscaledTime());
    }

    // Runs the awaitable as a routine, frame by frame, and hands back its result.
    template <class T>
    T Await(zumbra::Task<T> task, int maxFrames = 2000) {
        auto result = std::make_shared<std::optional<T>>();
        auto wrapper = [](zumbra::Task<T> t, std::shared_ptr<std::optional<T>> r) -> zumbra::Task<void> {
            r->emplace(co_await t);
        };
        engine->scheduler().Start(wrapper(std::move(task), result));
        RunUntil([&] { return result->has_value(); }, maxFrames);
        if (!*result) throw std::runtime_error("the awaitable did not finish");
        return std::move(**result);
    }
    void Await(zumbra::Task<void> task, int maxFrames = 2000) {
        auto done = std::make_shared<bool>(false);
        auto wrapper = [](zumbra::Task<void> t, std::shared_ptr<bool> d) -> zumbra::Task<void> {
            co_await t;
            *d = true;
        };
        engine->scheduler().Start(wrapper(std::move(task), done));
        RunUntil([&] { return *done; }, maxFrames);
        if (!*done) throw std::runtime_error("the awaitable did not finish");
    }

    struct Post {
        std::string path;
        Json body;
    };
    std::vector<Post> Posts(const std::string& path) const {
        std::lock_guard lock(mutex_);
        std::vector<Post> out;
        for (const auto& p : posts_)
            if (p.path == path) out.push_back(p);
        return out;
    }
    // Misuse errors that Exceptions::Throw reported instead of raising, containing part.
    int WouldThrow(const std::string& part) const {
        std::lock_guard lock(mutex_);
        return int(std::count_if(wouldThrow_.begin(), wouldThrow_.end(),
                                 [&](const std::string& m) { return m.find(part) != std::string::npos; }));
    }

    // Real time of the engine at the first frame after each queue request arrived.
    const std::vector<double>& QueueArrivals() const { return queueArrivals_; }
    void queueArrivalsReset() { queueArrivals_.clear(); }
    void clearPosts() {
        std::lock_guard lock(mutex_);
        posts_.clear();
    }
    int QueueRequests() const { return server.CountRequests("POST", "/api/queue"); }

    zumbra::EngineContext context;  // first in, last out: every module of this test lives in it
    zumbra::testing::TempDir data_{"crosspromo-data"};
    zumbra::testing::TempDir root_{"crosspromo-server"};
    zumbra::publisher::PublisherServer server{{.root = root_.path()}};
    std::unique_ptr<zumbra::Engine> engine;
    LogCapture log;

private:
    // The api endpoints as the server serves them, and what was posted to them.
    void Record(const zumbra::publisher::ServerRequest& request, zumbra::publisher::ServerReply& reply) {
        {
            std::lock_guard lock(mutex_);
            posts_.push_back({request.path, Json::parse(request.body, nullptr, false)});
        }
        const auto file = root_.path() / ("api/" + request.captures.at(0) + ".json");
        reply.contentType = "application/json";
        if (std::filesystem::exists(file))
            reply.body = zumbra::testing::ReadFile(file);
        else if (request.captures.at(0) == "event")
            reply.body = "{}";
        else
            reply.status = 404;
    }

    mutable std::mutex mutex_;
    std::vector<Post> posts_;
    std::vector<double> queueArrivals_;
    std::vector<std::string> wouldThrow_;
    int wouldThrowToken_ = 0;
};

}  // namespace vornix::testing
