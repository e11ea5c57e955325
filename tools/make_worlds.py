#!/usr/bin/env python3
"""Writes the starter world files content/worlds/World_*.json from the compact layouts below, and
the small worlds the tests and benchmarks load (tests/fixtures/content/worlds/Bee*.json).

A layout is a grid of 20x20 islands (row 0 is the far side, +z): each cell is
  "S" free start island, "F" another free island, "h<n>" island priced n honey, "m<n>" priced n money,
  "b<id>" bridge (authored price and level from the world's balance list), "r<id>" a bridge that is
  also video-locked, "u<n>" key-locked island priced n honey (its far edge opens with a key item),
  "E<n>:<d>" the exit island priced n honey whose gate costs d diamonds, "." sea.
Free, honey and key-locked islands carry flowers: each island's flowers stand in its "Flowers"
container, given as (x, z offset from the island's centre, flower type, bigger variant).
The three flower types (petal count and shapes, economies with hexesPerEmit) are authored on
the FlowersManager; the world's balance record replaces base times and honey where it has them.
OBJECTS places what stands on the islands by cell (col, row from the bottom): obstacles, the key
items of the key-locked islands and padlocks, and placeholders with ids for the objects of later
kinds (hives, windmills, upgrade building, swarm, chests, cages, tutorial steps). Every authored
id is world id * 1000 + n, so ids never repeat across worlds; `zumbra validate` checks it.
Keys, padlocks, the lock markers of key-locked edges and the hint panels come from the templates
in content/templates (which the look of each names); the fixtures' content links to them.
"""
import json
import math
import pathlib

SIZE = 20.0

WORLDS = {
    "World_C": (2, ["E100:500 .    .    .    .   ",
                    "h40      b3   h60  .    h50 ",
                    ".        .    b2   .    u30 ",
                    "S        h5   h10  b1   m20 ",
                    "S        h15  .    .    .   "]),
    "World_D": (3, [".     .     .     E200:250 .    ",
                    "h90   b3    h80   h100     .    ",
                    "m30   .     .     b2       h70  ",
                    "h20   h25   h30   h40      u60  ",
                    "S     F     b1    .        m50  ",
                    "S     h10   .     .        .    "]),
    "World_A": (4, ["E300:1500 .     .     .     .     .   ",
                    "h300      h250  b3    h400  m90   .   ",
                    "m60       .     .     h200  .     h180",
                    "h120      h90   h100  b2    h150  u160",
                    "h40       .     m40   h60   .     m70 ",
                    "S         F     h30   .     b1    h50 ",
                    "S         h20   m20   h35   h45   .   "]),
    "World_B": (5, ["E900:20000 .     .     .     .     .     .     .    ",
                    "h900       h850  b7    h800  m400  .     h700  m350 ",
                    "m300       .     .     h650  b6    h600  h550  u500 ",
                    "h450       h420  b5    h380  .     .     m250  h480 ",
                    "b4         .     .     h300  h320  b3    h340  h360 ",
                    "h200       m150  h220  .     .     h240  .     m200 ",
                    "h80        .     h120  b2    h140  h160  b1    h180 ",
                    "S          F     h60   .     m60   .     .     h100 ",
                    "S          h30   h40   h70   h90   h110  m80   h130 "]),
}

# What stands on the islands: (kind, col, row from the bottom, offset x, offset z, extra fields).
# "key" items open the key-locked island ("u") of their world, "padkey" the padlock of theirs.
OBJECTS = {
    "World_C": [("rock", 1, 0, 5, -5), ("key", 1, 0, -4, -4), ("rock", 2, 3, 0, -2),
                ("hive", 1, 1, 0, -6), ("upgrade", 0, 0, 6, 6), ("tutorial", 0, 1, 0, 0),
                ("tutorial", 1, 1, 0, 0), ("gift", 4, 1, 0, 0, {"value": 10}),
                ("chestkey", 1, 1, 5, 5), ("chestkey", 2, 1, -5, 5), ("chest", 2, 3, -5, -5, {"value": 250}),
                ("chest", 0, 3, 5, -5, {"value": 250}), ("cage", 2, 1, 4, -4, {"price": 10, "reload": 60}),
                ("padkey", 0, 0, -5, 5), ("padlock", 2, 3, 5, -5)],
    "World_D": [("rock", 1, 1, 0, 0), ("key", 2, 2, 5, -5), ("padkey", 1, 2, -6, 6), ("padlock", 4, 1, 4, -4),
                ("chest", 4, 1, -4, -4, {"value": 150}), ("hive", 0, 2, 0, -6), ("windmill", 2, 4, 0, 0),
                ("upgrade", 0, 0, 6, 6), ("cage", 4, 3, 4, 4, {"price": 20, "reload": 90}), ("tutorial", 0, 1, 0, 0),
                ("chestkey", 1, 0, -5, 5), ("chestkey", 2, 2, -5, 5), ("chest", 3, 2, -5, 5, {"value": 100}),
                ("gift", 2, 2, 0, 0, {"value": 15})],
    "World_A": [("rock", 2, 1, 0, 0), ("rock", 3, 4, 0, 0), ("key", 3, 2, 5, -5), ("padkey", 1, 3, 5, 5),
                ("padlock", 5, 1, 4, 4), ("chest", 5, 1, -4, 4, {"value": 300}), ("hive", 1, 1, 0, -6), ("hive", 2, 3, 0, 6),
                ("windmill", 0, 4, 0, 0), ("upgrade", 0, 0, 6, 6), ("swarm", 3, 5, 0, 0),
                ("cage", 5, 4, 0, 0, {"price": 40, "bees": 3, "reload": 120}), ("gift", 4, 3, 0, 0, {"value": 30}),
                ("chestkey", 2, 1, -5, 5)],
    "World_B": [("rock", 2, 1, 0, 0), ("rock", 3, 4, 0, 0), ("rock", 6, 6, 0, 0), ("rock", 3, 7, 0, 0),
                ("key", 4, 4, 5, -5), ("padkey", 5, 3, 5, 5), ("padlock", 7, 5, 4, 4), ("chest", 7, 5, -4, 4, {"value": 1000}),
                ("hive", 1, 0, 0, -6), ("hive", 2, 2, 0, 6), ("hive", 6, 4, 0, 0), ("windmill", 0, 5, 0, 0),
                ("windmill", 7, 3, 0, 0), ("upgrade", 0, 0, 6, 6), ("swarm", 3, 6, 0, 0),
                ("cage", 7, 6, 0, 0, {"price": 50, "bees": 3, "reload": 180}),
                ("cage", 1, 7, 0, 0, {"price": 30, "reload": 120}), ("gift", 4, 2, 0, 0, {"value": 40}),
                ("tutorial", 0, 1, 0, 0), ("chestkey", 1, 1, 5, 5)],
}
# Construction sites, by kind: (site behaviour, building template, default price, honey prices by world
# id). A site's id is that of the object it stands for (world * 1000 + 200 + n), its building's + 100;
# a windmill's water spouts are world * 1000 + 450 + 2n + k.
SITES = {"hive": ("BuildHive", "Hive", 10, {2: 10, 3: 20, 4: 30, 5: 60}),
         "windmill": ("BuildWindmill", "Windmill", 15, {2: 15, 3: 25, 4: 40, 5: 80}),
         "upgrade": ("BuildUpgradeBuilding", "UpgradeShop", 10, {2: 10, 3: 15, 4: 20, 5: 30})}
# A windmill in the first world too, on its 15-honey island below the middle.
OBJECTS["World_C"].append(("windmill", 1, 0, 0, -4))
# World_A's first windmill stands on a money island, which has no flowers: one more on its h20.
OBJECTS["World_A"].append(("windmill", 1, 0, 0, -4))
# The swarm hive (its blue bees turn the flowers around it into the diamonds the exit costs), in
# every world: the first two get theirs near the start.
SITES["swarm"] = ("BuildSwarm", "SwarmHive", 30, {2: 30, 3: 50, 4: 120, 5: 300})
OBJECTS["World_C"].append(("swarm", 0, 0, 5, -5))
OBJECTS["World_D"].append(("swarm", 1, 1, 5, -6))
PLACEHOLDER_KINDS = {"hive": "hive", "windmill": "windmill", "upgrade": "upgradeBuilding", "swarm": "swarm",
                     "tutorial": "tutorialStep"}
# Balance lists of the built-in world records (price, level), used as the bridges' authored values.
BRIDGES = {
    2: [(5, 1), (20, 1), (200, 1)],
    3: [(20, 1), (200, 1), (100, 1)],
    4: [(50, 7), (100, 8), (500, 8)],
    5: [(100, 11), (100, 14), (100, 12), (200, 13), (500, 12), (500, 14), (100, 10)],
}

# Hint panels (templates) a world's objects point at, by the name of their object under "Hints".
HINTS = {"Honey": "HoneyHint", "Money": "MoneyHint", "Key": "KeyHint", "Padlock": "PadlockHint",
         "Exit": "ExitHint", "KeyFound": "KeyFoundHint", "Chest": "ChestHint"}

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


def island_object(iname, x, z, y, price, inner, flowers, path, data=None, extra_children=()):
    base = f"{path}/{iname}/Island"
    inner = dict(inner)
    inner.update({"box": f"{base}/Box", "pricePanel": f"{base}/PricePanel",
                  "flowersContainer": f"{base}/Flowers", "textLabel": f"{base}/PricePanel/Label"})
    children = [obj("Box"),
                obj("PricePanel", children=[obj("Label", [0, 0, 0], behaviours=[{"type": "CurrencyLabel"}])]),
                obj("Flowers", children=flowers)]
    children += list(extra_children)
    return obj(iname, [x, y, z],
               behaviours=[{"type": "BoxCollider", "size": [SIZE, 12, SIZE], "center": [0, 0, 0]},
                           data or {"type": "IslandData", "price": price}],
               children=[obj("Island", behaviours=[inner], children=children)])


def plant(flowers_so_far, count, spots=FLOWER_SPOTS):
    out = []
    for k in range(count):
        t, big = FLOWER_TYPES[(flowers_so_far + k) % len(FLOWER_TYPES)]
        dx, dz = spots[k % len(spots)]
        out.append(obj(f"Flower_{flowers_so_far + k}", [dx, 0, dz],
                       behaviours=[{"type": "Flower", "flowerType": t, "isBig": big}]))
    return out


def place_objects(name, world_id, cells, placements):
    """The world's island objects, by cell; returns the objects and the id tables for checks."""
    out = []
    counters = {}
    ids = {"lock": world_id * 1000 + 901, "key": world_id * 1000 + 801,
           "padlock": world_id * 1000 + 701, "padkey": world_id * 1000 + 601}
    for n, placement in enumerate(placements):
        kind, col, row, dx, dz = placement[:5]
        if (col, row) not in cells:
            raise SystemExit(f"{name}: object {kind} at cell ({col}, {row}) is not on an island")
        cx, cz = col * SIZE, row * SIZE
        pos = [cx + dx, 1, cz + dz]
        k = counters.get(kind, 0)
        counters[kind] = k + 1
        if kind == "rock":
            out.append(obj(f"Rock_{world_id}_{k}", pos,
                           behaviours=[{"type": "InteractiveObject", "itemId": world_id * 1000 + 100 + k},
                                       {"type": "ObstacleCircle", "radius": 3.0}]))
        elif kind in ("key", "padkey"):
            key = f"Key_{ids[kind]}"
            item = {"type": "GameItem", "itemId": ids[kind], "iconSpriteId": 1, "shadow": f"Objects/{key}/Shadow"}
            if kind == "padkey":
                item["hintPanel"] = "Hints/KeyFound"  # while the camera shows the padlock it opens
            out.append(obj(key, [pos[0], 2, pos[2]], template="KeyItem", behaviours=[item]))
        elif kind == "chestkey":
            kid = world_id * 1000 + 501 + k
            key = f"Key_{kid}"
            item = {"type": "GameItem", "itemId": kid, "iconSpriteId": 1, "shadow": f"Objects/{key}/Shadow"}
            out.append(obj(key, [pos[0], 2, pos[2]], template="KeyItem", behaviours=[item]))
        elif kind == "chest":
            extra = placement[5] if len(placement) > 5 else {}
            cid = world_id * 1000 + 200 + n
            path = f"Objects/Chest_{cid}"
            out.append(obj(f"Chest_{cid}", pos, template="Chest",
                           behaviours=[{"type": "Chest", "itemId": cid, "unlockItemId": world_id * 1000 + 501 + k,
                                        "currency": extra.get("currency", 2), "initialValue": extra.get("value", 100),
                                        "top": f"{path}/Bottom/Top", "bottom": f"{path}/Bottom",
                                        "source": f"{path}/Source", "textLabel": f"{path}/Label",
                                        "keyAnchor": f"{path}/KeyAnchor", "keyTemplate": "PadlockKey",
                                        "hintPanel": "Hints/Chest"}]))
        elif kind == "cage":
            extra = placement[5] if len(placement) > 5 else {}
            cid = world_id * 1000 + 200 + n
            path = f"Objects/Cage_{cid}"
            out.append(obj(f"Cage_{cid}", pos, template="Cage",
                           behaviours=[{"type": "Cage", "itemId": cid, "currency": extra.get("currency", 1),
                                        "price": extra.get("price", 10), "beesCount": extra.get("bees", 2),
                                        "reloadTime": extra.get("reload", 60), "top": f"{path}/Top",
                                        "bottom": f"{path}/Bottom", "dust": f"{path}/Dust",
                                        "moneyTarget": f"{path}/MoneyTarget", "textLabel": f"{path}/Label",
                                        "timerLabel": f"{path}/Timer", "newBeesLabel": f"{path}/NewBees",
                                        "cageBeeTemplate": "CageBee"}]))
        elif kind == "gift":
            continue  # a value on the island's data (see gift_values)
        elif kind == "padlock":
            out.append(obj(f"Padlock_{ids['padlock']}", pos, template="Padlock",
                           behaviours=[{"type": "Lock", "itemId": ids["padlock"], "unlockItemId": ids["padkey"],
                                        "lockObject": f"Objects/Padlock_{ids['padlock']}/Model",
                                        "keyAnchor": f"Objects/Padlock_{ids['padlock']}/KeyAnchor",
                                        "keyTemplate": "PadlockKey", "hintPanel": "Hints/Padlock"}]))
        elif kind in SITES and world_id != 90:  # the test worlds (id 90) keep their placeholders
            out.append(site_object(kind, world_id, n, pos, dx, dz))
        else:
            pk = PLACEHOLDER_KINDS[kind]
            out.append(obj(f"{pk[0].upper()}{pk[1:]}_{world_id * 1000 + 200 + n}", pos,
                           behaviours=[{"type": "ObjectPlaceholder", "kind": pk,
                                        "itemId": world_id * 1000 + 200 + n}]))
    return out, ids


def site_object(kind, world_id, n, pos, dx, dz):
    """A construction site with its price sign and its building (hidden until the site is bought)."""
    site_type, template, default_price, prices = SITES[kind]
    sid = world_id * 1000 + 200 + n
    name = f"{kind.capitalize()}Site_{sid}"
    path = f"Objects/{name}"
    sign = obj("Sign", [0, 0, 0], template="BuildSign",
               behaviours=[{"type": "BuySign", "price": prices.get(world_id, default_price), "currency": 0,
                            "textLabel": f"{path}/Sign/Label", "hexTarget": f"{path}/Sign/HexTarget",
                            "hammer": f"{path}/Sign/Hammer", "saw": f"{path}/Sign/Saw"}])
    bid = sid + 100
    bpath = f"{path}/Building"
    children = []
    if kind == "hive":
        behaviours = [{"type": "Hive", "itemId": bid, "hiveModel": bpath, "moneyDestination": f"{bpath}/MoneyOut",
                       "textLabel": f"{bpath}/Label", "honeyPrice": {"honey": 2, "money": 1}},
                      {"type": "HiveModelA", "hive": f"{bpath}/Body", "roofL": f"{bpath}/RoofL",
                       "roofR": f"{bpath}/RoofR", "rays": f"{bpath}/Rays"}]
    elif kind == "windmill":
        # One spout towards each flower of its island, 1.8 units out from the tower.
        spouts = []
        for k, (fx, fz) in enumerate(FLOWER_SPOTS[:2]):
            vx, vz = fx - dx, fz - dz
            dist = math.hypot(vx, vz)
            wid = world_id * 1000 + 450 + 2 * n + k
            spouts.append(f"{bpath}/Water{k}")
            children.append(obj(f"Water{k}", [round(1.8 * vx / dist, 2), 0.6, round(1.8 * vz / dist, 2)],
                                template="WindmillWater", rotation=[0, round(math.degrees(math.atan2(vx, vz)), 1), 0],
                                behaviours=[{"type": "WindmillWater", "itemId": wid,
                                             "particleSystem": f"{bpath}/Water{k}/Spray"}]))
        # The box is the windmill's island: the flowers in it wait for its water.
        behaviours = [{"type": "Windmill", "itemId": bid, "top": f"{bpath}/Top", "rotor": f"{bpath}/Top/Rotor",
                       "waterSources": spouts},
                      {"type": "BoxCollider", "isTrigger": True, "size": [SIZE, 12, SIZE], "center": [-dx, 0, -dz]}]
    elif kind == "swarm":
        # Its bees eat the flowers of the islands around it (3 x 3 islands centred on the hive).
        behaviours = [{"type": "SwarmHive", "itemId": bid, "swarmBeeTemplate": "SwarmBee",
                       "diamondsSource": f"{bpath}/DiamondsSource", "textLabel": f"{bpath}/Label",
                       "areaSize": [3 * SIZE, 3 * SIZE]}]
    else:
        behaviours = [{"type": "UpgradeBuilding", "itemId": bid}]
    building = obj("Building", [0, 0, 0], template=template, behaviours=behaviours, children=children)
    # Where the bee starts again once this site is bought: beside it, towards the island's middle.
    checkpoint = obj("Checkpoint", [-4 if dx > 0 else 4, 0, 0])
    return obj(name, pos, behaviours=[{"type": site_type, "itemId": sid, "buySign": f"{path}/Sign",
                                      "building": bpath, "checkpointPosition": f"{path}/Checkpoint"}],
               children=[sign, building, checkpoint])


def build(name, world_id, rows, flowers_per_island=2, manager=None, bee_speed=None, objects=(), gifts=True,
          camera=(0, 40, -28)):
    islands, markers = [], []
    nflowers = 0
    bee_pos = None
    nrows = len(rows)
    cells = set()
    for r, row in enumerate(rows):
        for c, cell in enumerate(row.split()):
            if cell != ".":
                cells.add((c, nrows - 1 - r))
    placed, ids = place_objects(name, world_id, cells, objects)
    # Gifts drop from their island when it has risen: (kind "gift", col, row, _, _, {"value": money}).
    gift_values = {(p[1], p[2]): (p[5] if len(p) > 5 else {}).get("value", 10) for p in objects if p[0] == "gift"}
    bridges = BRIDGES.get(world_id, [])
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
            if kind == "h":
                inner["hintPanel"] = "Hints/Honey"
            price = int(arg) if arg and kind in "hmu" else 10
            data = None
            if kind == "m":
                inner["unlockCurrency"] = 1
                inner["hintPanel"] = "Hints/Money"
            if kind in "br":
                bid = int(arg)
                bprice, blevel = bridges[bid - 1] if 0 < bid <= len(bridges) else (30, 2)
                inner = {"type": "RVBridge" if kind == "r" else "Bridge", "unlockCurrency": 0,
                         "levelPanel": f"Islands/{iname}/Island/LevelPanel"}
                if kind == "r":
                    inner["lockTemplate"] = "LockMarker"
                data = {"type": "BridgeData", "bridgeId": bid, "price": bprice, "level": blevel, "currency": 0}
                price = bprice
            if kind == "E":
                honey, diamonds = arg.split(":")
                price = int(honey)
                inner = {"type": "ExitIsland", "unlockCurrency": 0, "exitPrice": int(diamonds),
                         "exitTemplate": "ExitMarker", "hintPanel": "Hints/Exit"}
            if kind == "u":
                inner = {"type": "UnlockableIsland", "unlockCurrency": 0, "lockId": ids["lock"],
                         "unlockItemId": ids["key"], "lockTemplate": "LockMarker", "hintPanel": "Hints/Key"}
            if data is None and (c, nrows - 1 - r) in gift_values:
                data = {"type": "IslandData", "price": price, "giftValue": gift_values[(c, nrows - 1 - r)]}
            if data is None and gifts and kind == "h" and price >= 60 and (c + r) % 3 == 0:
                data = {"type": "IslandData", "price": price, "giftValue": max(1, price // 20)}
            flowers = plant(nflowers, flowers_per_island) if kind in "SFhu" else []
            nflowers += len(flowers)
            extra = [obj("LevelPanel", children=[obj("Label", behaviours=[{"type": "CurrencyLabel"}])])] \
                if kind in "br" else []
            islands.append(island_object(iname, x, z, y, price, inner, flowers, "Islands", data, extra))
            markers.append(obj(f"{iname}_vis", [x, 0, z],
                               behaviours=[{"type": "BoxCollider", "size": [SIZE, 2, SIZE]},
                                           {"type": "ObjVisibility", "visObject": f"Islands/{iname}/Island"}]))
            if kind == "S" and bee_pos is None:
                bee_pos = [x, 2, z]
    bx, by, bz = bee_pos
    scene = [
        obj("GameManager", behaviours=[{"type": "GameManager", "worldId": world_id, "cameraDelta": list(camera)}]),
        obj("Main Camera", [bx, by + camera[1], bz + camera[2]], rotation=[55, 0, 0],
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
    ]
    if placed:
        scene.append(obj("Objects", children=placed))
    # The hint panels the objects above point at, hidden until one is asked for.
    used = [h for h in HINTS if f'"Hints/{h}"' in json.dumps(scene)]
    if used:
        scene.append(obj("Hints", children=[obj(h, template=HINTS[h], active=False) for h in used]))
    return {"name": name, "objects": scene}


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
    # IslandWorld: islands, a bridge (authored price 30, level 2), a key-locked island with its key
    # on the start island, and an exit (30 honey, gate 40 diamonds) that a chest of 40 diamonds on
    # h10 pays, its key on the start island.
    "IslandWorld": (90, ["E30:40  .    .   ",
                         "h20     b1   m5  ",
                         "S       h10  u15 "], 2),
    # LookWorld: what the look's screenshot test shows in one picture, its camera farther out: the
    # start island with a key, beyond it a key-locked island (15 honey) and next to that one priced 20.
    "LookWorld": (90, ["u15  h20",
                       "S    .  "], 2),
    # VideoBridgeWorld: the start island and a video-locked bridge (authored price 30, level 2).
    "VideoBridgeWorld": (90, ["S  r1"], 2),
}
FIXTURE_OBJECTS = {"IslandWorld": [("key", 0, 0, -6, -6), ("hive", 1, 0, 5, 5), ("padkey", 0, 1, 5, 5),
                                   ("padlock", 0, 0, 6, 6), ("chestkey", 0, 0, 6, -6),
                                   ("chest", 1, 0, -5, -5, {"value": 40})],
                   "LookWorld": [("key", 0, 0, -2, -8)]}
FIXTURE_CAMERAS = {"LookWorld": (0, 64, -45)}


def write(path, world):
    path.write_text(json.dumps(world, indent=1) + "\n")


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out = root / "content" / "worlds"
    out.mkdir(parents=True, exist_ok=True)
    for name, (wid, rows) in WORLDS.items():
        write(out / f"{name}.json", build(name, wid, rows, objects=OBJECTS.get(name, ())))
    fixtures = root / "tests" / "fixtures" / "content" / "worlds"
    fixtures.mkdir(parents=True, exist_ok=True)
    for name, (wid, rows, per_island) in FIXTURES.items():
        write(fixtures / f"{name}.json",
              build(name, wid, rows, per_island, FIXTURE_FLOWERS, objects=FIXTURE_OBJECTS.get(name, ()),
                    camera=FIXTURE_CAMERAS.get(name, (0, 40, -28))))


if __name__ == "__main__":
    main()
