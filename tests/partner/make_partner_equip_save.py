#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-75 role (the partner opens at 70) whose
partner is at level 250 (star-up opens at 200, enhancement at 80), wears a sword and a helm
enhanced to 9, and holds unworn pieces to wear, sell, lock, star and reforge, two green
pieces to recycle, enhancement stones, blessings, star-up stones, reforge stones and job
vouchers, for the partner equipment actions script:

    python3 make_partner_equip_save.py DATA_FOLDER
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import pack, role_record, write_save  # noqa: E402

empty = {"id": "0", "area": "", "nick": ""}


def piece(id_, area, level, quality, nick, icon, **fields):
    p = {"id": id_, "ce": 0, "area": area, "level": level, "nick": nick, "quality": quality,
         "made": "怪物掉落", "icon": icon, "star": 0}
    p.update(fields)
    return p


sword = piece("638400000000000000-1", "长剑", 200, 3, "精钢长剑", "1200", baseAttack=800,
              attack=120)
helm = piece("638400000000000000-2", "战盔", 200, 4, "精钢战盔", "2200", baseDefence=500,
             defencePoint=80)
worn = [sword, helm] + [empty] * 10

pieces = [
    piece("638400000000000000-11", "铠甲", 240, 3, "玄铁铠甲", "4240", baseHP=9000, maxHp=900),
    piece("638400000000000000-12", "长剑", 250, 4, "玄铁长剑", "1250", baseAttack=1400,
          attack=300, attackPoint=90),
    piece("638400000000000000-13", "戒指", 300, 5, "玄铁戒指", "5300", baseAttack=1900,
          attack=398, finalHit=0.07),
    piece("638400000000000000-14", "战靴", 260, 2, "玄铁战靴", "8260", baseDefence=600,
          defence=150),
    piece("638400000000000000-15", "项链", 300, 5, "玄铁项链", "3300", baseAttack=1500,
          attackPoint=66.3, skillHit=0.13),
    piece("638400000000000000-16", "短裤", 100, 1, "精铁短裤", "6100", baseDefence=120),
    piece("638400000000000000-17", "玉佩", 100, 1, "精铁玉佩", "7100", baseHP=900),
]


def stack(id_, nick, count, quality, big, small, intro, use_max=0):
    return {"id": id_, "nick": nick, "count": count, "quality": quality, "bigType": big,
            "smallType": small, "use": "0", "introduce": intro, "useMax": use_max}


stacks = [
    stack("50101", "强化石", 20, 2, "材料", "强化材料", "强化装备的必要材料"),
    stack("50102", "祝福石", 3, 3, "材料", "祝福材料", "强化等级>=8时使用，失败不降级"),
    stack("50107", "幸运符", 2, 3, "材料", "祝福材料", "强化等级>=8时使用，成功率提升15%"),
    stack("50116", "强化卷轴+20", 1, 5, "材料", "祝福材料", "直接将强化等级提升至20", 20),
    stack("50108", "地煞石", 1, 4, "材料", "祝福材料", "强化等级15至19时使用，失败不降级"),
    stack("70205", "升星石", 100, 4, "材料", "装备材料", "提升装备星级所需的材料"),
    stack("70202", "重铸石", 5, 3, "材料", "装备材料", "重铸装备所需的材料"),
    stack("64106", "转职凭证", 3, 5, "道具", "转职", "使用后可以选择职业"),
]


def bag_text(entries):
    return "".join(json.dumps(e, ensure_ascii=False) + "#" for e in entries)


strong = [0] * 12
strong[1] = 9
partner = {"id": 1234, "level": 250, "nick": "伙伴甲", "nicklist": "_伙伴甲_", "exp": 20,
           "maxExp": 2000000, "lingshi": 1500000, "gold": 52000, "created": True,
           "log": {"birthtime": "2024/03/01/08:00:00"},
           "strongList": strong, "equipList": worn, "gemList": [{} for _ in range(12)]}
role = role_record(75, pc=partner, equipmentLoad=pack(bag_text(pieces)),
                   bagLoad=pack(bag_text(stacks)))
write_save(sys.argv[1], role, [])
