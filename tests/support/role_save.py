"""Writes a save file "data2.xml" the game reads: the role record and the two bag
strings, each gzip-compressed (no flags, mtime 0) and Base64-encoded, as the game writes
them. Used by the scripts that prepare a stored role for a headless or window run.
"""
import base64
import gzip
import json
import os


def pack(text):
    return base64.b64encode(gzip.compress(text.encode("utf-8"), mtime=0)).decode("ascii")


def stack(id_, name, count, bigtype, madetype, quality, intro, kind, use=True, level=1, price=0):
    return {"id": id_, "nickName": name, "count": count, "bigtype": bigtype, "madeType": madetype,
            "quality": quality, "introduce": intro, "typeIntroduce": kind, "use": use, "level": level,
            "yBprice": price}


def write_save(folder, role, stacks, pieces=()):
    """Writes the role (a dict), the item stacks and the unworn pieces into FOLDER."""
    os.makedirs(folder, exist_ok=True)
    equipment = "".join(json.dumps(p, ensure_ascii=False) + "#" for p in pieces)
    bag = "".join(json.dumps(s, ensure_ascii=False) + "#" for s in stacks)
    xml = ('<?xml version="1.0"?>\n<PLAYER>\n  <messages id="1">\n'
           '    <contents Equipment="2">%s</contents>\n'
           '    <mission Player="1">%s</mission>\n'
           '    <mission Bag="3">%s</mission>\n'
           '  </messages>\n</PLAYER>\n') % (pack(equipment), pack(json.dumps(role, ensure_ascii=False)),
                                          pack(bag))
    with open(os.path.join(folder, "data2.xml"), "w", encoding="utf-8") as f:
        f.write(xml)


def worn_list():
    """The worn slots of a role that wears only its magic treasure (slot 10): every real
    role wears one, and a role without it is never saved."""
    worn = [{} for _ in range(13)]
    worn[10] = {"id": "T1", "nickName": "青铜宝镜", "type": "法宝", "madeType": 10, "use": True}
    return worn


def role_record(level, nick="青云子", signlist=("2024-03-01 08:00",), **fields):
    """A role record of LEVEL with its treasure worn, created on 2024-03-01 (the first
    entry of SIGNLIST); FIELDS are added or replace the defaults."""
    role = {"id": "1234567890", "nickName": nick, "level": level, "YB": 50000, "energy": 100,
            "equipmentlist": worn_list(), "log": {"version": "2.2.80", "signlist": list(signlist)}}
    role.update(fields)
    return role
