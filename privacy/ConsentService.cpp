/*
 * Initialize creates the status controller, builds a list of views sorted by priority and starts a
 * routine that asks for statuses still Unknown. A request notes the statuses first, shows its
 * views one after another and passes the answers to ApplyConsentStatusChange, which stores and
 * announces those that differ and starts a save. Requests suspend while a view is open, so they
 * work on their own copies of the view entries, which Deinitialize may clear meanwhile.
 */
#include "privacy/ConsentService.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Log.h"
#include "privacy/ConsentConfigNode.h"
#include "privacy/ConsentStatusController.h"
#include "privacy/IConsentView.h"

namespace vornix {

namespace {

constexpr const char* kService = "ConsentService";
constexpr const char* kConfigNode = "ConsentConfigNode";

// Clears the bits of remove: 7 without 5 leaves 2. Bits that are not in types have no effect.
ConsentType Without(ConsentType types, ConsentType remove) {
    return ConsentType(int(types) & ~int(remove));
}

// Takes the pointer by value so that the coroutine keeps the controller alive until the save ends,
// even if the service is gone. The result is dropped.
zumbra::Task<void> Save(std::shared_ptr<ConsentStatusController> controller) {
    (void)co_await controller->SaveConsentStatuses();
}

}  // namespace

ServiceDeclaration ConsentService::Declaration() {
    ServiceDeclaration d;
    d.typeName = std::string(kTypeName);
    d.identifyingTypeName = std::string(kIdentifyingTypeName);
    d.createAutomatically = true;
    d.factory = [] { return std::make_shared<ConsentService>(); };
    return d;
}

ConsentService::ConsentService() : consentTypeValues_(kSingleConsentTypes) {}

// The handler captures this, and a running save may keep the controller alive longer than the
// service, so the subscription has to end here.
ConsentService::~ConsentService() {
    if (consentStatusController_) consentStatusController_->ConsentStatusChanged.Unsubscribe(forwardToken_);
}

// A mask with several types takes the index of the first priority entry it touches. A mask that
// touches none gets the list's size and so sorts last.
std::size_t ConsentService::PriorityIndex(ConsentType types) {
    for (std::size_t i = 0; i < ConsentPriority.size(); ++i) {
        if (Intersects(types, ConsentPriority[i])) return i;
    }
    return ConsentPriority.size();
}

// Looks up the factory without creating the view. The types start as None; Initialize adds them
// for views in the list.
std::optional<ConsentService::ConsentViewInfo> ConsentService::MakeViewInfo(const std::string& typeName) {
    auto factory = ConsentClassRegistry::FindView(typeName);
    if (!factory) {
        Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", kService, typeName,
                         kConfigNode);
        return std::nullopt;
    }
    return ConsentViewInfo{typeName, std::move(*factory), ConsentType::None};
}

// Returns an index rather than a pointer, because a later push_back may move the entries.
std::optional<std::size_t> ConsentService::FindOrAddViewInfo(const std::string& typeName) {
    for (std::size_t i = 0; i < consentViewsInfo_.size(); ++i) {
        if (consentViewsInfo_[i].consentViewTypeName == typeName) return i;
    }
    auto info = MakeViewInfo(typeName);
    if (!info) return std::nullopt;
    consentViewsInfo_.push_back(std::move(*info));
    return consentViewsInfo_.size() - 1;
}

// The pointer leads into the service and is valid until Initialize or Deinitialize resets the
// view; null means there is none.
const ConsentService::ConsentViewInfo* ConsentService::consentConfigurationView() const {
    return consentConfigurationView_ ? &*consentConfigurationView_ : nullptr;
}

void ConsentService::Initialize(Done done) {
    // A missing node is logged, yet done still receives true. After a first Initialize that ends
    // here there is no controller, so statuses read as Unknown and SetConsentStatus does nothing.
    if (!Core::Config().tree().ContainsPropertyTreeKey(ConsentConfigNode::kKey)) {
        Log::ErrorFormat("'{0}' is not set up. This is required for {1} to work.", kConfigNode, kService);
        done(true);
        return;
    }
    configNode_ = Core::Config().GetDeserializedPropertyTree<ConsentConfigNode>(ConsentConfigNode::kKey);

    consentStatusController_ =
        std::make_shared<ConsentStatusController>(configNode_->consentStatusDataTypeName);
    // Passes the controller's changes on as the service's own event. The token is needed to remove
    // this handler again.
    forwardToken_ = consentStatusController_->ConsentStatusChanged.Subscribe(
        [this](ConsentType type, ConsentStatus status) { ConsentStatusChanged.Raise(type, status); });

    consentViewsInfo_.clear();
    supportedConsentTypes_ = ConsentType::None;
    if (configNode_->consentTypeViewConfigurations) {
        for (const auto& configuration : *configNode_->consentTypeViewConfigurations) {
            // Types configured without a view name do not become supported, so asking for them
            // fails.
            if (configuration.consentViewTypeName.empty()) continue;
            auto index = FindOrAddViewInfo(configuration.consentViewTypeName);
            if (!index) continue;
            // Configurations that name the same view share one entry: types 1 and 4 for one view
            // become 5, and the view is shown once for both.
            consentViewsInfo_[*index].consentType |= configuration.consentType;
            supportedConsentTypes_ |= configuration.consentType;
        }
    }
    // Has to follow the merging above, because the priority comes from the combined types. The
    // sort is stable, so views of equal priority keep their configured order.
    std::stable_sort(consentViewsInfo_.begin(), consentViewsInfo_.end(),
                     [](const ConsentViewInfo& a, const ConsentViewInfo& b) {
                         return PriorityIndex(a.consentType) < PriorityIndex(b.consentType);
                     });
    consentConfigurationView_.reset();
    if (const std::string& name = configNode_->consentManagementViewTypeName; !name.empty()) {
        auto same =
            std::find_if(consentViewsInfo_.begin(), consentViewsInfo_.end(),
                         [&](const ConsentViewInfo& info) { return info.consentViewTypeName == name; });
        // A view already in the list is copied with its types. Otherwise it gets an entry of its
        // own outside the list, so AskForConsentAsync does not show it. An unknown name leaves no
        // management view.
        consentConfigurationView_ =
            same != consentViewsInfo_.end() ? std::optional(*same) : MakeViewInfo(name);
    }

    // Comes after the controller and the view list are set up, since the routine reads both. done
    // does not wait for the user's answers.
    StartRoutine(AskForConsentAutomatically());
    done(true);
}

// Drops the views and stops forwarding, but keeps the controller, so GetConsentStatus still
// answers and an open request can store its result.
void ConsentService::Deinitialize() {
    consentViewsInfo_.clear();
    supportedConsentTypes_ = ConsentType::None;
    consentConfigurationView_.reset();
    if (consentStatusController_) consentStatusController_->ConsentStatusChanged.Unsubscribe(forwardToken_);
    forwardToken_ = 0;
}

// Needs a current scheduler; without one the error is logged and the task is dropped.
void ConsentService::StartRoutine(zumbra::Task<void> task) {
    auto* scheduler = zumbra::Scheduler::Current();
    if (!scheduler) {
        Log::Error("[Consent] No engine is running, so consent cannot be asked for or saved.");
        return;
    }
    scheduler->Start(std::move(task));
}

ConsentStatus ConsentService::GetConsentStatus(ConsentType type) {
    // A mask may cover types with different statuses, so there is no single answer and the result
    // is Unknown.
    if (!IsSingleConsentType(type)) {
        Log::WarningFormat(
            "{0} {1} invalid '{2}'. {1} method does not support '{2}' parameter in form of bitmask.",
            kService, "GetConsentStatus", type);
        return ConsentStatus::Unknown;
    }
    return consentStatusController_ ? consentStatusController_->GetConsentStatus(type)
                                    : ConsentStatus::Unknown;
}

// Splits the mask and sets each single type in it. Unlike ApplyConsentStatusChange, it starts no
// save itself.
void ConsentService::SetConsentStatus(ConsentType types, ConsentStatus status) {
    if (!consentStatusController_) return;
    for (ConsentType type : consentTypeValues_) {
        if (Contains(types, type)) consentStatusController_->SetConsentStatus(type, status);
    }
}

// Holds one entry per single type, Unknown without a controller. ApplyConsentStatusChange relies
// on masks having no entry here.
ConsentService::Snapshot ConsentService::TakeSnapshot() const {
    Snapshot snapshot;
    for (ConsentType type : consentTypeValues_) {
        snapshot[type] = consentStatusController_ ? consentStatusController_->GetConsentStatus(type)
                                                  : ConsentStatus::Unknown;
    }
    return snapshot;
}

// Lists the states in priority order, whatever the order of the bits; types outside the priority
// list are left out.
std::vector<ConsentState> ConsentService::CurrentStates(ConsentType types) const {
    std::vector<ConsentState> states;
    for (ConsentType type : ConsentPriority) {
        if (!Contains(types, type)) continue;
        states.push_back({type, consentStatusController_ ? consentStatusController_->GetConsentStatus(type)
                                                         : ConsentStatus::Unknown});
    }
    return states;
}

zumbra::Task<void> ConsentService::AskForConsentAutomatically() {
    auto self = weak_from_this().lock();  // alive until the request ends
    Log::InfoFormat("{0} {1}", kService, "AskForConsentAutomatically");
    ConsentType automatic = ConsentType::None;
    if (configNode_ && configNode_->consentTypeViewConfigurations) {
        for (const auto& configuration : *configNode_->consentTypeViewConfigurations) {
            if (configuration.askForConsentAutomatically && !configuration.consentViewTypeName.empty())
                automatic |= configuration.consentType;
        }
    } else {
        // Without a configured list, every type counts as automatic.
        automatic = ConsentType::All;
    }
    auto controller = consentStatusController_;
    if (!controller) co_return;
    // Statuses are read only after this wait, because the choice below depends on which ones are
    // still Unknown.
    co_await controller->WaitForInitialization();
    ConsentType wanted = ConsentType::None;
    // Types that already have an answer are left out: if two types are automatic and one is
    // answered, only the other is asked for.
    for (ConsentType type : consentTypeValues_) {
        if (Contains(automatic, type) && controller->GetConsentStatus(type) == ConsentStatus::Unknown)
            wanted |= type;
    }
    if (wanted != ConsentType::None) (void)co_await AskForConsentAsync(wanted);
}

zumbra::Task<ConsentViewResult> ConsentService::AskForConsentAsync(ConsentType types) {
    auto self = weak_from_this().lock();
    // One unsupported type fails the whole request before any view opens: asking for 3 when 1 is
    // supported leaves 2 missing.
    if (const ConsentType missing = Without(types, supportedConsentTypes_); missing != ConsentType::None) {
        Log::ErrorFormat(
            "{0} {1} unable to ask for consent of type '{2}'. Supported consent types are '{3}'. Configure "
            "consent "
            "views for missing types in '{4}'.",
            kService, "AskForConsentAsync", missing, supportedConsentTypes_, kConfigNode);
        co_return ConsentViewResult(std::string("Unable to ask for consent. Unsupported consent type."));
    }
    auto controller = consentStatusController_;
    if (controller) co_await controller->WaitForInitialization();
    // Taken after the controller is ready and before the first view opens, so it holds the
    // statuses the answers are compared with.
    const Snapshot snapshot = TakeSnapshot();

    // Answers are applied only after the last view. If a later view fails, the earlier answers are
    // dropped with it.
    std::vector<ConsentState> collected;
    const std::vector<ConsentViewInfo> infos =
        consentViewsInfo_;  // the list may be dropped while a view is open
    for (const ConsentViewInfo& info : infos) {
        // One shared type is enough to show the view, and it then gets all its configured types,
        // including those not asked for.
        if (!Intersects(info.consentType, types)) continue;
        Log::InfoFormat("{0} {1} for type {2} using view {3}.", kService, "AskForConsentAsync",
                        info.consentType, info.consentViewTypeName);
        std::shared_ptr<IConsentView> view = info.consentViewType();
        if (!view)
            throw std::runtime_error("consent view '" + info.consentViewTypeName + "' could not be created");
        // The view has to cover every type configured for it, not just the requested ones;
        // otherwise the request ends here.
        if (const ConsentType uncovered = Without(info.consentType, view->SupportedConsentTypes());
            uncovered != ConsentType::None) {
            Log::ErrorFormat(
                "{0} {1} '{2}' does not support consent types '{3}'. Asking for consent type '{4}' failed. "
                "Fix "
                "configuration in '{5}'.",
                kService, "AskForConsentAsync", info.consentViewTypeName, uncovered, types, kConfigNode);
            co_return ConsentViewResult(std::string("Configuration error. Invalid consent type for view."));
        }
        ConsentViewResult result = co_await view->Show(CurrentStates(info.consentType));
        Log::Info([&] {
            std::string text = std::string(kService) + " " + "AskForConsentAsync" + " for type " +
                               ToString(info.consentType) + " using view " + info.consentViewTypeName +
                               ". Result is ";
            if (result.HasError()) {
                text += "an error: '" + *result.Error() + "'.";
            } else if (result.ConsentsStates()) {
                for (const ConsentState& state : *result.ConsentsStates())
                    text += "\n" + ToString(state.ConsentType) + " : " +
                            std::string(ToString(state.ConsentStatus));
            }
            return text;
        });
        // An error ends the request at once: later views are not shown and nothing is applied.
        if (result.HasError()) co_return result;
        if (result.ConsentsStates()) {
            collected.insert(collected.end(), result.ConsentsStates()->begin(),
                             result.ConsentsStates()->end());
        }
    }
    ApplyConsentStatusChange(collected, snapshot);
    co_return ConsentViewResult(std::move(collected));
}

// Shows the one management view with the states of all types, whether or not they already have an
// answer.
zumbra::Task<ConsentViewResult> ConsentService::OpenConsentManagementAsync() {
    auto self = weak_from_this().lock();
    if (!consentConfigurationView_)
        co_return ConsentViewResult(std::string("Configuration consent view is not configured."));
    // A copy, because Deinitialize may reset the member while the view is open.
    const ConsentViewInfo info = *consentConfigurationView_;
    const Snapshot snapshot = TakeSnapshot();
    std::shared_ptr<IConsentView> view = info.consentViewType();
    if (!view)
        throw std::runtime_error("consent view '" + info.consentViewTypeName + "' could not be created");
    ConsentViewResult result = co_await view->Show(CurrentStates(ConsentType::All));
    // On an error nothing is stored, and the result goes back to the caller as it came.
    if (!result.HasError() && result.ConsentsStates())
        ApplyConsentStatusChange(*result.ConsentsStates(), snapshot);
    co_return result;
}

// Compares with the statuses from before the view opened, not with the current ones. If a type
// appears twice in the answers, both are checked against the same old status, and the last one
// that differs is what stays set.
void ConsentService::ApplyConsentStatusChange(const std::vector<ConsentState>& states,
                                              const Snapshot& snapshot) {
    bool changed = false;
    for (const ConsentState& state : states) {
        // The snapshot has only single types as keys, so a combined mask is not found and is
        // skipped with a warning.
        auto old = snapshot.find(state.ConsentType);
        if (old == snapshot.end()) {
            Log::WarningFormat(
                "[Consent] A view answered for '{0}', which is not a single consent type; ignored.",
                state.ConsentType);
            continue;
        }
        if (state.ConsentStatus == old->second) continue;
        Log::InfoFormat("{0} {1} consent type '{2}' status changed from '{3}' to '{4}'.", kService,
                        "ApplyConsentStatusChange", state.ConsentType, old->second, state.ConsentStatus);
        // Set before the event is raised, so that listeners who ask for the status find the new
        // one.
        if (consentStatusController_)
            consentStatusController_->SetConsentStatus(state.ConsentType, state.ConsentStatus);
        ConsentStatusChanged.Raise(state.ConsentType, state.ConsentStatus);
        changed = true;
    }
    // One save covers all changes of this call, and none starts when nothing changed. It is not
    // awaited, so the caller continues before it ends.
    if (changed && consentStatusController_) StartRoutine(Save(consentStatusController_));
}

}  // namespace vornix
