#!/usr/bin/env python3
"""Writes the game's screens as templates (content/templates/<Screen>.json): the settings popup,
the bee upgrade screen, the hive upgrade screen and the "no video" popup. Canvas units are
reference pixels of a 1080 x 1920 portrait screen; the canvas fits the width on narrower screens
and the height on wider ones, so a landscape window keeps the panels whole in the middle.

Run it after changing a layout: python3 tools/make_screens.py"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates")

INK = [0.32, 0.2, 0.12, 1]
WHITE = [1, 1, 1, 1]
PANEL = [1.0, 0.97, 0.9, 1]
SHADOW = [0.1, 0.08, 0.2, 0.45]
GREEN = [0.4, 0.75, 0.3, 1]
ORANGE = [1.0, 0.7, 0.15, 1]
GREY = [0.62, 0.6, 0.58, 1]
PURPLE = [0.18, 0.16, 0.32, 0.9]


def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectFrame", "anchorMin": list(anchor), "anchorMax": list(anchor), "sizeDelta": list(size),
            "anchoredPosition": list(pos), "pivot": list(pivot)}


def stretch():
    return {"type": "RectFrame", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def image(sprite="white", color=WHITE, raycast=False):
    return {"type": "Image", "sprite": sprite, "color": color, "raycastTarget": raycast}


def text(t, size, color=WHITE, align=1, shadow=True):
    b = {"type": "Text", "text": t, "fontSize": size, "color": color, "alignment": align}
    if shadow:
        b["shadowColor"] = SHADOW
        b["shadowOffset"] = [0, -4]
    return b


def obj(name, *behaviours, children=(), active=True):
    o = {"name": name, "behaviours": list(behaviours)}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def label(name, t, size, box, pos=(0, 0), color=WHITE, align=1, anchor=(0.5, 0.5), pivot=(0.5, 0.5), shadow=True):
    return obj(name, rect(anchor, box, pos, pivot), text(t, size, color, align, shadow))


def canvas(sort):
    return {"type": "Canvas", "referenceResolution": [1080, 1920], "sortOrder": sort}


def close_button(pos=(-24, -24)):
    return obj("CloseButton", rect((1, 1), (120, 120), pos, (1, 1)), image("circle", [0.9, 0.35, 0.3, 1], True),
               {"type": "Button"}, children=[label("Label", "X", 60, (120, 120), (0, 2))])


def switch(name, caption, pos):
    """A row that toggles: the caption left, an ON or OFF pill right (one of the two is shown)."""
    def pill(state, color, t, x):
        return obj(state, rect((1, 0.5), (200, 100), (-30, 0), (1, 0.5)), image("rounded", color),
                   children=[label("Label", t, 48, (200, 100), (0, 2))])
    return obj(name, rect((0.5, 0.5), (740, 150), pos), image("rounded", [0.93, 0.86, 0.74, 1], True),
               {"type": "Button"},
               children=[label("Caption", caption, 54, (440, 150), (40, 0), INK, 0, (0, 0.5), (0, 0.5), False),
                         pill("On", GREEN, "ON", 0), pill("Off", GREY, "OFF", 0)])


def link_button(name, caption, pos):
    return obj(name, rect((0.5, 0.5), (740, 120), pos), image("rounded", [0.36, 0.55, 0.85, 1], True),
               {"type": "Button"}, children=[label("Label", caption, 46, (740, 120), (0, 2))])


def settings():
    panel = obj("Panel", rect((0.5, 0.5), (860, 1060), (0, 0)), image("panel", PANEL), children=[
        label("Title", "Settings", 76, (700, 120), (0, 420), INK, shadow=False),
        switch("SoundButton", "Sound", (0, 220)),
        switch("HapticsButton", "Vibration", (0, 40)),
        link_button("PrivacyButton", "Privacy Policy", (-0, -150)),
        link_button("TermsButton", "Terms of Service", (0, -300)),
        close_button(),
    ])
    return obj("SettingsOverlay", canvas(5), {"type": "SettingsOverlay", "panelScale": 1.0}, children=[
        obj("BlackOverlay", stretch(), image("white", [0, 0, 0, 0], True), {"type": "Button"}),
        panel,
    ], active=False)


def buy_button(name, pos):
    """A PanelButton: a price face (orange) and a video face (green) of one button."""
    return obj(name, rect((0.5, 0), (380, 130), pos, (0.5, 0)), {"type": "PanelButton"}, {"type": "Button"},
               children=[
                   obj("CashFace", stretch(), image("panel", ORANGE, True),
                       children=[label("PriceLabel", "0<sprite index=2>", 56, (380, 130), (0, 4))]),
                   obj("VideoFace", stretch(), image("panel", GREEN, True),
                       children=[label("Label", "Free <sprite index=3>", 56, (380, 130), (0, 4))], active=False),
               ])


def upgrade_panel(name, kind, title, body, icon, y, variant, button):
    panel = obj("Panel", rect((0.5, 0), (900, 380), (0, y), (0.5, 0)), image("panel", PANEL), children=[
        obj("Icon", rect((0, 0.5), (190, 190), (40, 10), (0, 0.5)), image("circle", [1.0, 0.82, 0.3, 1]),
            children=[obj("Glyph", rect((0.5, 0.5), (130, 130), (0, 0)), image(icon, WHITE))]),
        label("Title", title, 58, (620, 80), (250, -36), INK, 0, (0, 1), (0, 1), False),
        label("Body", body, 40, (620, 70), (250, -116), [0.45, 0.33, 0.22, 1], 0, (0, 1), (0, 1), False),
        label("LevelLabel", "Level 1", 44, (260, 110), (250, 34), INK, 0, (0, 0), (0, 0), False),
        buy_button(button, (150, 24)),
    ])
    return obj(name, {"type": "RectFrame", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
               {"type": kind, "panelScale": 1.0, "adVariant": variant}, children=[panel], active=False)


def bee_upgrade():
    # Low on the screen, above where the thumb steers out of the building; no dimming, so the way
    # out stays visible and the joystick keeps working around the panels.
    return obj("BeeUpgradeScreen", canvas(4), {"type": "BeeUpgradeScreen"}, children=[
        obj("SafeArea", stretch(), {"type": "TopUINotchScript"}, children=[
            upgrade_panel("BeePanel", "BeeUpgradePanel", "Eating speed", "Eat flowers faster", "honey", 820,
                          "BEE_UPGRADE", "BuyBeeButton"),
            upgrade_panel("MagnetPanel", "MagnetUpgradePanel", "Honey magnet", "Pull honey from further away",
                          "hex", 410, "MAGNET_UPGRADE", "BuyMagnetButton"),
        ]),
    ])


def hive_upgrade():
    return obj("HiveUpgradeScreen", canvas(4), {"type": "HiveUpgradeScreen", "panelScale": 1.0,
                                                "adVariant": "HIVE_UPGRADE"}, children=[
        obj("Panel", rect((0.5, 0), (900, 380), (0, 520), (0.5, 0)), image("panel", PANEL), children=[
            obj("Icon", rect((0, 0.5), (190, 190), (40, 10), (0, 0.5)), image("circle", [1.0, 0.82, 0.3, 1]),
                children=[obj("Glyph", rect((0.5, 0.5), (130, 130), (0, 0)), image("hex", WHITE))]),
            label("Title", "Hive upgrade", 58, (620, 80), (250, -36), INK, 0, (0, 1), (0, 1), False),
            label("Body", "More bees for this hive", 40, (620, 70), (250, -116), [0.45, 0.33, 0.22, 1], 0, (0, 1),
                  (0, 1), False),
            label("LevelLabel", "Level 1", 44, (260, 110), (250, 34), INK, 0, (0, 0), (0, 0), False),
            buy_button("BuyHiveButton", (150, 24)),
        ]),
    ], active=False)


def no_video():
    return obj("NoVideoPopup", canvas(6), {"type": "UIPopup", "panelScale": 1.0, "shownAs": "NoVideoPopup"}, children=[
        obj("BlackOverlay", stretch(), image("white", [0, 0, 0, 0], True), {"type": "Button"}),
        obj("Panel", rect((0.5, 0.5), (820, 560), (0, 0)), image("panel", PANEL), children=[
            label("Title", "No video available", 62, (740, 100), (0, 160), INK, shadow=False),
            label("Body", "Please try again later<br>or check your connection.", 44, (740, 150), (0, 20),
                  [0.45, 0.33, 0.22, 1], shadow=False),
            obj("OkButton", rect((0.5, 0), (340, 120), (0, 50), (0.5, 0)), image("panel", GREEN, True),
                {"type": "Button"}, children=[label("Label", "OK", 56, (340, 120), (0, 4))]),
        ]),
    ], active=False)


def finish_building():
    """The offer to finish a part-paid island with a video: the video face of a PanelButton."""
    button = obj("FinishButton", rect((0.5, 0), (420, 130), (0, 60), (0.5, 0)), {"type": "PanelButton"},
                 {"type": "Button"}, children=[
                     obj("CashFace", stretch(), image("panel", ORANGE, True),
                         children=[label("PriceLabel", "", 56, (420, 130), (0, 4))], active=False),
                     obj("VideoFace", stretch(), image("panel", GREEN, True),
                         children=[label("Label", "Finish <sprite index=3>", 56, (420, 130), (0, 4))]),
                 ])
    return obj("FinishBuildingPopup", canvas(5), {"type": "RVPopup", "panelScale": 1.0,
                                                  "adVariant": "FINISH_BUILDING", "shownAs": "FinishBuildingScreen"}, children=[
        obj("BlackOverlay", stretch(), image("white", [0, 0, 0, 0], True)),
        obj("Panel", rect((0.5, 0.5), (860, 640), (0, 0)), image("panel", PANEL), children=[
            label("Title", "Finish it now!", 66, (740, 100), (0, 200), INK, shadow=False),
            label("Body", "Watch a video and this land<br>is yours at once", 46, (740, 150), (0, 50),
                  [0.45, 0.33, 0.22, 1], shadow=False),
            button,
            close_button(),
        ]),
    ], active=False)


HUD_PILL = [0.18, 0.16, 0.32, 0.5]


def hud():
    """The heads-up display: level bar with its badge and hint (top left), the settings gear below
    it, the honey, coin and diamond counters (top right), the small video offer (low in the middle,
    hidden) and the floating joystick's ring and handle (hidden until a finger is down). Drawn in
    this order; the joystick last, so it draws over the rest. Nothing here but the gear and the
    offer takes pointers: the finger steers through the rest."""
    level_bar = obj("LevelBar", rect((0, 1), (420, 64), (20, -40), (0, 1)), image("rounded", [0.18, 0.16, 0.32, 0.55]),
                    children=[
                        obj("Fill", rect((0, 0.5), (404, 48), (8, 0), (0, 0.5)), image("rounded", [1.0, 0.78, 0.16, 1.0])),
                        label("ExpLabel", "", 38, (420, 64)),
                        obj("LevelBadge", rect((1, 0.5), (112, 112), (30, 0)), image("circle", [0.98, 0.5, 0.22, 1.0]),
                            children=[obj("Rim", rect((0.5, 0.5), (112, 112), (0, 0)), image("ring", [1, 1, 1, 0.9])),
                                      label("LevelLabel", "", 54, (112, 112), (0, 2))]),
                    ])
    hint = obj("HintPanel", rect((0, 1), (460, 70), (20, -120), (0, 1)), image("rounded", [0.18, 0.16, 0.32, 0.7]),
               children=[label("Text", "Reach the next level!", 32, (460, 70))], active=False)
    gear = obj("SettingsButton", rect((0, 1), (104, 104), (20, -210), (0, 1)), image("circle", [0.18, 0.16, 0.32, 0.55], True),
               {"type": "Button"}, children=[obj("Icon", rect((0.5, 0.5), (72, 72), (0, 0)), image("gear", WHITE))])
    left = obj("LeftGameInfo", rect((0, 1), (560, 330), (30, -30), (0, 1)),
               {"type": "LevelProgressBar", "progressBar": "HudCanvas/SafeArea/LeftGameInfo/LevelBar/Fill",
                "rightCircle": "HudCanvas/SafeArea/LeftGameInfo/LevelBar/LevelBadge",
                "hintPanel": "HudCanvas/SafeArea/LeftGameInfo/HintPanel",
                "levelLabel": "HudCanvas/SafeArea/LeftGameInfo/LevelBar/LevelBadge/LevelLabel",
                "expLabel": "HudCanvas/SafeArea/LeftGameInfo/LevelBar/ExpLabel"},
               children=[level_bar, hint, gear])
    counters = []
    for i, (name, sprite) in enumerate([("Honey", "honey"), ("Coins", "coin"), ("Diamonds", "diamond")]):
        path = "HudCanvas/SafeArea/RightGameInfo/" + name
        counters.append(obj(name, rect((1, 1), (300, 84), (-10, -20 - 104 * i), (1, 1)), image("rounded", HUD_PILL),
                            {"type": "UICounter", "label": path + "/Label", "icon": path + "/Icon"},
                            children=[obj("Icon", rect((0, 0.5), (96, 96), (-10, 0), (0, 0.5)), image(sprite, WHITE)),
                                      label("Label", "0", 44, (200, 84), (-24, 0), WHITE, 2, (1, 0.5), (1, 0.5))]))
    right = obj("RightGameInfo", rect((1, 1), (400, 360), (-30, -30), (1, 1)), children=counters)
    offer = obj("RVSmallPopup", rect((0.5, 0), (620, 170), (0, 420)), image("rounded", [0.18, 0.16, 0.32, 0.85], True),
                {"type": "Button"},
                {"type": "RVSmallPopup", "frame": "HudCanvas/SafeArea/RVSmallPopup",
                 "caption": "HudCanvas/SafeArea/RVSmallPopup/Caption", "button": "HudCanvas/SafeArea/RVSmallPopup"},
                children=[obj("Icon", rect((0, 0.5), (120, 120), (30, 0), (0, 0.5)), image("video", WHITE)),
                          label("Caption", "", 40, (440, 150), (-24, 0), WHITE, 1, (1, 0.5), (1, 0.5))], active=False)
    ring = obj("JoystickRing", rect((0, 0), (330, 330), (0, 0)), image("ring", [1, 1, 1, 0]),
               children=[obj("Handle", rect((0.5, 0.5), (150, 150), (0, 0)), image("circle", [1, 1, 1, 0]))])
    return obj("HudCanvas", canvas(0), children=[
        obj("SafeArea", stretch(), {"type": "SafeAreaFitter"}, children=[left, right, offer, ring]),
    ])


SCREENS = {
    "HudCanvas": ("The heads-up display.", hud),
    "SettingsOverlay": ("The settings popup: sound and vibration switches, the policy links.", settings),
    "BeeUpgradeScreen": ("The upgrade building's screen: eating speed and magnet panels.", bee_upgrade),
    "HiveUpgradeScreen": ("A swarm hive's upgrade panel.", hive_upgrade),
    "FinishBuildingPopup": ("The offer to finish a part-paid island with a video.", finish_building),
    "NoVideoPopup": ("Shown when a video button finds no video to show.", no_video),
}


def main():
    for name, (comment, build) in SCREENS.items():
        doc = build()
        doc = {"comment": comment + " Written by tools/make_screens.py.", **doc}
        with open(os.path.join(OUT, name + ".json"), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
