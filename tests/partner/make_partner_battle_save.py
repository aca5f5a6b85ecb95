#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-75 role (the partner opens at 70) whose
partner (level 30, named after its role on entry) has beaten the first map's five monsters, two copies and one
boss, and wears a sword, for the partner's battle and role page scripts:

    python3 make_partner_battle_save.py DATA_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, write_save  # noqa: E402

empty = {"id": "0", "area": "", "nick": ""}
sword = {"id": "638400000000000000-0", "ce": 0, "area": "长剑", "level": 10, "nick": "布衣长剑",
         "quality": 2, "made": "怪物掉落", "icon": "110", "star": 1, "attack": 30}
partner = {"id": 1234, "level": 30, "nick": "伙伴甲", "nicklist": "_伙伴甲_", "exp": 20,
           "maxExp": 200, "lingshi": 1500000, "gold": 52000, "created": True,
           "normalLV": 5000006, "autoMapBattle": 5000005, "copyLV": 1000003,
           "bossLV": 2000002, "reduceHit": 0.1,
           "log": {"birthtime": "2024/03/01/08:00:00", "drop": 500},
           "signlist": ["2024/03/14"],
           "strongList": [5, 3, 7, 9, 4, 6, 8, 2, 0, 0, 0, 0],
           "equipList": [sword] + [empty] * 11,
           "gemList": [{} for _ in range(12)]}
role = role_record(75, pc=partner)
write_save(sys.argv[1], role, [])
