#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-120 role of 少林 wearing a level-40 sword
with a metal gem in its first socket, and one "门派转换令" in its bag.

    python3 make_sect_save.py DATA_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, stack, write_save  # noqa: E402

role = role_record(120, art=0, artstr="少林")
role["equipmentlist"][2] = {"id": "W1", "nickName": "青锋剑", "madeType": 2, "bigtype": 1, "level": 40,
                            "type": "剑", "qualityName": "★★★☆☆☆☆☆☆", "attack2": 400, "ce": 500,
                            "use": True}
gem = {"id": "9008005", "nickName": "五级金灵身法宝石", "count": 1, "bigtype": 3, "madeType": 56,
       "quality": 5, "introduce": "镶嵌后增加身法 ef1 点，可使用属性转换符转换五行", "use": True,
       "smalltype": 1, "hole1": 70.3}
role["E3hole"] = [gem, {}, {}, {}]
stacks = [stack("6000306", "门派转换令", 1, 2, 25, 7, "使用后可以重新选择门派，镶嵌的属性宝石自动转换",
                "特殊道具", price=20000)]
write_save(sys.argv[1], role, stacks)
