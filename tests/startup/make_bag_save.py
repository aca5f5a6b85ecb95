#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-30 role with ingots, a few stacks and a few
unworn pieces into a data folder, for the window script of the bag and the shop.

    python3 make_bag_save.py DATA_FOLDER          (the bag and shop view)
    python3 make_bag_save.py DATA_FOLDER shop     (the same role with the three shop
                                                   currencies, the black market's bulk
                                                   list, and three dragon-ball blind boxes
                                                   stored as an old catalogue wrote them)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import stack, write_save  # noqa: E402


def piece(id_, name, slot, stars, level, attack, kind):
    return {"id": id_, "nickName": name, "madeType": slot, "bigtype": 1, "level": level, "type": kind,
            "qualityName": "★" * stars + "☆" * (9 - stars), "attack2": attack, "ce": attack * 1.25,
            "madein": "山贼头目"}


# Every real role wears its magic treasure (a role without one is never saved); this one
# also wears a sword, so a bag sword has something to be compared with.
worn = [{} for _ in range(13)]
worn[2] = dict(piece("W1", "青锋剑", 2, 3, 20, 400, "剑"), use=True)
worn[10] = {"id": "T1", "nickName": "青铜宝镜", "type": "法宝", "madeType": 10, "use": True}
role = {"id": "1234567890", "nickName": "青云子", "level": 30, "YB": 50000, "energy": 100,
        "equipmentlist": worn, "log": {"version": "2.2.80", "signlist": ["2024-03-01 08:00"]}}
stacks = [
    stack("6000101", "面包", 12, 2, 26, 1, "食用后恢复精力1800点", "食物", level=20, price=20),
    stack("6000102", "汉堡", 3, 2, 26, 1, "食用后恢复精力3600点", "食物", level=20, price=40),
    stack("6000505", "玄星石", 40, 5, 62, 6, "天外陨星的碎片，打造神装的材料", "特殊材料", use=False, price=2000),
]
pieces = [
    piece("B1", "玄铁剑", 2, 4, 30, 900, "剑"),
    piece("B2", "青玉戒", 0, 2, 25, 300, "戒"),
    piece("B3", "云纹护符", 1, 5, 30, 700, "符"),
    piece("B4", "灵蚕衣", 5, 3, 28, 0, "衣"),
]
if len(sys.argv) > 2 and sys.argv[2] == "shop":
    role.update({"YB": 5000000, "k2b": 10000000, "lingshi": 50000000, "shtc": 30, "cardB": True})
    stacks.append(stack("6000520", "龙珠盲盒", 3, 5, 62, 8, "打开后随机获得一颗龙珠", "特殊材料",
                        use=False, price=200000))
write_save(sys.argv[1], role, stacks, pieces)
