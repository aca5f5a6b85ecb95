#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-30 role whose bag holds 505 stacks (five
past its 500 places), three luxury packs "神壕礼包" among them, into a data folder.

    python3 make_full_bag_save.py DATA_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import stack, write_save  # noqa: E402

worn = [{} for _ in range(13)]
worn[10] = {"id": "T1", "nickName": "青铜宝镜", "type": "法宝", "madeType": 10, "use": True}
role = {"id": "1234567890", "nickName": "青云子", "level": 30, "YB": 50000, "energy": 100,
        "equipmentlist": worn, "log": {"version": "2.2.80", "signlist": ["2024-03-01 08:00"]}}
stacks = [stack("6002104", "神壕礼包", 3, 2, 25, 12, "打开后获得神壕奖励", "礼包")]
# Keepsakes of no use: stacks the pack's items can never join.
stacks += [stack("F%03d" % k, "纪念品%d" % k, 1, 7, 0, 1, "一件纪念品", "杂物") for k in range(504)]
write_save(sys.argv[1], role, stacks)
