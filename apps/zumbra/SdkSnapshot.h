#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace CLI {
class App;
}  // namespace CLI

namespace zumbra::app {

struct SessionOptions;

// The sim's services options: --ads KEY=VALUE,... (the ad engine), --attribution delay=S|never|fail
// and --audit FILE (the consent audit of the run).
void AddSdkOptions(CLI::App& command, SessionOptions& options);

// The snapshot's "sdk": whether ads started, the provider, the remote values' fetch and source,
// review mode, loaded ads, closing events, the calls each stand-in received and the consent
// violations among them (calls carrying data before the privacy popup was answered).
void AddSdkSnapshot(nlohmann::json& snapshot);

// The debug overlay's lines of the SDK: its start, provider, remote values, the last events.
std::string SdkOverlayLines();

}  // namespace zumbra::app
