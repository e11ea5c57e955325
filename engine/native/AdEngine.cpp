/*
 * Simulates an ad network in real time, with one state record per engine context. Requests such as
 * Load, Show and Close change that state and hand their callbacks to Schedule, which stores them
 * with a due time and an optional state change. Tick, driven each frame by a hidden object or by
 * hand when no engine exists, advances the ad on screen, takes out what is due, applies the state
 * change and then posts the callback for the listener. A load can fill only for an SDK that is
 * initialised, and Show needs a load that has finished.
 */
#include "engine/native/AdEngine.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/native/NativeBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"

namespace zumbra {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::Banner: return "banner";
    }
    return "?";
}

namespace {

class AdOverlay;

// Goes Empty, Loading, then Ready or back to Empty; showing, expiry and DestroyBanner also empty
// it. loadId names the load or use the slot is now on, so a delayed change that carries an older
// id can tell it came too late.
struct Slot {
    enum class State { Empty, Loading, Ready } state = State::Empty;
    std::string adUnit, network;
    std::uint64_t loadId = 0;
};

struct Client {
    AdEngine::Listener listener;
    bool initializing = false, initialized = false;
    // Indexed by int(AdFormat), so the enum's values have to stay 0 to 2.
    Slot slots[3];
    bool bannerVisible = false;
    std::vector<std::pair<AdFormat, std::string>> queuedLoads;  // asked for while initialising
};

// Work waiting for its due time. Keeping apply apart from callback lets a dropped callback still
// change the network's state, and lets a duplicate tell the SDK twice while changing the state
// once.
struct Pending {
    double due = 0;
    std::string sdk;
    std::function<void()> apply;  // the network's own change, at the due time (may be empty)
    AdCallback callback;          // told to the SDK; an empty name tells nothing
};

struct State {
    AdEngineSettings settings;
    std::mt19937 random{1};
    std::map<std::string, Client, std::less<>> clients;
    std::vector<Pending> pending;
    AdEngine::Showing showing;
    // Set once the reward for the ad on screen is settled, so that Close does not queue one that
    // Tick has already sent.
    bool rewardSent = false;
    float savedTimeScale = 1.0f;
    // One counter for all slots, raised before use: ids start at 1, and 0 marks an untouched slot.
    std::uint64_t nextLoad = 0;
    double lastTick = 0;
    Ref<SceneObject> window;
    Ref<AdOverlay> overlay;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

// Without an engine, time moves only when Tick is called, and a delay counts from that last tick.
double Now() {
    Engine* e = Engine::Current();
    return e ? e->unscaledTime() : S().lastTick;
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n == name || n == "*"; });
}

// The certain cases return without drawing, so a chance of 0 or 1 leaves the random sequence where
// it was; otherwise one draw from [0, 1) is compared with p.
bool Chance(double p) {
    if (p >= 1) return true;
    if (p <= 0) return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(S().random) < p;
}

const char* kNetworks[] = {"AppLovin", "Vungle", "Pangle", "AdColony"};

void EnsureDriver();

// Queues one callback `delay` seconds of real time from now, with the faults the settings ask for.
void Schedule(const std::string& sdk, double delay, AdCallback callback, std::function<void()> apply = {}) {
    State& s = S();
    EnsureDriver();
    const AdEngineSettings& set = s.settings;
    const std::string& name = callback.name;
    // Lateness also holds back apply, since both share one due time: with latency 1 and lateBy 2,
    // a late "loaded" leaves the slot Loading for 3 seconds.
    if (!name.empty() && Listed(set.late, name)) delay += set.lateSeconds;
    const bool dropped = !name.empty() && Listed(set.drop, name);
    const bool twice = !name.empty() && !dropped && Listed(set.duplicate, name);
    Pending p{Now() + std::max(0.0, delay), sdk, std::move(apply), dropped ? AdCallback{} : callback};
    s.pending.push_back(p);
    // Same due time and no apply, so the copy follows the first at once and the state changes only
    // once.
    if (twice) s.pending.push_back(Pending{p.due, sdk, {}, callback});
}

void Tell(const std::string& sdk, AdCallback callback) {
    // With the next delivery of the main-thread queue; the listener is looked up then, so an SDK
    // that disconnected in between hears nothing.
    NativeBridge::Post([sdk, callback = std::move(callback)] {
        auto& clients = S().clients;
        auto it = clients.find(sdk);
        if (it != clients.end() && it->second.listener) it->second.listener(callback);
    });
}

const glm::vec4 kCardColors[2] = {{0.16f, 0.42f, 0.78f, 1.0f}, {0.55f, 0.25f, 0.7f, 1.0f}};

// The full-screen ad: a dimmed screen that takes every touch, the card (clickable) with "Ad", the
// format and the countdown, and the close button.
class AdOverlay : public Behaviour {
public:
    Image* card = nullptr;
    Text* format = nullptr;
    Text* countdown = nullptr;

    // Has to run once before Refresh, which writes through the card, format and countdown pointers
    // set here.
    void Build() {
        Scene& s = scene();
        auto frame = [&](const char* name, SceneObject* parent) {
            SceneObject* o = s.CreateObject(name, parent);
            return std::make_pair(o, o->AddBehaviour<RectFrame>());
        };
        object().AddBehaviour<Canvas>()->sortOrder = 980;
        auto [dim, dimFrame] = frame("Dim", &object());
        dimFrame->SetStretch();
        dim->AddBehaviour<Image>()->color = {0.0f, 0.0f, 0.0f, 0.82f};
        auto [c, cardFrame] = frame("AdCard", &object());
        cardFrame->SetAnchored({0.5f, 0.5f}, {900, 1400}, {0, 0}, {0.5f, 0.5f});
        card = c->AddBehaviour<Image>();
        card->sprite = "rounded";
        // The handlers capture nothing: Click and Close act on whichever ad is showing, so the
        // overlay can be reused from ad to ad.
        c->AddBehaviour<Button>()->onClick.Subscribe([] { AdEngine::Click(); });

        auto text = [&](const char* name, SceneObject* parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 pos,
                        float fontSize) {
            auto [o, f] = frame(name, parent);
            f->SetAnchored(anchor, size, pos, anchor);
            auto* t = o->AddBehaviour<Text>();
            t->fontSize = fontSize;
            t->color = glm::vec4(1.0f);
            t->shadowColor = {0, 0, 0, 0.6f};
            return t;
        };
        auto [badge, badgeFrame] = frame("AdBadge", c);
        badgeFrame->SetAnchored({0.0f, 1.0f}, {150, 90}, {30, -30}, {0.0f, 1.0f});
        auto* badgeImage = badge->AddBehaviour<Image>();
        badgeImage->sprite = "rounded";
        badgeImage->color = {0.98f, 0.8f, 0.2f, 1.0f};
        badgeImage->raycastTarget = false;
        Text* adText = text("Label", badge, {0.5f, 0.5f}, {150, 90}, {0, 0}, 60.0f);
        adText->SetText("Ad");
        adText->color = {0.15f, 0.12f, 0.05f, 1.0f};
        adText->shadowColor = {0, 0, 0, 0};
        Text* title = text("Title", c, {0.5f, 0.5f}, {860, 200}, {0, 220}, 150.0f);
        title->SetText("Ad");
        format = text("Format", c, {0.5f, 0.5f}, {860, 120}, {0, 40}, 70.0f);
        countdown = text("Countdown", c, {0.5f, 0.5f}, {860, 100}, {0, -140}, 56.0f);
        Text* hint = text("Hint", c, {0.5f, 0.0f}, {860, 90}, {0, 60}, 40.0f);
        hint->SetText("Tap the card to visit the advertiser");

        auto [close, closeFrame] = frame("AdCloseButton", c);
        closeFrame->SetAnchored({1.0f, 1.0f}, {130, 130}, {-24, -24}, {1.0f, 1.0f});
        auto* closeImage = close->AddBehaviour<Image>();
        closeImage->sprite = "rounded";
        closeImage->color = {0.08f, 0.08f, 0.08f, 0.85f};
        close->AddBehaviour<Button>()->onClick.Subscribe([] { AdEngine::Close(); });
        text("Label", close, {0.5f, 0.5f}, {130, 130}, {0, 0}, 70.0f)->SetText("X");
    }

    void Refresh(const AdEngine::Showing& sh) {
        const bool rewarded = sh.format == AdFormat::Rewarded;
        card->color = kCardColors[rewarded ? 1 : 0];
        format->SetText(rewarded ? "Rewarded video" : "Interstitial");
        const int left = int(std::ceil(std::max(0.0, sh.remaining)));
        if (rewarded)
            countdown->SetText(sh.played ? "Reward earned" : fmt::format("Reward in {} s", left));
        else
            countdown->SetText(sh.played ? "Tap X to close" : fmt::format("{} s", left));
    }
};

// Keeps the network's clock: one hidden object in the persistent scene, also the overlay's parent.
class AdEngineDriver : public Behaviour {
public:
    void FrameUpdate() override {
        // Unscaled time is used because a full-screen ad sets the time scale to 0; on scaled time
        // the countdown would never end.
        if (Engine* e = scene().engine()) AdEngine::Tick(e->unscaledTime());
    }
};

// Builds the driver and the hidden overlay on first use; later calls find the window still alive
// in this engine and return. Without an engine nothing is built.
void EnsureDriver() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    NativeBridge::Attach(*engine);
    State& s = S();
    if (SceneObject* w = s.window.get(); w && w->scene().engine() == engine) return;
    SceneObject* root = engine->persistentScene().CreateObject("AdEngine");
    root->AddBehaviour<AdEngineDriver>();
    SceneObject* o = engine->persistentScene().CreateObject("AdOverlay", root);
    auto* overlay = o->AddBehaviour<AdOverlay>();
    overlay->Build();
    o->SetActive(false);
    s.window = Ref<SceneObject>(o);
    s.overlay = Ref<AdOverlay>(overlay);
}

void SetOverlayVisible(bool visible) {
    State& s = S();
    if (SceneObject* w = s.window.get()) {
        if (visible && s.overlay) s.overlay->Refresh(s.showing);
        w->SetActive(visible);
    }
    if (Engine* e = Engine::Current()) {
        // The game stands still under a full-screen ad.
        if (visible) {
            // Saved only on the way in: Show refuses a second ad while one is active, so the 0 set
            // here is not saved over the game's own scale. From a scale of 1, the ad plays at 0
            // and closing restores 1.
            s.savedTimeScale = e->timeScale();
            e->SetTimeScale(0);
        } else {
            e->SetTimeScale(s.savedTimeScale);
        }
    }
}

AdCallback Make(const char* name, AdFormat format, const std::string& adUnit, const std::string& placement = {}) {
    AdCallback c;
    c.name = name;
    c.format = format;
    c.adUnit = adUnit;
    c.placement = placement;
    return c;
}

// Accepts v only when the whole of it is one finite number: "5s" leaves characters over, and "inf"
// parses but is refused. out is untouched on failure.
bool ParseDouble(std::string_view v, double& out) {
    double d = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    if (r.ec != std::errc{} || r.ptr != v.data() + v.size() || !std::isfinite(d)) return false;
    out = d;
    return true;
}

std::vector<std::string> Names(std::string_view v) {
    std::vector<std::string> out;
    while (!v.empty()) {
        const auto plus = v.find('+');
        std::string_view n = v.substr(0, plus);
        if (!n.empty()) out.emplace_back(n);
        if (plus == std::string_view::npos) break;
        v.remove_prefix(plus + 1);
    }
    return out;
}

}  // namespace

// Works through the items from left to right on a copy, which replaces *this only after the last
// one has passed. Later items win: "fill=0,fillBanner=1" ends as 0, 0, 1, while the other order
// ends as 0, 0, 0.
bool AdEngineSettings::Parse(std::string_view text, std::string* error) {
    AdEngineSettings s = *this;
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    while (!text.empty()) {
        const auto comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item.empty()) continue;
        const auto eq = item.find('=');
        if (eq == std::string_view::npos) return fail(fmt::format("\"{}\" is not KEY=VALUE", item));
        const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        double d = 0;
        auto number = [&](double lo, double hi) { return ParseDouble(value, d) && d >= lo && d <= hi; };
        auto bad = [&](const char* what) { return fail(fmt::format("ads {}: \"{}\" is not {}", key, value, what)); };
        const double kMaxSeconds = 86400;
        if (key == "init") {
            if (!number(0, kMaxSeconds)) return bad("a number of seconds");
            s.initSeconds = d;
        } else if (key == "latency") {
            if (!number(0, kMaxSeconds)) return bad("a number of seconds");
            s.latencySeconds = d;
        } else if (key == "fill" || key == "fillInterstitial" || key == "fillRewarded" || key == "fillBanner") {
            if (!number(0, 1)) return bad("a chance from 0 to 1");
            if (key == "fill") s.fill[0] = s.fill[1] = s.fill[2] = d;
            else s.fill[key == "fillInterstitial" ? 0 : key == "fillRewarded" ? 1 : 2] = d;
        } else if (key == "expiry") {
            if (!number(0, kMaxSeconds)) return bad("a number of seconds");
            s.expirySeconds = d;
        } else if (key == "fail") {
            if (!number(0, 1)) return bad("a chance from 0 to 1");
            s.failRate = d;
        } else if (key == "reward") {
            // The words are tried before the number: "reward=2" selects AfterClose with a 2 second
            // delay, while "before" and "never" leave the stored delay alone.
            if (value == "before") {
                s.reward = RewardTiming::BeforeClose;
            } else if (value == "never") {
                s.reward = RewardTiming::Never;
            } else if (number(0, kMaxSeconds)) {
                s.reward = RewardTiming::AfterClose;
                s.rewardDelaySeconds = d;
            } else {
                return bad("before, never or seconds after the close");
            }
        } else if (key == "duration") {
            if (!number(0, kMaxSeconds)) return bad("a number of seconds");
            s.durationSeconds = d;
        } else if (key == "close" || key == "click") {
            if (value != "auto" && value != "test") return bad("auto or test");
            (key == "close" ? s.autoClose : s.autoClick) = value == "auto";
        } else if (key == "revenue") {
            if (!number(0, 1e6)) return bad("an amount");
            s.revenue = d;
        } else if (key == "seed") {
            std::uint32_t seed = 0;
            auto r = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (r.ec != std::errc{} || r.ptr != value.data() + value.size()) return bad("a whole number");
            s.seed = seed;
        } else if (key == "duplicate" || key == "drop" || key == "late") {
            (key == "duplicate" ? s.duplicate : key == "drop" ? s.drop : s.late) = Names(value);
        } else if (key == "lateBy") {
            if (!number(0, kMaxSeconds)) return bad("a number of seconds");
            s.lateSeconds = d;
        } else {
            return fail(fmt::format("unknown ads setting \"{}\"", key));
        }
    }
    *this = std::move(s);
    return true;
}

// Reseeding makes the same settings and the same calls give the same fills, failures and networks.
// Loads and callbacks already under way are left as they are.
void AdEngine::Configure(const AdEngineSettings& settings) {
    State& s = S();
    s.settings = settings;
    s.random.seed(settings.seed);
}

const AdEngineSettings& AdEngine::settings() { return S().settings; }

void AdEngine::Connect(const std::string& sdk, Listener listener) {
    S().clients[sdk].listener = std::move(listener);
    EnsureDriver();
}

// Only the listener goes. Loaded ads and running loads stay, and a callback delivered in the
// meantime is not heard.
void AdEngine::Disconnect(const std::string& sdk) {
    auto& clients = S().clients;
    if (auto it = clients.find(sdk); it != clients.end()) it->second.listener = nullptr;
}

// Repeated calls do nothing once the first has begun. The flags change when the delay has passed,
// even if the callback is dropped, because the change travels as apply.
void AdEngine::Initialize(const std::string& sdk) {
    Client& c = S().clients[sdk];
    if (c.initializing || c.initialized) return;
    c.initializing = true;
    Schedule(sdk, S().settings.initSeconds, Make("initialized", AdFormat::Interstitial, {}), [sdk] {
        Client& c = S().clients[sdk];
        c.initializing = false;
        c.initialized = true;
        // The flags are set before this loop, or Load would queue the loads again; exchange
        // empties the member before Load can touch it.
        for (auto& [format, adUnit] : std::exchange(c.queuedLoads, {})) AdEngine::Load(sdk, format, adUnit);
    });
}

bool AdEngine::IsInitialized(const std::string& sdk) {
    auto& clients = S().clients;
    auto it = clients.find(sdk);
    return it != clients.end() && it->second.initialized;
}

void AdEngine::Load(const std::string& sdk, AdFormat format, const std::string& adUnit) {
    State& s = S();
    Client& c = s.clients[sdk];
    Slot& slot = c.slots[int(format)];
    const double latency = s.settings.latencySeconds;
    if (slot.state == Slot::State::Loading) return;  // the running load answers
    if (slot.state == Slot::State::Ready) {
        // Asked again for what it holds: it says so again, so a caller that lost track recovers.
        AdCallback again = Make("loaded", format, slot.adUnit);
        again.network = slot.network;
        Schedule(sdk, 0, again);
        return;
    }
    if (c.initializing) {
        // Replayed in order when initialisation completes. The slot stays Empty until then, so the
        // same request can be queued more than once, and a repeat then finds the slot Loading and
        // returns.
        c.queuedLoads.emplace_back(format, adUnit);
        return;
    }
    if (!c.initialized) {
        AdCallback failed = Make("loadFailed", format, adUnit);
        failed.error = "the SDK is not initialised";
        Schedule(sdk, latency, failed);
        return;
    }
    slot.state = Slot::State::Loading;
    slot.adUnit = adUnit;
    const std::uint64_t id = slot.loadId = ++s.nextLoad;
    // The outcome is drawn now, not when the load is due, so results follow the order of the calls
    // and not their latency.
    const bool filled = Chance(s.settings.fill[int(format)]);
    const std::string network =
        kNetworks[std::uniform_int_distribution<int>(0, int(std::size(kNetworks)) - 1)(s.random)];
    AdCallback result = Make(filled ? "loaded" : "loadFailed", format, adUnit);
    result.network = filled ? network : std::string();
    if (!filled) result.error = "no fill";
    Schedule(sdk, latency, result, [sdk, format, id, filled, network] {
        State& s = S();
        Slot& slot = s.clients[sdk].slots[int(format)];
        // The slot was reset while this load ran, as DestroyBanner does; its result must not
        // overwrite the newer state.
        if (slot.loadId != id) return;
        slot.state = filled ? Slot::State::Ready : Slot::State::Empty;
        slot.network = network;
        if (!filled || s.settings.expirySeconds <= 0) return;
        // The expiry clock starts when the load completes, not when it was asked for: with latency
        // 1 and expiry 30, the ad empties about 31 seconds after Load.
        Schedule(sdk, s.settings.expirySeconds, Make("expired", format, slot.adUnit), [sdk, format, id] {
            Slot& slot = S().clients[sdk].slots[int(format)];
            if (slot.loadId == id && slot.state == Slot::State::Ready) slot.state = Slot::State::Empty;
        });
    });
}

bool AdEngine::IsLoaded(const std::string& sdk, AdFormat format) {
    auto& clients = S().clients;
    auto it = clients.find(sdk);
    return it != clients.end() && it->second.slots[int(format)].state == Slot::State::Ready;
}

bool AdEngine::IsLoading(const std::string& sdk, AdFormat format) {
    auto& clients = S().clients;
    auto it = clients.find(sdk);
    return it != clients.end() && it->second.slots[int(format)].state == Slot::State::Loading;
}

int AdEngine::LoadedCount(AdFormat format) {
    int n = 0;
    for (const auto& [name, c] : S().clients) n += c.slots[int(format)].state == Slot::State::Ready;
    return n;
}

// Returns true when the loaded ad was used up, even if it then fails to play; the caller learns of
// that through "showFailed". The showing record is shared by all SDKs, so one SDK's ad blocks the
// others.
bool AdEngine::Show(const std::string& sdk, AdFormat format, const std::string& placement) {
    State& s = S();
    Slot& slot = s.clients[sdk].slots[int(format)];
    AdCallback failed = Make("showFailed", format, slot.adUnit, placement);
    if (format == AdFormat::Banner || slot.state != Slot::State::Ready || s.showing.active) {
        failed.error = s.showing.active ? "another ad is on screen" : "no ad is loaded";
        Schedule(sdk, 0, failed);
        return false;
    }
    slot.state = Slot::State::Empty;
    // The expiry of the ad now used does not apply to the next one.
    slot.loadId = ++s.nextLoad;
    if (Chance(s.settings.failRate)) {
        failed.error = "the ad failed to play";
        Schedule(sdk, 0, failed);
        return true;
    }
    s.showing = Showing{true, sdk, placement, slot.adUnit, format, Now(), false, false, s.settings.durationSeconds};
    s.rewardSent = false;
    AdCallback shown = Make("shown", format, slot.adUnit, placement);
    shown.network = slot.network;
    Schedule(sdk, 0, shown);
    AdCallback impression = Make("impression", format, slot.adUnit, placement);
    impression.network = slot.network;
    impression.revenue = s.settings.revenue;
    Schedule(sdk, 0, impression);
    SetOverlayVisible(true);
    return true;
}

// Readiness is checked at the call, so asking before the banner has loaded leaves it hidden until
// a later call.
void AdEngine::SetBannerVisible(const std::string& sdk, bool visible) {
    S().clients[sdk].bannerVisible = visible && IsLoaded(sdk, AdFormat::Banner);
}

bool AdEngine::bannerVisible(const std::string& sdk) {
    auto& clients = S().clients;
    auto it = clients.find(sdk);
    return it != clients.end() && it->second.bannerVisible;
}

void AdEngine::DestroyBanner(const std::string& sdk) {
    Client& c = S().clients[sdk];
    c.bannerVisible = false;
    c.slots[int(AdFormat::Banner)] = Slot{};
    // The id no longer matches the one a running load or pending expiry holds, so their state
    // changes are skipped.
    c.slots[int(AdFormat::Banner)].loadId = ++S().nextLoad;
}

const AdEngine::Showing& AdEngine::showing() { return S().showing; }

// Can be called repeatedly while the ad plays, and each call queues another "clicked"; the clicked
// flag only stops Tick's automatic click.
bool AdEngine::Click() {
    State& s = S();
    if (!s.showing.active) return false;
    s.showing.clicked = true;
    Schedule(s.showing.sdk, 0, Make("clicked", s.showing.format, s.showing.adUnit, s.showing.placement));
    return true;
}

bool AdEngine::Close() {
    State& s = S();
    if (!s.showing.active) return false;
    // Copied because the record is reset before the callbacks are built from it; with showing
    // inactive, a second Close returns false.
    const Showing sh = s.showing;
    s.showing = Showing{};
    SetOverlayVisible(false);
    // Closing early earns nothing, and rewardSent is already set when Tick queued the reward at
    // the end of play.
    if (sh.format == AdFormat::Rewarded && sh.played && !s.rewardSent) {
        s.rewardSent = true;
        // Played to the end: the reward comes now (before the close) or late, as the settings say.
        const RewardTiming t = s.settings.reward;
        if (t != RewardTiming::Never) {
            Schedule(sh.sdk, t == RewardTiming::AfterClose ? s.settings.rewardDelaySeconds : 0,
                     Make("rewarded", sh.format, sh.adUnit, sh.placement));
        }
    }
    AdCallback closed = Make("closed", sh.format, sh.adUnit, sh.placement);
    closed.played = sh.played;
    // Queued after a reward that is due at the same time, so "rewarded" is heard first; with
    // AfterClose and a delay of 0.5 seconds it comes after "closed".
    Schedule(sh.sdk, 0, closed);
    return true;
}

SceneObject* AdEngine::overlayWindow() { return S().window.get(); }

// Advances the ad first and delivers second, so zero-delay callbacks queued by Click or Close here
// are due in this same tick. With a duration of 5 and shownAt 10, the automatic click comes at
// 12.5 and the end of play at 15.
void AdEngine::Tick(double now) {
    State& s = S();
    s.lastTick = now;
    if (s.showing.active) {
        Showing& sh = s.showing;
        const double elapsed = now - sh.shownAt;
        sh.remaining = std::max(0.0, s.settings.durationSeconds - elapsed);
        if (s.settings.autoClick && !sh.clicked && elapsed >= s.settings.durationSeconds * 0.5) Click();
        if (!sh.played && elapsed >= s.settings.durationSeconds) {
            sh.played = true;
            if (sh.format == AdFormat::Rewarded && s.settings.reward == RewardTiming::BeforeClose) {
                s.rewardSent = true;
                Schedule(sh.sdk, 0, Make("rewarded", sh.format, sh.adUnit, sh.placement));
            }
        }
        if (s.overlay) s.overlay->Refresh(sh);
        // Comes last because Close resets the record that sh refers to.
        if (sh.played && s.settings.autoClose) Close();
    }
    // Due callbacks, in the order they were queued; what they queue waits for the next tick.
    std::vector<Pending> due;
    // Moves the waiting entries to the front and the due ones behind them, both in queue order.
    // The due ones are taken out before any runs, because apply can call Schedule, which appends
    // to s.pending and could invalidate its iterators.
    auto it = std::stable_partition(s.pending.begin(), s.pending.end(),
                                    [now](const Pending& p) { return p.due > now; });
    due.assign(std::make_move_iterator(it), std::make_move_iterator(s.pending.end()));
    s.pending.erase(it, s.pending.end());
    // After a long frame several times may be due at once; the earlier due time goes first, and
    // equal times keep queue order.
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (Pending& p : due) {
        // State changes first, so a listener told of "loaded" can already call Show.
        if (p.apply) p.apply();
        if (!p.callback.name.empty()) Tell(p.sdk, std::move(p.callback));
    }
}

std::size_t AdEngine::pendingCallbacks() { return S().pending.size(); }

}  // namespace zumbra
