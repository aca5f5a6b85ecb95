#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-400 role (the guild opens at 130) into a
data folder, for the guild panel's scripts:

    python3 make_guild_save.py DATA_FOLDER
    python3 make_guild_save.py --back DATA_FOLDER

With --back the role saved there is stamped as saved ten minutes later than it was, so
that its next start greets it with a rolling tip only, whether the start comes within
30 s of the save (a rolling tip) or later (a dialog over the screen), and keeps the local
save rather than the cloud copy of the same moment.

The role holds 5,000兆 gold, enough for the "100兆" tier (button "10"; the raised tiers
need a power above 1e14, which this role lacks), the most a new guild's treasury of
102兆 takes. Two seals ("传帮玉玺") are in the bag for the settings.
"""
import base64
import datetime
import gzip
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, stack, write_save  # noqa: E402

if sys.argv[1] == "--back":
    path = os.path.join(sys.argv[2], "data2.xml")
    with open(path, encoding="utf-8") as f:
        xml = f.read()
    found = re.search(r'(<mission Player="1">)([^<]*)(</mission>)', xml)
    saved = json.loads(gzip.decompress(base64.b64decode(found.group(2))).decode("utf-8"))
    saved_at = datetime.datetime.strptime(saved["log"]["exittime"], "%Y-%m-%d %H:%M")
    saved["log"]["exittime"] = (saved_at + datetime.timedelta(minutes=10)).strftime("%Y-%m-%d %H:%M")
    packed = base64.b64encode(gzip.compress(json.dumps(saved, ensure_ascii=False).encode("utf-8"),
                                            mtime=0)).decode("ascii")
    with open(path, "w", encoding="utf-8") as f:
        f.write(xml[:found.start(2)] + packed + xml[found.end(2):])
    sys.exit(0)

role = role_record(400, gold=5e15, artstr="天山")
stacks = [
    stack("6000523", "传帮玉玺", 2, 5, 62, 10, "帮派传承的玉玺，突破境界所需", "特殊材料", use=False,
          price=2000000),
]
write_save(sys.argv[1], role, stacks)
