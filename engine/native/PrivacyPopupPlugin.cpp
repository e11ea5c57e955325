/*
 * Simulates a modal consent popup: native calls store its texts and pause setting, a window on the
 * engine's persistent scene draws it, and accepting it sends a message to a fixed scene object
 * through NativeBridge. Showing, accepting and dismissing go through one State per engine context,
 * which the window reads each frame while the popup is up. Buttons, the Escape key and a scripted
 * player end in the same static methods, so headless and interactive runs share one path. The
 * window is built once per engine and then hidden and refilled, and its labels must exist before
 * they are filled.
 */
#include "engine/native/PrivacyPopupPlugin.h"

#include <fmt/core.h>

#include <charconv>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/device/SystemBrowser.h"
#include "engine/input/Input.h"
#include "engine/native/NativeBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "engine/ui/UIAtlas.h"

namespace zumbra {

namespace {

class PrivacyPopupWindow;

// The flags here decide what is going on, not the window: showing can be true with no window at
// all, when no engine is running.
struct State {
    bool pauseApp = false;
    bool showing = false;
    PrivacyPopupPlugin::Texts texts;
    PopupPlayer player;
    // Counts calls to show the popup, including those made while it is already up and those
    // accepted at once.
    int shown = 0;
    int cancelMessages = 0;
    double shownAt = 0;       // real time of the engine when it appeared
    // Negative means no message is up. FrameUpdate, Hide and a new showing put it back to -1.
    double cancelUntil = -1;  // real time until which the cancel message stays
    Ref<SceneObject> window;
    Ref<PrivacyPopupWindow> behaviour;
    // The pause we put on the engine, to take it off again.
    Engine* pausedEngine = nullptr;
    // Meaningful only while pausedEngine is set.
    float savedTimeScale = 1.0f;
};

// The popup of one engine context.
State& S() {
    return EngineContext::Get().Module<State>();
}

// Unscaled, because the popup may set the time scale to 0 and its timers must still run. Without
// an engine the time is 0.
double RealNow() {
    Engine* e = Engine::Current();
    return e ? e->unscaledTime() : 0.0;
}

// Breaks plain words into lines no wider than maxWidth (canvas units) at fontSize; explicit breaks stay.
std::string Wrap(const std::string& text, float fontSize, float maxWidth) {
    const UIAtlas& atlas = UIAtlas::Get();
    TextBlock block;
    // Measures by laying the text out with the atlas, so the breaks follow the real glyph widths.
    // The block is reused between measurements.
    auto width = [&](const std::string& s) {
        atlas.Layout(s, fontSize, 0, 1.0f, block);
        return block.size.x;
    };
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t br = text.find("<br>", start);
        const std::string paragraph =
            text.substr(start, br == std::string::npos ? std::string::npos : br - start);
        std::string line;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            std::size_t j = paragraph.find(' ', i);
            const std::string word = paragraph.substr(i, j == std::string::npos ? std::string::npos : j - i);
            i = j == std::string::npos ? paragraph.size() : j + 1;
            // Runs of spaces collapse to one, since the empty words between them are skipped.
            if (word.empty()) continue;
            const std::string candidate = line.empty() ? word : line + " " + word;
            // Greedy filling: if "aa bb" fits and "aa bb cc" does not, the result is "aa
            // bb<br>cc". A single word wider than maxWidth is not split; the check for an empty
            // line keeps a blank line from appearing before it.
            if (!line.empty() && width(candidate) > maxWidth) {
                out += line + "<br>";
                line = word;
            } else {
                line = candidate;
            }
        }
        out += line;
        if (br == std::string::npos) break;
        out += "<br>";
        // 4 is the length of "<br>".
        start = br + 4;
    }
    return out;
}

const glm::vec4 kInk(0.22f, 0.16f, 0.11f, 1.0f);
const glm::vec4 kPanel(1.0f, 0.97f, 0.9f, 1.0f);
const glm::vec4 kLinkFace(0.87f, 0.92f, 1.0f, 1.0f);
const glm::vec4 kLinkInk(0.13f, 0.33f, 0.75f, 1.0f);
const glm::vec4 kAcceptFace(0.33f, 0.68f, 0.27f, 1.0f);
const glm::vec4 kCancelInk(0.78f, 0.16f, 0.12f, 1.0f);
// Used both for the size of the content frame and for wrapping its text, so the two must stay one
// value. In the 900 wide panel it leaves 120 units over.
constexpr float kContentWidth = 780.0f;
constexpr float kContentFont = 44.0f;

// The popup on screen: a dimmed screen that only shows the cancel message when tapped, a panel with
// the texts, two link buttons and the accept button.
class PrivacyPopupWindow : public Behaviour {
public:
    Text* title = nullptr;
    Text* content = nullptr;
    Text* termsLabel = nullptr;
    Text* privacyLabel = nullptr;
    Text* acceptLabel = nullptr;
    Text* cancel = nullptr;

    // Creates the objects and sets the label pointers that Fill and TryDismiss use without a
    // check, so it has to run once, right after the behaviour is added.
    void Build() {
        Scene& s = scene();
        auto* canvas = object().AddBehaviour<Canvas>();
        canvas->sortOrder = 1000;  // above every game screen
        auto frame = [&](const char* name, SceneObject* parent, glm::vec2 size, glm::vec2 pos) {
            SceneObject* o = s.CreateObject(name, parent);
            o->AddBehaviour<RectFrame>()->SetAnchored({0.5f, 0.5f}, size, pos);
            return o;
        };
        auto text = [&](const char* name, SceneObject* parent, glm::vec2 size, glm::vec2 pos, float fontSize,
                        glm::vec4 color) {
            auto* t = frame(name, parent, size, pos)->AddBehaviour<Text>();
            t->fontSize = fontSize;
            t->color = color;
            return t;
        };
        // Takes a plain function pointer, so a click handler can capture nothing; the plug-in's
        // static methods look up the state when the click happens.
        auto button = [&](const char* name, SceneObject* parent, glm::vec2 size, glm::vec2 pos,
                          glm::vec4 face, void (*onClick)()) {
            SceneObject* o = frame(name, parent, size, pos);
            auto* image = o->AddBehaviour<Image>();
            image->sprite = "rounded";
            image->color = face;
            o->AddBehaviour<Button>()->onClick.Subscribe([onClick] { onClick(); });
            return o;
        };

        SceneObject* dim = s.CreateObject("Dim", &object());
        dim->AddBehaviour<RectFrame>()->SetStretch();
        dim->AddBehaviour<Image>()->color = {0.0f, 0.0f, 0.0f, 0.6f};
        auto* dimButton = dim->AddBehaviour<Button>();
        // The dimmed screen is a button only to catch taps; equal colours keep it from changing
        // tint when pressed.
        dimButton->pressedColor = dimButton->normalColor;
        dimButton->onClick.Subscribe([] { PrivacyPopupPlugin::TryDismiss(); });

        SceneObject* panel = frame("Panel", &object(), {900, 1060}, {0, 0});
        auto* panelImage = panel->AddBehaviour<Image>();
        panelImage->sprite = "panel";
        panelImage->color = kPanel;

        title = text("Title", panel, {820, 110}, {0, 410}, 64, kInk);
        content = text("Content", panel, {kContentWidth, 300}, {0, 215}, kContentFont, kInk);
        // The two link buttons are 400 wide and placed 430 apart (-215 and 215), which leaves a
        // gap of 30.
        termsLabel = text("Label",
                          button("TermsButton", panel, {400, 120}, {-215, -90}, kLinkFace,
                                 [] { PrivacyPopupPlugin::OpenTermsOfService(); }),
                          {400, 120}, {0, 0}, 38, kLinkInk);
        privacyLabel = text("Label",
                            button("PrivacyButton", panel, {400, 120}, {215, -90}, kLinkFace,
                                   [] { PrivacyPopupPlugin::OpenPrivacyPolicy(); }),
                            {400, 120}, {0, 0}, 38, kLinkInk);
        cancel = text("CancelMessage", panel, {840, 90}, {0, -235}, 38, kCancelInk);
        acceptLabel = text("Label",
                           button("AcceptButton", panel, {660, 150}, {0, -385}, kAcceptFace,
                                  [] { PrivacyPopupPlugin::Accept(); }),
                           {660, 150}, {0, 0}, 52, glm::vec4(1.0f));
        cancel->object().SetActive(false);
    }

    // Runs at every showing that has a window, so a reused window gets the new texts and starts
    // without the cancel message.
    void Fill(const PrivacyPopupPlugin::Texts& t) {
        title->SetText(t.title);
        content->SetText(Wrap(t.content, kContentFont, kContentWidth));
        termsLabel->SetText(t.termsButtonLabel);
        privacyLabel->SetText(t.privacyButtonLabel);
        acceptLabel->SetText(t.acceptButtonLabel);
        // 38 and 840 repeat the font size and width given to CancelMessage in Build; change them
        // together.
        cancel->SetText(Wrap(t.cancelMessage, 38, 840));
        cancel->object().SetActive(false);
    }

    // The order matters: an expired cancel message is hidden before Escape is read, so a press in
    // that same frame brings it back for a full period. With a popup shown at 10.0 and an Escape
    // at 12.0, the message goes at the first frame from 15.0 on.
    void FrameUpdate() override {
        State& st = S();
        if (!st.showing) return;
        const double now = RealNow();
        if (st.cancelUntil >= 0 && now >= st.cancelUntil) {
            st.cancelUntil = -1;
            cancel->object().SetActive(false);
        }
        if (Engine* e = scene().engine(); e && e->input().KeyPressed(Key::Escape))
            PrivacyPopupPlugin::TryDismiss();
        // A delay of 0 accepts on the first update with the popup up, so unlike the player who
        // accepts at once it does build the window.
        if (st.player.kind == PopupPlayer::Kind::AcceptAfter && now - st.shownAt >= st.player.seconds)
            PrivacyPopupPlugin::Accept();
    }

    void OnDestroy() override {
        // The engine is going away with the popup: nothing to unpause any more.
        State& st = S();
        // Compared with this window's own engine, so a pause held on another engine is kept.
        if (st.pausedEngine == scene().engine()) st.pausedEngine = nullptr;
    }
};

// Reuses the window if it still exists and belongs to this engine; otherwise builds a new one and
// points the state at it.
PrivacyPopupWindow* EnsureWindow(Engine& engine) {
    State& st = S();
    if (PrivacyPopupWindow* w = st.behaviour.get(); w && w->scene().engine() == &engine) return w;
    // Outside the world scenes, so a world may load behind it.
    SceneObject* o =
        engine.persistentScene().CreateObject(std::string(PrivacyPopupPlugin::kWindowObjectName));
    auto* w = o->AddBehaviour<PrivacyPopupWindow>();
    w->Build();
    st.window = Ref<SceneObject>(o);
    st.behaviour = Ref<PrivacyPopupWindow>(w);
    return w;
}

void Pause(Engine& engine) {
    State& st = S();
    // A second showing while paused must not save again: it would store 0 as the old time scale,
    // and Unpause would then leave the game frozen.
    if (st.pausedEngine == &engine) return;
    st.pausedEngine = &engine;
    st.savedTimeScale = engine.timeScale();
    engine.SetTimeScale(0.0f);
}

void Unpause() {
    State& st = S();
    // The stored pointer is followed only if it is the current engine; in either case the pause is
    // forgotten afterwards.
    if (st.pausedEngine && st.pausedEngine == Engine::Current())
        st.pausedEngine->SetTimeScale(st.savedTimeScale);
    st.pausedEngine = nullptr;
}

// Shared end of a showing: clears the flags, hides the window and gives the time scale back.
void Hide() {
    State& st = S();
    st.showing = false;
    st.cancelUntil = -1;
    // Hidden, not destroyed: this may run inside the canvas's own pointer handling.
    if (SceneObject* w = st.window.get()) w->SetActive(false);
    Unpause();
}

}  // namespace

// "accept-after=2.5" gives 2.5 seconds. "accept-after=5s" is refused because the number must reach
// the end of the text, and so is "accept-after=" with nothing behind it. from_chars also reads
// "inf" and "nan", and a NaN would pass both range comparisons, hence the isfinite check.
std::optional<PopupPlayer> PopupPlayer::Parse(std::string_view text) {
    if (text == "accept") return AcceptAtOnce();
    if (text == "never") return Never();
    constexpr std::string_view prefix = "accept-after=";
    if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::string number(text.substr(prefix.size()));
    if (number.empty()) return std::nullopt;
    double seconds = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(seconds) || seconds < 0 ||
        seconds > 86400)
        return std::nullopt;
    return AcceptAfter(float(seconds));
}

// Read when the popup is shown, so changing it while one is up does not pause or unpause the
// engine.
void PrivacyPopupPlugin::ConfigureTosAndPrivacyPolicyPopup(bool pauseAppWhenDisplayingPopup) {
    S().pauseApp = pauseAppWhenDisplayingPopup;
}

void PrivacyPopupPlugin::ShowTosAndPrivacyPolicyPopup(const Texts& texts) {
    State& st = S();
    st.texts = texts;
    ++st.shown;
    // A repeated call while the popup is up keeps the first time, so an accept-after delay is not
    // restarted by it.
    if (!st.showing) st.shownAt = RealNow();
    st.showing = true;
    st.cancelUntil = -1;
    Engine* engine = Engine::Current();
    // Comes before the early Accept below, which queues a message that an attached engine has to
    // deliver.
    if (engine) NativeBridge::Attach(*engine);
    // A player who accepts at once never sees it: no window, no paused frame.
    if (st.player.kind == PopupPlayer::Kind::Accept) {
        Accept();
        return;
    }
    if (engine) {
        PrivacyPopupWindow* w = EnsureWindow(*engine);
        w->Fill(texts);
        w->object().SetActive(true);
        if (st.pauseApp) Pause(*engine);
    }
}

// Wraps the two calls for the registry. Wrong arguments throw, and NativePlugins::CallStatic turns
// that into a log line and a false result.
std::vector<std::pair<std::string, NativePlugins::StaticMethod>> PrivacyPopupPlugin::StaticCalls() {
    std::vector<std::pair<std::string, NativePlugins::StaticMethod>> calls;
    calls.emplace_back("ConfigureTosAndPrivacyPolicyPopup", [](const NativeArguments& args) {
        const bool* pause = args.size() == 1 ? std::get_if<bool>(&args[0]) : nullptr;
        if (!pause) throw std::invalid_argument("ConfigureTosAndPrivacyPolicyPopup takes one bool");
        ConfigureTosAndPrivacyPolicyPopup(*pause);
    });
    calls.emplace_back("ShowTosAndPrivacyPolicyPopup", [](const NativeArguments& args) {
        std::vector<std::string> t;
        std::string error;
        if (!NativeTexts(args, 8, t, error))
            throw std::invalid_argument("ShowTosAndPrivacyPolicyPopup takes eight texts: " + error);
        // Filled by position, so the order of the fields in Texts is the order of the native
        // arguments: t[5] and t[6] are the links, t[7] the cancel message.
        ShowTosAndPrivacyPolicyPopup({t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]});
    });
    return calls;
}

// While a popup is up, an accept-after player takes effect at the next update, counted from when
// it appeared; accepting at once is looked at only when the popup is shown.
void PrivacyPopupPlugin::SetPlayer(PopupPlayer player) {
    S().player = player;
}

PopupPlayer PrivacyPopupPlugin::player() {
    return S().player;
}

bool PrivacyPopupPlugin::IsShowing() {
    return S().showing;
}

bool PrivacyPopupPlugin::pausesApp() {
    return S().pauseApp;
}

const PrivacyPopupPlugin::Texts& PrivacyPopupPlugin::texts() {
    return S().texts;
}

int PrivacyPopupPlugin::timesShown() {
    return S().shown;
}

int PrivacyPopupPlugin::cancelMessagesShown() {
    return S().cancelMessages;
}

bool PrivacyPopupPlugin::cancelMessageVisible() {
    return S().showing && S().cancelUntil >= 0;
}

// Also returns the window while it is hidden between showings.
SceneObject* PrivacyPopupPlugin::window() {
    return S().window.get();
}

// The check on showing lets a showing be accepted once, so a tap and an elapsed delay in the same
// frame send one message. The popup is already hidden and the time scale restored when the message
// is queued; the receiver hears of it at a later delivery.
void PrivacyPopupPlugin::Accept() {
    State& st = S();
    if (!st.showing) return;
    Hide();
    NativeBridge::SendMessage(std::string(kReceiverObjectName), std::string(kClosedMethod), "accepted");
}

// Each attempt is counted and starts the three seconds anew. Without a window the state changes
// just the same, so headless runs can check it.
void PrivacyPopupPlugin::TryDismiss() {
    State& st = S();
    if (!st.showing) return;
    ++st.cancelMessages;
    st.cancelUntil = RealNow() + kCancelMessageSeconds;
    if (PrivacyPopupWindow* w = st.behaviour.get()) w->cancel->object().SetActive(true);
}

// False without touching the browser when no popup is up. Opening a link leaves the popup showing.
bool PrivacyPopupPlugin::OpenTermsOfService() {
    return IsShowing() && SystemBrowser::OpenURL(S().texts.termsUrl);
}

bool PrivacyPopupPlugin::OpenPrivacyPolicy() {
    return IsShowing() && SystemBrowser::OpenURL(S().texts.privacyUrl);
}

}  // namespace zumbra
