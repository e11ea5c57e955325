/*
 * Listens to the recorded native calls and writes each as one JSON line to an append-only file.
 * The constructor opens the file and subscribes only if that worked; the destructor ends the
 * subscription before the stream goes away. The first error is kept and makes ok() false.
 */
#include "sdk/startup/ConsentAudit.h"

#include <fmt/core.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Clock.h"
#include "engine/native/StandInCalls.h"

namespace zumbra::sdk {

struct ConsentAudit::Impl {
    std::ofstream out;
};

ConsentAudit::ConsentAudit(std::filesystem::path file) : impl_(std::make_unique<Impl>()), file_(std::move(file)) {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    impl_->out.open(file_, std::ios::binary | std::ios::app);
    if (!impl_->out) {
        error_ = fmt::format("cannot write the consent audit {}", file_.string());
        return;
    }
    // The token stays 0 when the file could not be opened, which tells the destructor that there
    // is nothing to unsubscribe. The handler captures this, so the subscription must not outlive
    // the object.
    token_ = StandInCalls::onRecorded().Subscribe([this](const StandInCall& call) {
        nlohmann::json line{
            {"sequence", call.sequence},
            {"realTime", call.realTime},
            {"utcTicks", Clock::UtcNowTicks()},
            {"standIn", call.standIn},
            {"method", call.method},
            {"detail", call.detail},
            {"carriesData", call.carriesData},
            {"consent",
             {{"answered", call.consent.answered}, {"analytics", call.consent.analytics}, {"ads", call.consent.ads}}},
            {"violation", call.carriesData && !call.consent.answered},
        };
        // Details are the program's own texts, but keep the file valid JSON whatever they hold.
        impl_->out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Flushed per line, so that a write error shows up in the check below and the line is
        // counted only if the stream still reports success.
        impl_->out.flush();
        if (!impl_->out) {
            // The stream stays in its failed state, so later calls end here too; the first message
            // is kept and the count stops.
            if (error_.empty()) error_ = fmt::format("cannot write the consent audit {}", file_.string());
            return;
        }
        ++lines_;
    });
}

ConsentAudit::~ConsentAudit() {
    if (token_) StandInCalls::onRecorded().Unsubscribe(token_);
}

}  // namespace zumbra::sdk
