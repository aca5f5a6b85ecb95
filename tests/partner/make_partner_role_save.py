#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-75 role (the partner opens at 70) whose
partner (level 40) has the prestige of 2000 kills (one rank short of its next), 1,500,000
V币 (VIP 0 costs 1,000,000 to leave), three job vouchers, the sword skill in its first
slot and 天罚 in its third with 30 of the sword skill's material, and a gold card, for the
partner role page's script:

    python3 make_partner_role_save.py DATA_FOLDER
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import pack, role_record, write_save  # noqa: E402


def item(id_, nick, count, quality, big, small, intro, use="1"):
    return {"id": id_, "nick": nick, "count": count, "quality": quality, "bigType": big,
            "smallType": small, "introduce": intro, "use": use, "useLevel": 1}


empty = {"id": "0", "area": "", "nick": ""}
skills = [{"id": "62101", "level": 1}, {"id": "0", "level": 1}, {"id": "62102", "level": 3},
          {"id": "0", "level": 1}, {"id": "0", "level": 1}]
partner = {"id": 1234, "level": 40, "nick": "伙伴甲", "nicklist": "_伙伴甲_", "exp": 20,
           "maxExp": 400, "lingshi": 1500000, "gold": 52000, "created": True,
           "killdog": 1500, "killoff": 500, "joblv": 1, "skilllist": skills,
           "log": {"birthtime": "2024/03/01/08:00:00", "drop": 500, "goldCard": 5},
           "equipList": [empty] * 12,
           "gemList": [{} for _ in range(12)]}
stacks = [item("64106", "转职凭证", 3, 5, "道具", "转职", "使用后可以选择职业"),
          item("62131", "剑意残卷", 30, 3, "材料", "技能材料", "提升技能等级的材料", use="0")]
bag = "".join(json.dumps(s, ensure_ascii=False) + "#" for s in stacks)
role = role_record(75, pc=partner, bagLoad=pack(bag))
write_save(sys.argv[1], role, [])
