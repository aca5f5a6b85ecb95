#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-260 role that has signed in on twelve days
(the faction war's resolution wants level 190 and eleven sign-ins below level 400), with
combat power 5,000,000 and its partner (level 80) opened, for the faction war's scripts:

    python3 make_partner_war_save.py DATA_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, write_save  # noqa: E402

empty = {"id": "0", "area": "", "nick": ""}
partner = {"id": 1234, "level": 80, "nick": "伙伴甲", "nicklist": "_伙伴甲_", "exp": 20,
           "maxExp": 200, "lingshi": 1500000, "gold": 52000, "created": True,
           "log": {"birthtime": "2024/03/01/08:00:00"},
           "equipList": [empty] * 12,
           "gemList": [{} for _ in range(12)]}
signs = ["2024-03-01 08:00"] + ["2024-03-%02d" % d for d in range(2, 13)]
role = role_record(260, signlist=signs, ce2=5000000.0, pc=partner)
role["log"]["signCount"] = len(signs)
write_save(sys.argv[1], role, [])
