#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-130 role (the sea boss opens at 120, the
partner at 70) whose partner of level 30 has been opened, for the sea boss's scripts:

    python3 make_partner_sea_save.py DATA_FOLDER

The partner's bag starts empty, so the fight's reward is the only "海皇之鳞" in it.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, write_save  # noqa: E402

empty = {"id": "0", "area": "", "nick": ""}
partner = {"id": 1234, "level": 30, "nick": "伙伴甲", "nicklist": "_伙伴甲_", "exp": 20,
           "maxExp": 200, "lingshi": 1500000, "gold": 52000, "created": True,
           "normalLV": 5000006, "autoMapBattle": 5000005, "copyLV": 1000003,
           "bossLV": 2000002, "reduceHit": 0.1,
           "log": {"birthtime": "2024/03/01/08:00:00", "drop": 500},
           "signlist": ["2024/03/14"],
           "equipList": [empty] * 12,
           "gemList": [{} for _ in range(12)]}
role = role_record(130, pc=partner, maxHp2=50000, hp=50000)
write_save(sys.argv[1], role, [])
