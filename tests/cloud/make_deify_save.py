#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-400 role, old enough for the leaderboard,
for the deification ranking page.

    python3 make_deify_save.py DATA_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, write_save  # noqa: E402

write_save(sys.argv[1], role_record(400, nick="封神客"), [])
