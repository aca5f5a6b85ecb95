#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-60 role that signed in on the seven days
from 2024-03-08 to 2024-03-14 (after its creation on 2024-03-01), none of them claimed,
and holds 20 sign-in reset cards "签到重置卡".

    python3 make_streak_save.py DATA_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, stack, write_save  # noqa: E402

days = ["2024-03-%02d" % d for d in range(8, 15)]
role = role_record(60, signlist=["2024-03-01 08:00"] + days)
role["log"]["signCount"] = 7
cards = stack("6002210", "签到重置卡", 20, 2, 25, 6, "使用后今天可以再签到一次", "特殊道具")
write_save(sys.argv[1], role, [cards])
