#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-120 role for the small modes' scripts into a
data folder:

    python3 make_small_modes_save.py DATA_FOLDER

The role has won a fight at the battlefield's gate ("襄阳城门", stage 5070230), so its
sweep has a target, and carries 100 breads to eat in it.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, stack, write_save  # noqa: E402

gate = {"id": "5070230", "maptype": 4, "limitCount": 3, "addcount": 1}
role = role_record(120, logCopy=[gate])
bread = stack("6000101", "面包", 100, 2, 26, 1, "食用后恢复精力1800点", "食物")
write_save(sys.argv[1], role, [bread])
