#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-420 role at the immortal realm's gate into a
data folder, for the realm's scripts:

    python3 make_realm_save.py DATA_FOLDER

The role has not soared yet. It wears a sword strong enough for the dungeon (combat power
above the 1e15 it needs), has learned five realm spells and set them as its realm skills
(the skill page allows no two alike), has raised its realm turn limit to 100 with the
"天灵丹" pills, and holds 1,000 spirit stones.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, worn_list, write_save  # noqa: E402

spells = ["仙法·真天罚", "仙法·治疗术", "仙法·咸鱼跃击", "仙法·浮舟一掷", "仙法·越战越勇"]
skills = [{"nickName": s, "level": 1, "use": True} for s in spells]
worn = worn_list()
worn[2] = {"id": "W1", "nickName": "青锋剑", "qualityName": "★★★", "madeType": 2, "use": True,
           "attack2": 5e14, "defence2": 2e14, "maxHp2": 1e16}
role = role_record(420, lingshi=1000, equipmentlist=worn,
                   mo={"skillList": skills, "alreadySkill": skills, "soarCount": 100})
write_save(sys.argv[1], role, [])
