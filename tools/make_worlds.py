#!/usr/bin/env python3
"""Writes the starter world files content/worlds/World_*.json from the compact layouts below, and
the small worlds the tests and benchmarks load (tests/fixtures/content/worlds/Bee*.json).

A layout is a grid of 20x20 islands: each cell is
  "S" free start island, "F" another free island, "h<n>" island priced n honey, "m<n>" priced n money,
  "b<id>" bridge (price and level from the world's balance), "E<n>" the exit priced n diamonds, "." sea.
Free and honey islands carry flowers: each island's flowers stand in its "Flowers" container,
given as (x, z offset from the island's centre, flower type, bigger variant).
The three flower types (petal count and shapes, economies with hexesPerEmit) are authored on
the FlowersManager; the world's balance record replaces base times and honey where it has them.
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
# Where the flowers of an island stand (offsets from its centre), in planting order.
FLOWER_SPOTS = [(-4, 3), (4, 3), (-5, -5), (5, -5)]

PETAL_LOOKS = {
    0: ({"length": 2.0, "width": 0.9, "cup": 0.25, "baseColor": "#fff6d8", "tipColor": "#ffffff"},
        {"length": 1.85, "width": 0.85, "cup": 0.25, "baseColor": "#fff0c8", "tipColor": "#fff9ec"}),
    1: ({"length": 2.4, "width": 1.1, "cup": 0.3, "baseColor": "#ffd2e1", "tipColor": "#ff8fb4"},
        {"length": 2.2, "width": 1.05, "cup": 0.3, "baseColor": "#ffc4d8", "tipColor": "#ff7aa6"}),
    2: ({"length": 2.9, "width": 1.3, "cup": 0.35, "baseColor": "#e3d4ff", "tipColor": "#a77bff"},
        {"length": 2.7, "width": 1.25, "cup": 0.35, "baseColor": "#d9c6ff", "tipColor": "#9568f5"}),
}


def flower_def(t, petals, honey, honey_big, per_emit, per_emit_big, eat=1.0, eat_big=1.5):
    a, b = PETAL_LOOKS[t]
    return {"petalsCount": petals, "petalA": a, "petalB": b,
            "economy": {"eatTimeMultiplier": eat, "totalHoney": honey, "hexesPerEmit": per_emit,
                        "reviveTimeMultiplier": 1},
            "economyBigger": {"eatTimeMultiplier": eat_big, "totalHoney": honey_big, "hexesPerEmit": per_emit_big,
                              "reviveTimeMultiplier": 1}}


def flowers_manager(base_eat=3.0, base_hex=2.0, base_revive=230.0, defs=None):
    defs = defs or {"smallFlower": flower_def(0, 5, 5, 10, 2, 2),
                    "middleFlower": flower_def(1, 6, 10, 20, 2, 3, 1.5, 2.0),
                    "bigFlower": flower_def(2, 8, 20, 40, 3, 4, 2.0, 2.5)}
    m = {"type": "FlowersManager", "baseEatTime": base_eat, "baseHexInterval": base_hex,
         "baseReviveTime": base_revive}
    m.update(defs)
    return m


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


def island_object(iname, x, z, y, price, inner, flowers, path):
    container = f"{path}/{iname}/Island/Flowers"
    inner = dict(inner)
    inner.update({"box": f"{path}/{iname}/Island/Box", "pricePanel": f"{path}/{iname}/Island/PricePanel",
                  "flowersContainer": container, "textLabel": f"{path}/{iname}/Island/PricePanel/Label"})
    return obj(iname, [x, y, z],
               behaviours=[{"type": "BoxCollider", "size": [SIZE, 12, SIZE], "center": [0, 0, 0]},
                           {"type": "IslandData", "price": price}],
               children=[obj("Island", behaviours=[inner],
                             children=[obj("Box"),
                                       obj("PricePanel", children=[obj("Label", [0, 0, 0],
                                                                       behaviours=[{"type": "CurrencyLabel"}])]),
                                       obj("Flowers", children=flowers)])])


def plant(flowers_so_far, count, spots=FLOWER_SPOTS):
    out = []
    for k in range(count):
        t, big = FLOWER_TYPES[(flowers_so_far + k) % len(FLOWER_TYPES)]
        dx, dz = spots[k % len(spots)]
        out.append(obj(f"Flower_{flowers_so_far + k}", [dx, 0, dz],
                       behaviours=[{"type": "Flower", "flowerType": t, "isBig": big}]))
    return out


def build(name, world_id, rows, flowers_per_island=2, manager=None, bee_speed=None):
    islands, markers = [], []
    nflowers = 0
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
            free = kind in "SF"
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
            flowers = plant(nflowers, flowers_per_island) if kind in "SFh" else []
            nflowers += len(flowers)
            islands.append(island_object(iname, x, z, y, price, inner, flowers, "Islands"))
            markers.append(obj(f"{iname}_vis", [x, 0, z],
                               behaviours=[{"type": "BoxCollider", "size": [SIZE, 2, SIZE]},
                                           {"type": "ObjVisibility", "visObject": f"Islands/{iname}/Island"}]))
            if kind == "S" and bee_pos is None:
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
            obj("Bee", bee_pos, behaviours=[dict({"type": "Bee"}, **({"maxSpeed": bee_speed} if bee_speed else {})),
                                            {"type": "SphereCollider", "isTrigger": True, "radius": 1.5}]),
            obj("Joystick", behaviours=[{"type": "TouchJoystick"}]),
            obj("UI", behaviours=[{"type": "UIManager"}, {"type": "GameOverlay"}]),
            obj("FlowersManager", behaviours=[manager or flowers_manager()]),
            obj("FlowerParticles", behaviours=[{"type": "FlowerParticles"}]),
            obj("Islands", children=islands),
            obj("Markers", children=markers),
        ],
    }


# Test worlds. World id 90 has no built-in balance record, so the authored flower values hold.
# BeeWorld: start island with flowers, a free island above it, locked neighbours priced in honey
# and money. BeeBench: a 3x3 block of free islands, four flowers each.
FIXTURE_FLOWERS = flowers_manager(
    base_eat=1.0, base_hex=2.0, base_revive=20.0,
    defs={"smallFlower": flower_def(0, 5, 5, 10, 2, 2),
          "middleFlower": flower_def(1, 6, 12, 24, 3, 3, 1.5, 2.0),
          "bigFlower": flower_def(2, 8, 40, 80, 4, 4, 2.0, 2.5)})
FIXTURES = {
    "BeeWorld": (90, ["F    m5 ",
                      "S    h10"], 2),
    "BeeBench": (90, ["F  F  F ",
                      "F  S  F ",
                      "F  F  F "], 4),
}


def write(path, world):
    path.write_text(json.dumps(world, indent=1) + "\n")


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out = root / "content" / "worlds"
    out.mkdir(parents=True, exist_ok=True)
    for name, (wid, rows) in WORLDS.items():
        write(out / f"{name}.json", build(name, wid, rows))
    fixtures = root / "tests" / "fixtures" / "content" / "worlds"
    fixtures.mkdir(parents=True, exist_ok=True)
    for name, (wid, rows, per_island) in FIXTURES.items():
        write(fixtures / f"{name}.json", build(name, wid, rows, per_island, FIXTURE_FLOWERS))


if __name__ == "__main__":
    main()
