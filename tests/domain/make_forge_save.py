#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-431 role past floor 1000 of the tower of
heaven into a data folder, for the outer forge's and the cornucopia's scripts:

    python3 make_forge_save.py DATA_FOLDER

All nine heart methods stand at 8192 (the cornucopia and the conversions need them). The
role wears the eight god pieces of the "霸王" tier at level 300 with blessing 20, the least
the first tier step takes; their attack gives it far more than the hub's 1e9 of power.
Its bag holds what one press of each forge operation costs: five level-13 crystals, the
stones and black gold of the first tier step (2038, 407 and 5) and 60,000 more star
stones to convert, fifty god-grade essences, and 2e8 gem points. It has 3.5e13
experience and 1.2e13 gold: one share of the cornucopia. It joins the area's guild in the
script, as a player does, before it enters the hub.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, stack, worn_list, write_save  # noqa: E402

SLOTS = ["戒指", "护符", "长剑", "项链", "短裤", "铠甲", "战盔", "战靴"]
worn = worn_list()
for slot, word in enumerate(SLOTS):
    worn[slot] = {"id": "G%d" % slot, "nickName": "霸王の" + word, "qualityName": "★" * 9,
                  "madeType": slot, "type": word, "use": True, "level": 300, "organ": 20,
                  "madein": "砚川福洲", "quality": 1.344, "attack2": 1e11, "defence2": 1e10,
                  "maxHp2": 1e13}
hearts = {"heart%d" % i: {"heartIndex": i, "use": True, "currentLevel": 8192} for i in range(1, 10)}
role = role_record(431, equipmentlist=worn, sky=1500, skycount=10, gold=1.2e13, exp=3.5e13,
                   **hearts)
role["log"]["gemstoneScore"] = 2e8
stacks = [
    stack("6001692", "神品合成晶", 5, 5, 22, 13, "外域锻造处合成神级宝石的晶石，5个可合成1颗", "宝石加工",
          use=False, price=62000000),
    stack("6000505", "玄星石", 62038, 5, 62, 6, "天外陨星的碎片，打造神装的材料", "特殊材料", use=False,
          price=2000),
    stack("6000504", "极冰石胆", 407, 5, 62, 6, "极寒之地孕育的石胆，打造神装的材料", "特殊材料",
          use=False, price=5000),
    stack("6000513", "龙纹黑金", 5, 5, 62, 8, "刻有龙纹的黑金，突破境界所需", "特殊材料", use=False,
          price=100000),
    stack("6000514", "神级宝石精华", 50, 5, 22, 13, "凝聚宝石之力的精华，合成高阶宝石的材料", "宝石加工",
          use=False, price=10000000),
]
write_save(sys.argv[1], role, stacks)
