#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-420 role in the immortal realm, strong
enough for the secret-realm tower, into a data folder, for the tower's scripts:

    python3 make_secret_realm_save.py DATA_FOLDER

The role has soared (the fight tab's kinds lead to the realm), wears a sword that lifts
its combat power far past the tower's 1e28 and wins the first levels at a blow, and has
cleared no level of the tower yet. It signed in today, so no sign-in sweeps before the
script presses the tower's own sweep.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, worn_list, write_save  # noqa: E402

worn = worn_list()
worn[2] = {"id": "W1", "nickName": "青锋剑", "qualityName": "★★★", "madeType": 2, "use": True,
           "attack2": 1e30, "defence2": 1e27, "maxHp2": 1e33}
role = role_record(420, signlist=("2024-03-15 08:00",), lingshi=1000, equipmentlist=worn,
                   mo={"soarState": 1})
write_save(sys.argv[1], role, [])
