#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-80 role (the partner opens at 70) whose
partner (level 150) holds stacks of every bag tab (one of them collected), four unworn
pieces and a speed item, and wears a sword, for the partner's bag page script:

    python3 make_partner_bag_save.py DATA_FOLDER
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from role_save import pack, role_record, write_save  # noqa: E402

# The packaged partner item table: a stack is its row with a count.
with open(os.path.join(HERE, "..", "..", "resources", "A_New_Config", "Prop.txt"),
          encoding="utf-8") as f:
    ROWS = {r.split("^")[0]: r.split("^") for r in f.read().strip().split("&") if r}


def stack(id_, count, collected=False):
    c = ROWS[id_]
    return {"id": c[0], "nick": c[1], "count": count, "LSprice": int(c[3]),
            "YBprice": int(c[4]), "MBprice": int(c[5]), "Goldprice": int(c[6]),
            "useLevel": int(c[7]), "quality": int(c[8]), "use": c[9], "bigType": c[10],
            "smallType": c[11], "introduce": c[2], "getAccess": c[12], "att": int(c[13]),
            "useMax": int(c[14]), "shop": int(c[15]), "collcetion": collected}


def piece(n, area, level, quality, attack, nick, icon):
    return {"id": "638400000000000000-%d" % n, "area": area, "level": level, "nick": nick,
            "quality": quality, "made": "怪物掉落", "icon": icon, "attack": attack,
            "baseAttack": attack, "ce": attack * 10}


stacks = [stack("64101", 3), stack("64201", 1), stack("64301", 2), stack("64106", 1),
          stack("90101", 5), stack("90201", 2), stack("50101", 20, collected=True),
          stack("70101", 40), stack("62101", 1), stack("64401", 1), stack("64403", 1)]
pieces = [piece(1, "长剑", 120, 4, 900, "烈焰长剑", "110"),
          piece(2, "战靴", 80, 2, 120, "青铜战靴", "180"),
          piece(3, "戒指", 100, 3, 300, "白银戒指", "150"),
          piece(4, "长剑", 20, 1, 20, "布衣长剑", "110")]
empty = {"id": "0", "area": "", "nick": ""}
sword = {"id": "638400000000000000-0", "ce": 3000, "area": "长剑", "level": 100,
         "nick": "精钢长剑", "quality": 3, "made": "怪物掉落", "icon": "110", "star": 1,
         "attack": 300, "baseAttack": 300}
partner = {"id": 1234, "level": 150, "nick": "伙伴甲", "nicklist": "_伙伴甲_", "exp": 20,
           "maxExp": 200, "lingshi": 1500000, "gold": 52000, "created": True,
           "log": {"birthtime": "2024/03/01/08:00:00"},
           "equipList": [sword] + [empty] * 11,
           "gemList": [{} for _ in range(12)]}
role = role_record(80, pc=partner,
                   bagLoad=pack("".join(json.dumps(s, ensure_ascii=False) + "#" for s in stacks)),
                   equipmentLoad=pack("".join(json.dumps(p, ensure_ascii=False) + "#"
                                              for p in pieces)))
write_save(sys.argv[1], role, [])
