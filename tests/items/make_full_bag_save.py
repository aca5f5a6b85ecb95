#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-30 role whose bag holds 505 stacks (five
past its 500 places), three luxury packs "神壕礼包" among them, into a data folder.

    python3 make_full_bag_save.py DATA_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, stack, write_save  # noqa: E402

role = role_record(30)
stacks = [stack("6002104", "神壕礼包", 3, 2, 25, 12, "打开后获得神壕奖励", "礼包")]
# Keepsakes of no use: stacks the pack's items can never join.
stacks += [stack("F%03d" % k, "纪念品%d" % k, 1, 7, 0, 1, "一件纪念品", "杂物") for k in range(504)]
write_save(sys.argv[1], role, stacks)
