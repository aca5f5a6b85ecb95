#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-80 role (the partner opens at 70) whose
partner is at level 150 (gem sockets 1 to 7 open) and wears a sword with a gem in its
first socket, an armour and boots, for the partner's gem scripts:

    python3 make_partner_gem_save.py DATA_FOLDER

The partner bag holds eleven gem stacks of the three convertible kinds and two evil gems,
three "宝石转换符" and a stack of material; the stacks are the packaged partner item
table's rows ("A_New_Config/Prop"), as the game grants them.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from role_save import pack, role_record, write_save  # noqa: E402

COLUMNS = ["id", "nick", "introduce", "LSprice", "YBprice", "MBprice", "Goldprice", "useLevel",
           "quality", "use", "bigType", "smallType", "getAccess", "att", "useMax", "shop"]
NUMBERS = {"LSprice", "YBprice", "MBprice", "Goldprice", "useLevel", "quality", "att", "useMax",
           "shop"}


def table():
    path = os.path.join(HERE, "..", "..", "resources", "A_New_Config", "Prop.txt")
    with open(path, encoding="utf-8") as f:
        rows = [r.split("^") for r in f.read().strip().split("&") if r.strip()]
    return {r[0]: {c: (int(v) if c in NUMBERS else v) for c, v in zip(COLUMNS, r)} for r in rows}


ROWS = table()


def stack(id_, count):
    s = dict(ROWS[id_])
    s["count"] = count
    return s


def piece(id_, area, nick, quality, **stats):
    p = {"id": id_, "ce": 0, "area": area, "level": 150, "nick": nick, "quality": quality,
         "made": "怪物掉落", "icon": "110", "star": 0}
    p.update(stats)
    return p


empty = {"id": "0", "area": "", "nick": ""}
worn = [empty] * 12
worn[0] = piece("638400000000000000-0", "长剑", "玄铁长剑", 4, attack=300)
worn[3] = piece("638400000000000000-1", "铠甲", "玄铁铠甲", 3, defence=120)
worn[7] = piece("638400000000000000-2", "战靴", "玄铁战靴", 3, defence=60)
gems = [{} for _ in range(12)]
gems[0] = {"gem1id": "90102", "gem1att": ROWS["90102"]["att"]}
partner = {"id": 1234, "level": 150, "nick": "伙伴甲", "nicklist": "_伙伴甲_", "exp": 20,
           "maxExp": 5000, "lingshi": 1500000, "gold": 52000, "created": True,
           "equipList": worn, "gemList": gems}
stacks = [stack("90101", 3), stack("90205", 5), stack("90303", 2), stack("90104", 1),
          stack("90202", 2), stack("90306", 1), stack("90107", 1), stack("90208", 1),
          stack("90309", 1), stack("90103", 2), stack("90301", 4), stack("90701", 1),
          stack("90703", 2), stack("70201", 3), stack("70101", 10)]
bag = "".join(json.dumps(s, ensure_ascii=False) + "#" for s in stacks)
role = role_record(80, pc=partner, bagLoad=pack(bag))
write_save(sys.argv[1], role, [])
