#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-520 role past floor 1000 of the tower of
heaven into a data folder, for the outer-domain hub's scripts:

    python3 make_hub_save.py DATA_FOLDER

Its sword gives it a combat power far above the hub's 1e9, its level opens every gated
door that leads to a built page, and today's worship in the hall of fame is still open.
It joins the area's guild in the script, as a player does, before it enters the hub. A
thousand beast essences ("神兽精华") lie in its bag for the divine-beast page.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, stack, worn_list, write_save  # noqa: E402

worn = worn_list()
worn[2] = {"id": "W1", "nickName": "青锋剑", "qualityName": "★★★", "madeType": 2, "use": True,
           "attack2": 1e12, "defence2": 1e11, "maxHp2": 1e14}
role = role_record(520, equipmentlist=worn, sky=1500, skycount=10, gold=1e12)
role["log"]["canClick"] = True
stacks = [stack("6000529", "神兽精华", 1000, 5, 62, 9, "持有时大幅增加攻击、防御与生命", "特殊材料",
                use=False, price=100000)]
write_save(sys.argv[1], role, stacks)
