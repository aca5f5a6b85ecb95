#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-200 role at the foot of the tower of heaven
into a data folder, for the tower's scripts:

    python3 make_tower_save.py DATA_FOLDER

The role stands on floor 1 with its ten attempts. Its sword (attack about 1e9, defence
1e7, hit points 1e12) wins the first floors in a few turns each and meets its match in
the sixties, where a floor's hit points outlast thirty turns of its blows: one attempt
climbs a few floors and then loses, and a quick sweep there fails its first batch.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, worn_list, write_save  # noqa: E402

worn = worn_list()
worn[2] = {"id": "W1", "nickName": "青锋剑", "qualityName": "★★★", "madeType": 2, "use": True,
           "attack2": 1e9, "defence2": 1e7, "maxHp2": 1e12}
role = role_record(200, equipmentlist=worn, sky=1, skycount=10)
write_save(sys.argv[1], role, [])
