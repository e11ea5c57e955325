#!/usr/bin/env python3
"""Writes the starter world files content/worlds/World_*.json from the compact layouts below.

A layout is a grid of 20x20 islands: each cell is
  "S" free start island, "h<n>" island priced n honey, "m<n>" priced n money,
  "b<id>" bridge (price and level from the world's balance), "E<n>" the exit priced n diamonds, "." sea.
"""
import json
import pathlib

SIZE = 20.0

WORLDS = {
    "World_C": (2, ["E500 .    .   ",
                    "h40  b3   h60 ",
                    "h20  m10  h30 ",
                    "S    h5   b2  ",
                    "S    b1   h15 "]),
    "World_D": (3, ["E250 h80  .   ",
                    "m30  b3   h60 ",
                    "h20  h25  b2  ",
                    "S    h10  b1  "]),
    "World_A": (4, ["E1500 .    .    .  ",
                    "h300  b3   h200 m40",
                    "m60   h120 b2   h90",
                    "S     h40  h60  b1 ",
                    "S     h20  m20  h30"]),
    "World_B": (5, ["E20000 .     .     .     .   ",
                    "h900   b7    h800  m300  b6  ",
                    "m200   h600  b5    h500  h400",
                    "h250   b4    h300  m100  h350",
                    "b3     h150  h200  b2    h180",
                    "S      h60   h80   b1    h100"]),
}

FLOWER_TYPES = [(0, False), (1, False), (2, False), (0, True), (1, True), (2, True)]


def obj(name, position=None, behaviours=None, children=None, **extra):
    o = {"name": name}
    if position is not None:
        o["position"] = position
    o.update(extra)
    if behaviours:
        o["behaviours"] = behaviours
    if children:
        o["children"] = children
    return o


def build(name, world_id, rows):
    islands, markers, flowers = [], [], []
    bee_pos = None
    nrows = len(rows)
    for r, row in enumerate(rows):
        for c, cell in enumerate(row.split()):
            if cell == ".":
                continue
            x = c * SIZE
            z = (nrows - 1 - r) * SIZE
            kind, arg = cell[0], cell[1:]
            iname = f"Island_{c}_{nrows - 1 - r}"
            free = kind == "S"
            y = 0.0 if free else -1.0
            inner = {"type": "Island", "unlockCurrency": 0}
            price = int(arg) if arg else 10
            if kind == "m":
                inner["unlockCurrency"] = 1
            if kind == "b":
                inner = {"type": "Bridge", "bridgeId": int(arg), "levelToUnlock": 1, "unlockCurrency": 0}
                price = 10
            if kind == "E":
                inner = {"type": "ExitIsland", "unlockCurrency": 2}
            islands.append(obj(iname, [x, y, z],
                               behaviours=[{"type": "BoxCollider", "size": [SIZE, 2, SIZE], "center": [0, -1, 0]},
                                           {"type": "IslandData", "price": price}],
                               children=[obj("Island", behaviours=[inner])]))
            markers.append(obj(f"{iname}_vis", [x, 0, z],
                               behaviours=[{"type": "BoxCollider", "size": [SIZE, 2, SIZE]},
                                           {"type": "ObjVisibility", "visObject": f"Islands/{iname}/Island"}]))
            if kind in "Sh":
                for k in range(2):
                    t, big = FLOWER_TYPES[(len(flowers)) % len(FLOWER_TYPES)]
                    fx = x - 4 + 8 * k
                    flowers.append(obj(f"Flower_{len(flowers)}", [fx, 0, z + 3],
                                       behaviours=[{"type": "Flower", "flowerType": t, "isBig": big}]))
            if free and bee_pos is None:
                bee_pos = [x, 2, z]
    bx, by, bz = bee_pos
    return {
        "name": name,
        "objects": [
            obj("GameManager", behaviours=[{"type": "GameManager", "worldId": world_id, "cameraDelta": [0, 40, -28]}]),
            obj("Main Camera", [bx, 42, bz - 28], rotation=[55, 0, 0],
                behaviours=[{"type": "Camera", "fieldOfView": 40}]),
            obj("Visibility", [bx, 0, bz], behaviours=[{"type": "BoxCollider", "isTrigger": True, "size": [60, 100, 60]},
                                                        {"type": "VisibilityManager"}]),
            obj("SeaContainer", [bx, 0, bz], children=[obj("Sea", [0, -5, 0], behaviours=[{"type": "WaterScaler"}])]),
            obj("Bee", bee_pos, behaviours=[{"type": "Bee"}, {"type": "SphereCollider", "isTrigger": True, "radius": 1.5}]),
            obj("Joystick", behaviours=[{"type": "TouchJoystick"}]),
            obj("UI", behaviours=[{"type": "UIManager"}, {"type": "GameOverlay"}]),
            obj("Flowers", behaviours=[{"type": "FlowersManager"}, {"type": "FlowerParticles"}], children=flowers),
            obj("Islands", children=islands),
            obj("Markers", children=markers),
        ],
    }


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "content" / "worlds"
    out.mkdir(parents=True, exist_ok=True)
    for name, (wid, rows) in WORLDS.items():
        (out / f"{name}.json").write_text(json.dumps(build(name, wid, rows), indent=1) + "\n")


if __name__ == "__main__":
    main()
