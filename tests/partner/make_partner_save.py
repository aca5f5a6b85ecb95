#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-75 role (the partner opens at 70) with a
partner of level 12 and its bag into a data folder, for the partner shell's scripts:

    python3 make_partner_save.py DATA_FOLDER

The partner "伙伴甲" wears nothing yet; its bag holds two pieces, a third piece that does
not read (its level is a text), and 40 "九天魔晶".
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import pack, role_record, write_save  # noqa: E402


def piece(id_, area, nick, quality):
    return {"id": id_, "ce": 0, "area": area, "level": 10, "nick": nick, "quality": quality,
            "made": "怪物掉落", "icon": "110", "star": 0}


empty = {"id": "0", "area": "", "nick": ""}
partner = {"id": 1234, "level": 12, "nick": "伙伴甲", "nicklist": "_伙伴甲_", "exp": 20,
           "maxExp": 100, "lingshi": 1500000, "gold": 52000, "created": True,
           "equipList": [empty] * 12,
           "gemList": [{} for _ in range(12)]}
pieces = [piece("638400000000000000-0", "长剑", "布衣长剑", 2),
          piece("638400000000000000-1", "战靴", "布衣战靴", 3)]
equipment = (json.dumps(pieces[0], ensure_ascii=False) + "#" +
             '{"id":"638400000000000000-2","area":"短裤","level":"十"}#' +
             json.dumps(pieces[1], ensure_ascii=False) + "#")
stacks = [{"id": "70101", "nick": "九天魔晶", "count": 40, "quality": 4, "bigType": "材料"}]
bag = "".join(json.dumps(s, ensure_ascii=False) + "#" for s in stacks)
role = role_record(75, pc=partner, equipmentLoad=pack(equipment), bagLoad=pack(bag))
write_save(sys.argv[1], role, [])
