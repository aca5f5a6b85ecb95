#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-75 role (the partner opens at 70) whose
partner (level 300, far from its next level, so the tower's experience brings no level-up
dialog) has cleared nine floors of the spirit-beast tower and wears one sword strong
enough to climb several more, for the tower's script:

    python3 make_partner_tower_save.py DATA_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, write_save  # noqa: E402

empty = {"id": "0", "area": "", "nick": ""}
sword = {"id": "638400000000000000-0", "ce": 0, "area": "长剑", "level": 300, "nick": "灵兽长剑",
         "quality": 5, "made": "怪物掉落", "icon": "110", "star": 1,
         "attack": 147000, "defence": 28500, "maxHp": 385000}
partner = {"id": 1234, "level": 300, "nick": "伙伴甲", "nicklist": "_伙伴甲_", "exp": 0,
           "maxExp": 1470000, "lingshi": 1500000, "gold": 52000, "created": True,
           "killdog": 500, "lingshouLV": 9,
           "log": {"birthtime": "2024/03/01/08:00:00", "drop": 500},
           "signlist": ["2024/03/14"],
           "strongList": [0] * 12,
           "equipList": [sword] + [empty] * 11,
           "gemList": [{} for _ in range(12)]}
role = role_record(75, pc=partner)
write_save(sys.argv[1], role, [])
