/*
 * Shows ad creatives as engine UI where a device would open a web view, and reports what happens
 * to them by message name. A show call decodes the image, gets a window and stores a Showing; the
 * image notes the frame it was drawn in, and a later update of the window sends the shown message.
 * Clicks, banner visibility and the reward time all wait for that message. State has room for one
 * banner and one full-screen ad, which can be up together, and its flags, not the window objects,
 * decide what is showing.
 */
#include "engine/native/WebViewPlugin.h"

#include <fmt/core.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/native/NativeBridge.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"

namespace zumbra {

namespace {

class AdImage;
class WebViewWindow;

enum class Kind { Banner, Interstitial, Rewarded };

// One presentation of an ad. Each show call stores a new one, which resets shownSent, so
// presenting the same ad again reports it as shown again.
struct Showing {
    std::string id;
    std::shared_ptr<NativeObject> listener;  // rewarded only
    bool shownSent = false;
    double shownAt = 0;  // real time of the engine when "shown" was sent
};

// bannerLoaded and overlayKind tell whether banner and overlay hold a current ad; after
// UnloadBanner the old banner id is still stored but no longer counts. The window references can
// be empty and are read through get() with a null check.
struct State {
    Showing banner;
    bool bannerLoaded = false;
    // A hidden banner is still loaded: it keeps its id, and unloading it is still reported.
    bool bannerHidden = false;
    Showing overlay;
    WebViewPlugin::Overlay overlayKind = WebViewPlugin::Overlay::None;
    std::vector<std::string> skipped;
    Ref<SceneObject> bannerWindow, overlayWindow;
    Ref<WebViewWindow> bannerBehaviour, overlayBehaviour;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

// Uses unscaled time, so the reward countdown does not follow the game's time scale. It is 0 when
// no engine runs.
double RealNow() {
    Engine* e = Engine::Current();
    return e ? e->unscaledTime() : 0.0;
}

// Banner and interstitial events go to a fixed receiver name with the ad id as the argument, while
// rewarded events go straight to the listener object given with the ad.
void SendBanner(const char* method, const std::string& id) {
    NativeBridge::SendMessage(std::string(WebViewPlugin::kBannerReceiver), method, id);
}

void SendInterstitial(const char* method, const std::string& id) {
    NativeBridge::SendMessage(std::string(WebViewPlugin::kInterstitialReceiver), method, id);
}

// The listener hears about it with the next delivery, on the main thread.
void SendRewarded(const std::shared_ptr<NativeObject>& listener, const std::string& id, const char* event,
                  std::string data) {
    if (!listener) return;
    // The closure owns the listener and copies of the texts, so the event can still be delivered
    // after the overlay has closed and its Showing was reset.
    NativeBridge::Post([listener, id, event = std::string(event), data = std::move(data)] {
        listener->Call("OnAdEventReceived", {id, event, data});
    });
}

// The creative named by the contents document, decoded; null when it is not an image we can decode.
std::shared_ptr<Texture> LoadCreative(const std::string& contents, std::string& why) {
    // The false turns exceptions off: malformed text yields a discarded value, which the next
    // check catches.
    auto doc = nlohmann::json::parse(contents, nullptr, false);
    const auto key = std::string(WebViewPlugin::kAssetPathKey);
    // The order matters: contains has to succeed before doc[key], which on a non-const object
    // would insert a missing key as null.
    if (doc.is_discarded() || !doc.is_object() || !doc.contains(key) || !doc[key].is_string()) {
        why = "the contents document names no creative";
        return nullptr;
    }
    const std::string path = doc[key].get<std::string>();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "the creative file cannot be read";
        return nullptr;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = std::move(bytes).str();
    int width = 0, height = 0, channels = 0;
    // The decoder takes its length as an int, so larger files are turned away before the cast, and
    // so are empty ones. The final 4 asks for RGBA whatever the file holds, which the size
    // computed below relies on.
    stbi_uc* pixels = data.empty() || data.size() > std::size_t(INT32_MAX)
                          ? nullptr
                          : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(data.data()),
                                                  int(data.size()), &width, &height, &channels, 4);
    if (!pixels) {
        why = "the creative is not an image this device can decode (there is no video decoder)";
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->name = "CrossPromoCreative";
    texture->width = width;
    texture->height = height;
    // Widened to size_t before multiplying, so the product is not limited to int. An image of 1024
    // × 512 takes 2,097,152 bytes. The copy must be made before the decoder's buffer is freed.
    texture->rgba.assign(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
    stbi_image_free(pixels);
    return texture;
}

// Runs before the creative is loaded, so a page is noted even when showing the ad then fails. An
// empty path means there is no page to note.
void SkipHostPage(const std::string& hostPath) {
    if (hostPath.empty()) return;
    S().skipped.push_back(hostPath);
    fmt::print(stderr,
               "web view: the HTML page {} is not rendered here (skipped); showing the creative alone\n",
               hostPath);
}

// The creative drawn into its frame, aspect kept, over the canvas it belongs to. It notes the
// frame it was drawn in, so "shown" goes out only after that frame.
class AdImage : public Behaviour {
public:
    std::shared_ptr<Texture> texture;
    float queue = 0;
    // -1 until the creative has been drawn since the last Present.
    long drawnFrame = -1;

    // Every early return leaves drawnFrame alone, so an ad without a texture or with an empty
    // frame is not reported as shown.
    void Draw(IRenderer& r) override {
        auto* frame = object().Get<RectFrame>();
        if (!texture || !frame || texture->width <= 0 || texture->height <= 0) return;
        const glm::vec4 rect = frame->LocalRect();
        if (rect.z <= 0 || rect.w <= 0) return;
        glm::vec2 size(rect.z, rect.w);
        const float aspect = float(texture->width) / float(texture->height);
        // Fits the image inside the frame without cropping. In the 960 × 1500 frame (aspect 0.64)
        // a 1200 × 600 image (aspect 2) is limited by width and becomes 960 × 480; a 500 × 1000
        // image (aspect 0.5) is limited by height and becomes 750 × 1500.
        glm::vec2 fit = size.x / size.y > aspect ? glm::vec2(size.y * aspect, size.y)
                                                 : glm::vec2(size.x, size.x / aspect);
        const glm::vec2 mid(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f);
        const glm::vec2 mn = mid - fit * 0.5f, mx = mid + fit * 0.5f;
        const glm::mat3 m = frame->ScreenMatrix();
        // The corners are moved to screen space here, which is why the mesh is drawn with an
        // identity matrix below.
        auto screen = [&](glm::vec2 p) { return glm::vec2(m * glm::vec3(p, 1.0f)); };
        mesh_.positions = {glm::vec3(screen(mn), 0), glm::vec3(screen({mx.x, mn.y}), 0),
                           glm::vec3(screen(mx), 0), glm::vec3(screen({mn.x, mx.y}), 0)};
        // Rows come top first from the decoder; the screen's y grows upwards.
        mesh_.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        mesh_.colors.assign(4, glm::vec4(1.0f));
        mesh_.indices = {0, 1, 2, 0, 2, 3};
        mesh_.MarkChanged();
        if (!material_) {
            material_ = std::make_shared<Material>();
            material_->name = "CrossPromoCreative";
            material_->SetShader("ui");
            material_->SetTransparent(true);
        }
        // The material is kept between frames, so the texture is set again only when Present has
        // brought a different one.
        if (material_->GetTexture("_MainTex") != texture) material_->SetTexture("_MainTex", texture);
        material_->SetFloat("_Queue", queue);
        r.DrawMesh(mesh_, *material_, glm::mat4(1.0f));
        if (Engine* e = scene().engine()) drawnFrame = e->frameCount();
    }

private:
    Mesh mesh_;
    std::shared_ptr<Material> material_;
};

const glm::vec4 kSlot(0.12f, 0.12f, 0.14f, 1.0f);
const glm::vec4 kBadge(0.98f, 0.8f, 0.2f, 1.0f);
const glm::vec4 kBadgeInk(0.15f, 0.12f, 0.05f, 1.0f);

// One web view on screen: the back canvas (slot or dimmed screen with the creative's frame), the
// creative, and the front canvas (the "Ad" mark, the close button, the reward countdown).
class WebViewWindow : public Behaviour {
public:
    Kind kind = Kind::Banner;
    AdImage* image = nullptr;
    Text* countdown = nullptr;
    SceneObject* closeButton = nullptr;

    // Creates the whole object tree, so it runs once, right after the behaviour is added. The kind
    // is settled here for good; EnsureWindow replaces a window of the wrong kind instead of
    // rebuilding it.
    void Build(Kind k, int sortOrder) {
        kind = k;
        Scene& s = scene();
        auto frame = [&](const char* name, SceneObject* parent) {
            SceneObject* o = s.CreateObject(name, parent);
            return std::make_pair(o, o->AddBehaviour<RectFrame>());
        };
        auto* back = object().AddBehaviour<Canvas>();
        back->sortOrder = sortOrder;
        const bool banner = k == Kind::Banner;
        // 320 × 50 density-independent pixels; the canvas's 1080 units are 360 of them.
        const glm::vec2 slotSize =
            glm::vec2(WebViewPlugin::kBannerWidth, WebViewPlugin::kBannerHeight) * 3.0f;
        // A banner slot is 960 × 150 canvas units; both full-screen kinds use the same larger
        // frame.
        const glm::vec2 frameSize = banner ? slotSize : glm::vec2(960.0f, 1500.0f);
        // Anchor and pivot are the same point, so with a zero offset a banner rests on the bottom
        // edge and a full-screen ad is centred.
        const glm::vec2 anchor = banner ? glm::vec2(0.5f, 0.0f) : glm::vec2(0.5f);
        const glm::vec2 pivot = banner ? glm::vec2(0.5f, 0.0f) : glm::vec2(0.5f);

        if (!banner) {
            // The dimmed area has no button, so tapping beside the frame neither clicks nor closes
            // the ad.
            auto [dim, dimFrame] = frame("Dim", &object());
            dimFrame->SetStretch();
            dim->AddBehaviour<Image>()->color = {0.0f, 0.0f, 0.0f, 0.78f};
        }
        auto [slot, slotFrame] = frame(banner ? "Slot" : "Frame", &object());
        slotFrame->SetAnchored(anchor, frameSize, {0, 0}, pivot);
        slot->AddBehaviour<Image>()->color = kSlot;
        // The button covers the whole slot, so the bars beside a creative of another shape are
        // clickable too.
        auto* click = slot->AddBehaviour<Button>();
        click->onClick.Subscribe(
            [banner] { banner ? WebViewPlugin::ClickBanner() : WebViewPlugin::ClickOverlay(); });

        auto [creative, creativeFrame] = frame("Creative", slot);
        creativeFrame->SetStretch();
        image = creative->AddBehaviour<AdImage>();
        // Half a step puts the creative between the two canvases: for an overlay, 950 for the
        // back, 950.5 for the image and 951 for the marks.
        image->queue = float(sortOrder) + 0.5f;

        // The marks above the creative, in a canvas of their own.
        SceneObject* front = s.CreateObject("Front", &object());
        front->AddBehaviour<Canvas>()->sortOrder = sortOrder + 1;
        auto [area, areaFrame] = frame("Area", front);
        // Repeats the slot's anchor, size and pivot, because the marks live under another canvas
        // and would otherwise not line up with the slot.
        areaFrame->SetAnchored(anchor, frameSize, {0, 0}, pivot);
        const glm::vec2 badgeSize = banner ? glm::vec2(66, 42) : glm::vec2(96, 60);
        auto [badge, badgeFrame] = frame("AdBadge", area);
        badgeFrame->SetAnchored({0.0f, 1.0f}, badgeSize, {0, 0}, {0.0f, 1.0f});
        auto* badgeImage = badge->AddBehaviour<Image>();
        badgeImage->sprite = "rounded";
        badgeImage->color = kBadge;
        // Lets taps on the badge through to the slot's button.
        badgeImage->raycastTarget = false;
        auto [label, labelFrame] = frame("Label", badge);
        labelFrame->SetStretch();
        auto* text = label->AddBehaviour<Text>();
        text->SetText("Ad");
        text->fontSize = banner ? 30.0f : 44.0f;
        text->color = kBadgeInk;
        // A banner has neither close button nor countdown, so those pointers stay null and are
        // checked before use.
        if (banner) return;

        auto [close, closeFrame] = frame("CloseButton", area);
        closeFrame->SetAnchored({1.0f, 1.0f}, {120, 120}, {-12, -12}, {1.0f, 1.0f});
        auto* closeImage = close->AddBehaviour<Image>();
        closeImage->sprite = "rounded";
        closeImage->color = {0.1f, 0.1f, 0.1f, 0.85f};
        close->AddBehaviour<Button>()->onClick.Subscribe([] { WebViewPlugin::CloseOverlay(); });
        auto [x, xFrame] = frame("Label", close);
        xFrame->SetStretch();
        auto* xText = x->AddBehaviour<Text>();
        xText->SetText("X");
        xText->fontSize = 64.0f;
        xText->color = glm::vec4(1.0f);
        closeButton = close;

        auto [count, countFrame] = frame("Countdown", area);
        // Measured from the frame's bottom edge the line spans -100 to -10, so it sits below the
        // creative with a gap of 10 units.
        countFrame->SetAnchored({0.5f, 0.0f}, {900, 90}, {0, -100}, {0.5f, 0.0f});
        countdown = count->AddBehaviour<Text>();
        countdown->fontSize = 44.0f;
        countdown->color = glm::vec4(1.0f);
        countdown->shadowColor = {0, 0, 0, 0.8f};
    }

    // Starts a presentation in a new or reused window. Build makes the countdown for both
    // full-screen kinds, so it is switched off here for an interstitial.
    void Present(std::shared_ptr<Texture> texture) {
        image->texture = std::move(texture);
        // Without this reset the frame noted for the previous creative would make the new one
        // count as shown before it was drawn.
        image->drawnFrame = -1;
        if (countdown) countdown->object().SetActive(kind == Kind::Rewarded);
        object().SetActive(true);
    }

    void FrameUpdate() override;
};

// Points into State, so the caller can mark the ad as shown. Null means that nothing of this kind
// is loaded; a hidden banner is still returned.
Showing* ShowingOf(Kind kind) {
    State& st = S();
    if (kind == Kind::Banner) return st.bannerLoaded ? &st.banner : nullptr;
    return st.overlayKind == WebViewPlugin::Overlay::None ? nullptr : &st.overlay;
}

// Sends the shown message once per Showing, in the first update after the frame that drew the
// creative: drawn in frame 41, it is reported in frame 42. After that it keeps the reward
// countdown up to date.
void WebViewWindow::FrameUpdate() {
    Showing* showing = ShowingOf(kind);
    if (!showing) return;
    Engine* e = scene().engine();
    // The frame that contained the ad has been drawn: now it counts as shown.
    if (!showing->shownSent && e && image->drawnFrame >= 0 && image->drawnFrame < e->frameCount()) {
        showing->shownSent = true;
        showing->shownAt = RealNow();
        switch (kind) {
            case Kind::Banner:
                SendBanner("OnBannerShown", showing->id);
                break;
            case Kind::Interstitial:
                SendInterstitial("OnAdShown", showing->id);
                break;
            case Kind::Rewarded:
                SendRewarded(showing->listener, showing->id, "shown", "true");
                break;
        }
    }
    if (kind == Kind::Rewarded && countdown) {
        // The countdown stands at the full time until the ad counts as shown. Rounding up makes
        // 4.2 s left read as 5, and the text changes to earned exactly when rewardEarned() becomes
        // true.
        const double left = showing->shownSent
                                ? WebViewPlugin::kRewardSeconds - (RealNow() - showing->shownAt)
                                : WebViewPlugin::kRewardSeconds;
        countdown->SetText(left > 0 ? fmt::format("Reward in {} s", int(std::ceil(left))) : "Reward earned");
    }
}

// Reuses the window if it belongs to the running engine and has the right kind; otherwise it
// destroys the old one and builds anew. Interstitial and rewarded ads share one slot, so changing
// between them rebuilds it. Null means no engine is running.
WebViewWindow* EnsureWindow(Kind kind) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    State& st = S();
    const bool banner = kind == Kind::Banner;
    Ref<WebViewWindow>& slot = banner ? st.bannerBehaviour : st.overlayBehaviour;
    if (WebViewWindow* w = slot.get(); w && w->scene().engine() == engine && w->kind == kind) return w;
    if (WebViewWindow* w = slot.get()) engine->Destroy(&w->object());
    SceneObject* o =
        engine->persistentScene().CreateObject(banner ? "CrossPromoBanner" : "CrossPromoOverlay");
    auto* w = o->AddBehaviour<WebViewWindow>();
    // Each window uses its number and the next one, so the overlay's 950 and 951 lie above the
    // banner's 900 and 901.
    w->Build(kind, banner ? 900 : 950);
    (banner ? st.bannerWindow : st.overlayWindow) = Ref<SceneObject>(o);
    slot = Ref<WebViewWindow>(w);
    return w;
}

// Deactivates the window and keeps it, so that EnsureWindow can hand it out again.
void HideWindow(Ref<SceneObject>& window) {
    if (SceneObject* w = window.get()) w->SetActive(false);
}

// Shared path of both full-screen kinds. State changes only once the texture and the window both
// exist, so a refused or failed request leaves an ad already on screen untouched.
void ShowOverlay(Kind kind, const std::string& adId, const std::string& hostPath, const std::string& contents,
                 std::shared_ptr<NativeObject> listener) {
    State& st = S();
    // Comes before the first possible failure, since failures are reported through the bridge as
    // well.
    if (Engine* e = Engine::Current()) NativeBridge::Attach(*e);
    auto fail = [&](const std::string& why) {
        fmt::print(stderr, "web view: {} {} cannot be shown: {}\n",
                   kind == Kind::Rewarded ? "rewarded ad" : "interstitial", adId, why);
        // A rewarded ad reports failure as its shown event with "false", whereas an interstitial
        // has a message of its own.
        if (kind == Kind::Rewarded)
            SendRewarded(listener, adId, "shown", "false");
        else
            SendInterstitial("OnAdFailedToShow", adId);
    };
    if (st.overlayKind != WebViewPlugin::Overlay::None) return fail("another full-screen ad is on screen");
    SkipHostPage(hostPath);
    std::string why;
    auto texture = LoadCreative(contents, why);
    if (!texture) return fail(why);
    WebViewWindow* w = EnsureWindow(kind);
    if (!w) return fail("no engine is running");
    // The listener is moved away here, and fail refers to that same variable, so fail must not be
    // called from this point on.
    st.overlay = Showing{adId, std::move(listener)};
    st.overlayKind =
        kind == Kind::Rewarded ? WebViewPlugin::Overlay::Rewarded : WebViewPlugin::Overlay::Interstitial;
    w->Present(std::move(texture));
}

// Turns native arguments into texts and throws std::invalid_argument, naming the method, when
// NativeTexts rejects them.
std::vector<std::string> Texts(const NativeArguments& args, std::size_t count, const char* method) {
    std::vector<std::string> texts;
    std::string error;
    if (!NativeTexts(args, count, texts, error))
        throw std::invalid_argument(fmt::format("{} takes {} texts: {}", method, count, error));
    return texts;
}

}  // namespace

// Lists the class name, method name and handler of each static native call. The handlers check
// their arguments first, so a malformed call throws before any ad state changes.
std::vector<WebViewPlugin::Call> WebViewPlugin::StaticCalls() {
    const std::string banner(kBannerClass), interstitial(kInterstitialClass), rewarded(kRewardedClass);
    std::vector<Call> calls;
    calls.push_back({banner, "ShowBanner", [](const NativeArguments& args) {
                         auto t = Texts(args, 3, "ShowBanner");
                         ShowBanner(t[0], t[1], t[2]);
                     }});
    calls.push_back({banner, "HideBanner", [](const NativeArguments& args) {
                         // Called for its check alone: arguments given to a method without
                         // parameters are an error.
                         Texts(args, 0, "HideBanner");
                         HideBanner();
                     }});
    calls.push_back({banner, "UnloadBanner", [](const NativeArguments& args) {
                         Texts(args, 0, "UnloadBanner");
                         UnloadBanner();
                     }});
    calls.push_back({interstitial, "ShowInterstitial", [](const NativeArguments& args) {
                         auto t = Texts(args, 3, "ShowInterstitial");
                         ShowInterstitial(t[0], t[1], t[2]);
                     }});
    calls.push_back({rewarded, "ShowRewarded", [](const NativeArguments& args) {
                         // The count must be checked first, because the next statement indexes
                         // args[3].
                         if (args.size() != 4)
                             throw std::invalid_argument("ShowRewarded takes four arguments");
                         auto* listener = std::get_if<std::shared_ptr<NativeObject>>(&args[3]);
                         // Tested in this order: another argument type, a null object, then an
                         // object with the wrong interface.
                         if (!listener || !*listener || (*listener)->InterfaceName() != kListenerInterface)
                             throw std::invalid_argument("ShowRewarded takes a WebViewAdEventListner last");
                         auto t = Texts(NativeArguments(args.begin(), args.begin() + 3), 3, "ShowRewarded");
                         ShowRewarded(t[0], t[1], t[2], *listener);
                     }});
    return calls;
}

// Unlike a full-screen ad, a new banner replaces the current one. The old ad is told it was
// overridden before the new creative is loaded, so it hears this even if the new one fails;
// showing the same id again sends no such message.
void WebViewPlugin::ShowBanner(const std::string& adId, const std::string& hostPath,
                               const std::string& contents) {
    State& st = S();
    if (Engine* e = Engine::Current()) NativeBridge::Attach(*e);
    // A banner shown over another that was never unloaded takes its place.
    if (st.bannerLoaded && st.banner.id != adId) SendBanner("OnBannerOverriden", st.banner.id);
    SkipHostPage(hostPath);
    std::string why;
    auto texture = LoadCreative(contents, why);
    WebViewWindow* w = texture ? EnsureWindow(Kind::Banner) : nullptr;
    if (!w) {
        fmt::print(stderr, "web view: banner {} cannot be shown: {}\n", adId,
                   texture ? "no engine is running" : why);
        // A failed banner also takes down the one before it, so no old creative stays on screen
        // under a failed request.
        st.bannerLoaded = false;
        HideWindow(st.bannerWindow);
        SendBanner("OnBannerFailedToShow", adId);
        return;
    }
    st.banner = Showing{adId, nullptr};
    st.bannerLoaded = true;
    // Showing is also the way back from HideBanner; no separate call reveals a hidden banner.
    st.bannerHidden = false;
    w->Present(std::move(texture));
}

// Sends no message and keeps the banner loaded.
void WebViewPlugin::HideBanner() {
    State& st = S();
    st.bannerHidden = true;
    HideWindow(st.bannerWindow);
}

void WebViewPlugin::UnloadBanner() {
    State& st = S();
    HideWindow(st.bannerWindow);
    // The message goes out for a loaded banner only, so a second unload is silent.
    if (!st.bannerLoaded) return;
    st.bannerLoaded = false;
    SendBanner("OnBannerUnloaded", st.banner.id);
}

void WebViewPlugin::ShowInterstitial(const std::string& adId, const std::string& hostPath,
                                     const std::string& contents) {
    ShowOverlay(Kind::Interstitial, adId, hostPath, contents, nullptr);
}

void WebViewPlugin::ShowRewarded(const std::string& adId, const std::string& hostPath,
                                 const std::string& contents, std::shared_ptr<NativeObject> listener) {
    ShowOverlay(Kind::Rewarded, adId, hostPath, contents, std::move(listener));
}

std::string WebViewPlugin::bannerId() {
    return S().bannerLoaded ? S().banner.id : std::string();
}

// False between ShowBanner and the first drawn frame, although the banner is already loaded then.
bool WebViewPlugin::bannerVisible() {
    const State& st = S();
    return st.bannerLoaded && !st.bannerHidden && st.banner.shownSent;
}

WebViewPlugin::Overlay WebViewPlugin::overlay() {
    return S().overlayKind;
}

std::string WebViewPlugin::overlayId() {
    return S().overlayKind == Overlay::None ? std::string() : S().overlay.id;
}

// Counts from the shown message, not from the request, and the exact end of the time is enough. It
// reads the open overlay, so it is false once that has closed.
bool WebViewPlugin::rewardEarned() {
    const State& st = S();
    return st.overlayKind == Overlay::Rewarded && st.overlay.shownSent &&
           RealNow() - st.overlay.shownAt >= kRewardSeconds;
}

std::vector<std::string> WebViewPlugin::skippedPages() {
    return S().skipped;
}

// The window object may exist while hidden, so a non-null result does not mean a banner is
// visible.
SceneObject* WebViewPlugin::bannerWindow() {
    return S().bannerWindow.get();
}

SceneObject* WebViewPlugin::overlayWindow() {
    return S().overlayWindow.get();
}

// Taps before the shown message are dropped, so a click is never reported for a banner that has
// not been reported as shown.
bool WebViewPlugin::ClickBanner() {
    State& st = S();
    if (!st.bannerLoaded || st.bannerHidden || !st.banner.shownSent) return false;
    SendBanner("OnBannerClicked", st.banner.id);
    return true;
}

// The ad stays open after a click; CloseOverlay is what ends it.
bool WebViewPlugin::ClickOverlay() {
    State& st = S();
    if (st.overlayKind == Overlay::None || !st.overlay.shownSent) return false;
    if (st.overlayKind == Overlay::Rewarded)
        SendRewarded(st.overlay.listener, st.overlay.id, "click", "");
    else
        SendInterstitial("OnAdClicked", st.overlay.id);
    return true;
}

// Works even before the ad counts as shown; a rewarded ad then reports "false".
bool WebViewPlugin::CloseOverlay() {
    State& st = S();
    if (st.overlayKind == Overlay::None) return false;
    // Read before the state is cleared, because rewardEarned() looks at the open overlay.
    const bool earned = rewardEarned();
    // Copied because the report below still needs the id and the listener after the reset.
    // Clearing first frees the overlay, so a handler that reacts to the hidden event can show the
    // next ad.
    const Showing closed = st.overlay;
    const Overlay kind = st.overlayKind;
    st.overlayKind = Overlay::None;
    st.overlay = Showing{};
    HideWindow(st.overlayWindow);
    if (kind == Overlay::Rewarded)
        SendRewarded(closed.listener, closed.id, "hidden", earned ? "true" : "false");
    else
        SendInterstitial("OnAdHidden", closed.id);
    return true;
}

}  // namespace zumbra
