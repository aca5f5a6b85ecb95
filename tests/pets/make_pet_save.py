#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-420 role (the pet tab opens at 399) with a
kennel into a data folder, for the pet panel's scripts:

    python3 make_pet_save.py DATA_FOLDER

The role holds 200,000 spirit stones; pets 1 to 12 at level 50 with 300 copies each (600
levels in all, past the 500 that open body tempering), pet 72 at level 100 with ten spare
copies and appointed commander, 4,000 dog food (a tempering budget of 9,120: one level a
press), training level 5, ten level-five gems to feed and 1,000 "天晶石" for the first
assist (700, strictly fewer than held).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, stack, write_save  # noqa: E402

kennel = {"curP": 72, "sgl": 0, "gl": 4000}
for k in range(1, 73):
    kennel["p%d" % k] = -1
    kennel["pl%d" % k] = 0
for k in range(1, 13):
    kennel["p%d" % k] = 300
    kennel["pl%d" % k] = 50
kennel["p72"] = 510
kennel["pl72"] = 100
names = ["星芒", "惩戒", "炼体", "破甲", "神威", "守护", "破绽", "虚弱"]
mo = {"kenl": kennel,
      "petinfo": {"petLV": 5, "petExp": 1000000000, "nick2": "利爪猫", "kennel": 20000, "kc": 3,
                  "a1": 0, "a2": 0, "a3": 0, "a4": 3, "att": 0},
      "LT": [{"lv": 0, "nick": n} for n in names]}
role = role_record(420, lingshi=200000, mo=mo)
stacks = [
    stack("6000526", "天晶石", 1000, 4, 77, 11, "天界的晶石，可购买宠物助战，也是突破境界所需", "宠物道具",
          use=False, price=100),
    stack("9016005", "五级破军攻击宝石", 10, 3, 56, 5, "镶嵌后增加攻击 ef1 点", "宝石", use=False,
          price=59000),
]
write_save(sys.argv[1], role, stacks)
