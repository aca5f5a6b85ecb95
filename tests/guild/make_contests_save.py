#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-400 role for the weekly contests' script
into a data folder:

    python3 make_contests_save.py DATA_FOLDER

The role has signed in on twenty days (the brawl stores a match only for more than 14,
the Dusk boss wants 3), the first of them long past (so the shared boss, not the
packaged one of the first week, is fought), its cultivation lifts its power past the
Dusk boss's 1.5e6, and it holds 20,000 spirit stones for a bet.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, write_save  # noqa: E402

signs = ["2026-05-%02d" % d for d in range(1, 21)]
role = role_record(400, gold=5e15, artstr="天山", lingshi=20000, originpoint=600,
                   log={"version": "2.2.80", "signlist": signs, "signCount": 20,
                        "exittime": "2026-06-16 12:00"})
write_save(sys.argv[1], role, [])
