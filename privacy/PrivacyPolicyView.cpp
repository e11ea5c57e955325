/*
 * Runs the native privacy popup as a coroutine: it prepares the scene object that hears the
 * popup's answer, picks links by device language, passes the settings and texts to the native
 * class and waits for the close event. One Pending record ties these steps together, shared by the
 * view and the coroutine and held weakly by the event handler. While the view holds that record,
 * another Show is refused.
 */
#include "privacy/PrivacyPolicyView.h"

#include "engine/core/AsciiText.h"
#include "engine/core/Engine.h"
#include "engine/native/NativePlugins.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Log.h"
#include "privacy/ILocalizationService.h"
#include "privacy/PrivacyPolicyViewConfigNode.h"
#include "privacy/PrivacyPolicyViewController.h"
#include "privacy/SystemLocaleProvider.h"

namespace vornix {

// The state of one popup on screen: the event handler sets closed, and the coroutine in Show waits
// for it.
struct PrivacyPolicyView::Pending {
    bool closed = false;
    zumbra::Ref<PrivacyPolicyViewController> receiver;
    zumbra::Event<const std::string&>::Token token = 0;

    // Unsubscribes before the receiver's object is destroyed. Both the end of Show and the
    // destructor may call this; the reset makes a second call do nothing.
    void Release() {
        if (PrivacyPolicyViewController* r = receiver.get()) {
            r->PopupClosed.Unsubscribe(token);
            if (zumbra::Engine* e = r->scene().engine()) e->Destroy(&r->object());
        }
        receiver.reset();
    }
};

namespace {

// Reuses an object or behaviour that is already there, so the named object does not collect a
// second receiver.
PrivacyPolicyViewController* GetOrCreateReceiver(zumbra::Engine& engine) {
    const std::string name(PrivacyPolicyView::ProxyObjectName);
    zumbra::SceneObject* o = engine.FindObject(name);
    // Outside the world scene: the world may load while the popup is up.
    if (!o) o = engine.persistentScene().CreateObject(name);
    if (auto* controller = o->Get<PrivacyPolicyViewController>()) return controller;
    return o->AddBehaviour<PrivacyPolicyViewController>();
}

}  // namespace

// With a popup still up, this drops the subscription, so a later close no longer sets the flag.
PrivacyPolicyView::~PrivacyPolicyView() {
    if (taskCompletionSource_) taskCompletionSource_->Release();
}

// A matching entry replaces both links, so an empty link in it is not filled from the node's
// defaults. Only languageCode is lowercased: "DE" finds an entry "de", but an entry written "DE"
// is never found.
PrivacyPolicyView::Links PrivacyPolicyView::ChooseLinks(const PrivacyPolicyViewConfigNode& node,
                                                        const std::string& languageCode) {
    Links links{node.termsOfServiceUrl, node.privacyPolicyUrl};
    const std::string code = zumbra::ascii::Lower(languageCode);
    for (const auto& entry : node.localizedUrls) {
        if (entry.isoLanguageCode == code) {
            links = {entry.termsOfServiceUrl, entry.privacyPolicyUrl};
            break;
        }
    }
    return links;
}

// The configured texts double as translation keys: without a translation, "Privacy Policy" is
// shown as it stands. The links are passed on untranslated.
std::vector<std::string> PrivacyPolicyView::PopupTexts(const PrivacyPolicyViewConfigNode& node,
                                                       const Links& links) {
    auto localization = Core::GetService<ILocalizationService>();
    auto translate = [&](const std::string& key) {
        if (!localization) return key;
        auto translation = localization->GetTranslation(key);
        return translation ? *translation : key;
    };
    return {translate(node.popupTitle),
            translate(node.popupContent),
            translate(node.termsOfServiceButtonLabel),
            translate(node.privacyPolicyButtonLabel),
            translate(node.acknowledgeButtonLabel),
            links.termsOfServiceUrl,
            links.privacyPolicyUrl,
            translate(node.cancelMessage)};
}

zumbra::Task<ConsentViewResult> PrivacyPolicyView::Show(std::vector<ConsentState> states) {
    if (taskCompletionSource_)
        co_return ConsentViewResult(std::string("Can't show multiple consent screens at once"));
    zumbra::Engine* engine = zumbra::Engine::Current();
    if (!engine) co_return ConsentViewResult(std::string("No engine is running to show the privacy popup."));

    auto pending = std::make_shared<Pending>();
    // Set before the popup is prepared, so showing() is true and a second Show fails from here
    // until the reset at the end.
    taskCompletionSource_ = pending;
    PrivacyPolicyViewController* receiver = GetOrCreateReceiver(*engine);
    pending->receiver = zumbra::Ref<PrivacyPolicyViewController>(receiver);
    // Weak, so that the subscription alone does not keep the record alive.
    std::weak_ptr<Pending> weak = pending;
    pending->token = receiver->PopupClosed.Subscribe([weak](const std::string&) {
        if (auto p = weak.lock()) p->closed = true;
    });

    auto node = Core::Config().GetDeserializedPropertyTree<PrivacyPolicyViewConfigNode>(
        PrivacyPolicyViewConfigNode::kKey);
    const Links links = ChooseLinks(*node, SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName());

    // The pause setting goes over first, ahead of the call that puts the popup up.
    zumbra::NativePlugins::CallStatic(kPopupClassName, "ConfigureTosAndPrivacyPolicyPopup",
                                      {node->pauseAppWhenDisplayingPopup});
    // The native method takes its arguments by position, so they must stay in the order PopupTexts
    // returns.
    zumbra::NativeArguments texts;
    for (auto& text : PopupTexts(*node, links)) texts.emplace_back(std::move(text));
    zumbra::NativePlugins::CallStatic(kPopupClassName, "ShowTosAndPrivacyPolicyPopup", texts);

    // A named awaiter: g++ 12 mishandles lambda temporaries with captures inside co_await.
    zumbra::Until closed{[pending] { return pending->closed; }};
    co_await closed;

    // Clears away the receiver and then the record, so the next Show starts with a fresh one.
    pending->Release();
    taskCompletionSource_.reset();
    std::vector<ConsentState> granted;
    // The incoming status is ignored: a type passed in as Denied comes back as Granted too.
    for (const ConsentState& state : states) granted.push_back({state.ConsentType, ConsentStatus::Granted});
    co_return ConsentViewResult(std::move(granted));
}

}  // namespace vornix
