#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-80 role (the partner opens at 70) whose
partner of level 160 is a mage of one advancement, for the cave-abode script:

    python3 make_partner_abode_save.py DATA_FOLDER

The partner hangs up on the monster of level 150 and last collected its offline
earnings in November 2023, so the next collection pays the whole capped span (600
minutes without partner VIP); one kill in forty drops a piece, those of
quality 1 decomposed. It wears its magic treasure of level 1 and holds 300万 V币; its bag
holds five job vouchers, forty treasure materials, eight level-3 attack gems and two
level-3 defence gems.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import pack, role_record, write_save  # noqa: E402

empty = {"id": "0", "area": "", "nick": ""}
treasure = {"id": "638400000000000000-9", "area": "法宝", "nick": "玄光镜·一重", "level": 1,
            "quality": 1, "made": "系统", "icon": "F110", "baseAttack": 67, "baseDefence": 33,
            "baseHp": 336}
partner = {"id": 1234, "level": 160, "nick": "伙伴甲", "nicklist": "_伙伴甲_", "exp": 0,
           "maxExp": 11900, "lingshi": 3000000, "gold": 52000, "created": True,
           "jobs": "法师", "jobQuality": 1, "normalLV": 5000151, "autoMapBattle": 5000150,
           "log": {"birthtime": "2024/03/01/08:00:00", "drop": 500, "closedTime": 1700000000,
                   "maxClosed2": 600, "clearlist": [True, False, False, False, False]},
           "equipList": [empty] * 11 + [treasure],
           "gemList": [{} for _ in range(12)]}


def stack(id_, nick, count, quality, big):
    return {"id": id_, "nick": nick, "count": count, "quality": quality, "bigType": big}


stacks = [stack("64106", "转职凭证", 5, 5, "道具"), stack("70101", "九天魔晶", 40, 4, "材料"),
          stack("90103", "三级攻击宝石", 8, 2, "宝石"), stack("90203", "三级防御宝石", 2, 2, "宝石")]
bag = "".join(json.dumps(s, ensure_ascii=False) + "#" for s in stacks)
role = role_record(80, pc=partner, bagLoad=pack(bag))
write_save(sys.argv[1], role, [])
