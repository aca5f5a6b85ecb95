#!/usr/bin/env python3
"""Writes the tower of heaven's monster names and the dream realm's tables and portraits
into resources/:

    python3 scripts/gen_dream.py

"OutFieldName": the tower's monster names joined by "#"; floor F fights name F (mod the
list's length), so the list is long enough that neighbouring floors rarely share one.

"Config/S0/" + kind, one per dream realm: rows joined by "#", columns by ","; row 0 is a
header the game never reads. Columns: id (the portrait "DrMonsterLv1/" + id), name,
level, then attack, defence, HP, hit, dodge, crit, crit resistance. Floor f reads its
name from row ((f + 1) mod 100) + 1 and its numbers from row f + 1; past the last row the
game scales the last row by 3% a floor, so the rows grow 3.5% a floor up to there. The
realm's own factors, bands and multipliers make the five realms differ; the table gives
floor 1 a monster for a role that has just entered the outer domain (combat power about
1e9), and the first three floors are the game's newbie floors.

"DrMonsterLv1/DM1" to "DM10": the realm monsters' portraits, drawn like the pets'.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_content as gc  # noqa: E402
import gen_sprites as gs  # noqa: E402

TOWER_HEADS = ["青", "赤", "玄", "白", "紫", "金", "幽", "苍", "烈", "寒", "霜", "雷", "血", "影",
               "噬", "狂"]
TOWER_BODIES = ["鳞蛟", "角魔", "翼鹏", "甲犀", "骨妖", "焰狮", "雾狐", "岩熊", "蛛后", "蝠王",
                "狼王", "蟒君", "鹤灵", "猿魔"]

REALMS = {
    "DreamEquip": ["铸兵傀儡", "神匠残魂", "熔炉妖灵", "玄铁巨像", "星陨守卫"],
    "DreamExp": ["悟道灵猴", "书卷精怪", "灵识幻影", "古经守灵", "慧海蛟龙"],
    "DreamGold": ["聚宝金蟾", "财神童子", "金鳞貔貅", "铜钱妖", "宝库守卫"],
    "DreamYB": ["元宝精灵", "招财灵猫", "玉币蜃妖", "宝匣魔偶", "聚元狐仙"],
    "DreamVip": ["尊者幻身", "琉璃仙鹤", "紫府灵君", "天阙守将", "霓裳仙子"],
}
ROWS = 301          # row 0 the header, floors 0 to 299 from the table
PORTRAITS = 10


def num(x):
    return "%.6g" % x


def tower_names():
    return [h + b for b in TOWER_BODIES for h in TOWER_HEADS]


def dream_rows(kind):
    names = REALMS[kind]
    rows = [["编号", "名称", "等级", "攻击", "防御", "生命", "命中", "闪避", "暴击", "抗暴"]]
    for r in range(1, ROWS):
        g = 1.035 ** r
        name = names[(r - 1) % len(names)]
        if (r - 1) // len(names) % 2:
            name = "幻·" + name
        rows.append(["DM%d" % ((r - 1) % PORTRAITS + 1), name, str(r), num(4e8 * g), num(2e6 * g),
                     num(6e9 * g), num(100 * 1.01 ** r), num(50 * 1.01 ** r), num(20 * 1.01 ** r),
                     num(20 * 1.01 ** r)])
    return rows


def main():
    gc.write_text("OutFieldName", "#".join(tower_names()))
    for kind in REALMS:
        gc.write_text("Config/S0/" + kind, "#".join(",".join(r) for r in dream_rows(kind)))
    for n in range(1, PORTRAITS + 1):
        path = os.path.join(gc.RES, "DrMonsterLv1", "DM%d.png" % n)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(gs.pet_portrait(n * 7).png())


if __name__ == "__main__":
    main()
