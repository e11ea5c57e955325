/*
 * Gives a gtest case its own surroundings for asset downloads: SetUp points the data directory at
 * a temporary folder, installs a new HTTP client and starts a server over a second temporary
 * folder, and TearDown takes these down again. Tests put content on the server with Serve, address
 * it with Url, and wait with PumpUntil, because queued callbacks run only when the main thread
 * invokes them. The data directory, HTTP client and configuration are set through static calls, so
 * a derived fixture has to call both base methods.
 */
#pragma once
// A data folder of its own, the local publisher server, and a fresh HTTP client for the downloads.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "PublisherServer.h"
#include "engine/core/Paths.h"
#include "engine/net/HttpClient.h"
#include "framework/assets/Cache.h"
#include "framework/assets/FileDownloadRequest.h"
#include "framework/core/ApplicationPaths.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/ThreadUtility.h"
#include "support/NetTesting.h"

namespace vornix::testing {

class AssetsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        zumbra::Paths::SetDataDir(data_.path());
        // Has to follow SetDataDir, since the runtime paths are cached from it; TearDown repeats
        // the pair in the same order.
        ApplicationPaths::CacheRuntimeValues();
        ThreadUtility::SetMainThreadId();
        ThreadUtility::InvokeAwaitingCallbacks();
        FileDownloadRequest::SetHttpClient(std::make_shared<zumbra::HttpClient>());
        ASSERT_TRUE(server_.Start());
        SetConfig(nlohmann::ordered_json::object());
    }
    void TearDown() override {
        FileDownloadRequest::SetHttpClient(nullptr);  // closes its connections before the server stops
        server_.Stop();
        // Drains what the closed client and server left queued, so that no callback of this test
        // runs during the next one.
        ThreadUtility::InvokeAwaitingCallbacks();
        SetConfig(nlohmann::ordered_json::object());
        zumbra::Paths::SetDataDir({});
        ApplicationPaths::CacheRuntimeValues();
    }

    static void SetConfig(const nlohmann::ordered_json& config) { Core::Config().SetTrees(config, config); }

    std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }
    static Cache TheCache() { return Cache(ApplicationPaths::PersistentDataPath()); }
    std::filesystem::path Persistent(const std::string& relative = {}) const {
        return ApplicationPaths::PersistentDataPath() / relative;
    }
    void Serve(const std::string& relative, const std::string& content) {
        zumbra::testing::WriteFile(serverRoot_.path() / "assets" / relative, content);
    }
    // Runs main-thread callbacks until done() holds (at most a few seconds).
    static bool PumpUntil(const std::function<bool()>& done) {
        return zumbra::testing::PumpUntil(done, [] { ThreadUtility::InvokeAwaitingCallbacks(); });
    }
    // Every file under the data folder, relative to it.
    std::vector<std::string> FilesUnderData() const {
        std::vector<std::string> files;
        for (auto& entry : std::filesystem::recursive_directory_iterator(data_.path())) {
            if (!entry.is_directory()) files.push_back(std::filesystem::relative(entry.path(), data_.path()).string());
        }
        // Directory iteration has no specified order, so sorting makes whole-list comparisons
        // stable.
        std::sort(files.begin(), files.end());
        return files;
    }

    zumbra::testing::TempDir data_{"assets-data"};
    zumbra::testing::TempDir serverRoot_{"assets-server"};
    // Reads serverRoot_ in its initializer, so it must stay declared after it.
    zumbra::publisher::PublisherServer server_{{.root = serverRoot_.path()}};
};

}  // namespace vornix::testing
