#!/usr/bin/env python3
"""Writes the immortal realm's two tables into resources/:

    python3 scripts/gen_realm.py

"Config/MonsterSoar": the soaring levels, two header rows and then one row per level
(kind 1 a normal level, kind 3 a BOSS), rows joined by "&" and a line break, columns by
",". Normal levels run from level 351 to 550, a BOSS every ten levels from 355; their
attack follows the stage monsters' reference attack of their level, so a role that has
just soared meets monsters of its own strength.

"A_New_Config/xianjieFuben": the dungeon, a header row and then 691 floors for each of
the six locations (rows 0 to 690, floor k + 1 on row k), rows joined by "&", columns by
"^". Row 690 holds the bases the game scales from on every floor past it. The first floor
of 乱云涧 is for a role that has just reached the dungeon's combat power of 1e15 (its
attack about the role's defence, its HP a few dozen of the role's blows); the other
locations start as much higher as their bases are. Each value grows geometrically from
the first floor to row 690.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_content as gc  # noqa: E402

NORMAL_NAMES = ["云岚山魈", "踏雾妖狐", "玄冰蛟", "赤焰狻猊", "青鸾幻影", "噬魂蝠王", "裂地犀",
                "紫电貂", "寒潭水君", "金翅大鹏"]
BOSS_NAMES = ["天魔老祖", "九幽冥帝", "焚天魔君", "太虚剑魔", "混元妖圣"]
SKILLS = ["仙爪", "妖焰", "冰息", "雷噬", "风刃"]

# The six locations: name, the monster names of their floors and the bases of row 690
# (attack, defence, hit points).
LOCATIONS = [
    ("乱云涧", ["乱云妖兵", "乱云妖将"], 3.88730920155494e25, 2.6e23, 1.99879725467698e35),
    ("抚仙湖", ["湖底蛟卫", "湖底蛟王"], 3.96505538558604e25, 4.186e23, 2.39855670561238e34),
    ("盘龙峡", ["盘龙石灵", "盘龙古兽"], 6.25856781450345e25, 4.186e23, 1.21926632535296e35),
    ("观澜湖", ["观澜水魅", "观澜潮灵"], 3.54860795082346e26, 2.373462e24, 6.91324006475128e35),
    ("爱晚亭", ["晚亭枫妖", "晚亭霜魔"], 9.19834666932949e26, 6.1522508502e24, 4.35534124079331e36),
    ("雁荡山", ["雁荡岩魔", "雁荡火灵"], 1.10380160031954e28, 7.38270102024e25, 5.22640948895197e37),
]


def num(x):
    return "%.9g" % x


def soar_rows():
    rows = [["序号", "编号", "名称", "等级", "类型", "攻击", "防御", "生命", "金币", "经验", "技能"],
            ["index", "id", "nickName", "level", "madeType", "attack2", "defence2", "maxHp2", "gold",
             "exp", "skill"]]
    index = 0
    for level in range(351, 551):
        attack = gc.nice(gc.ref_attack(level) * 0.8)
        rows.append([str(index), "XS%d" % level, NORMAL_NAMES[(level - 351) % len(NORMAL_NAMES)],
                     str(level), "1", num(attack), num(gc.nice(attack * 0.2)),
                     num(gc.nice(attack * 12)), str(level), str(level),
                     SKILLS[level % len(SKILLS)]])
        index += 1
        if level % 10 == 5:
            boss = gc.nice(gc.ref_attack(level) * 1.2)
            rows.append([str(index), "XB%d" % level, BOSS_NAMES[(level // 10) % len(BOSS_NAMES)],
                         str(level), "3", num(boss), num(gc.nice(boss * 0.3)),
                         num(gc.nice(boss * 25)), str(level), str(level),
                         SKILLS[(level // 10) % len(SKILLS)]])
            index += 1
    return rows


# The first floor of location 1: attack, defence, hit points.
FIRST = (2e14, 2e12, 2e16)


def dungeon_rows():
    rows = [["id", "nick", "level", "mType", "attack", "defence", "hp"]]
    bases1 = LOCATIONS[0][2:]
    for loc, (name, nicks, *bases) in enumerate(LOCATIONS, start=1):
        firsts = [f * b / b1 for f, b, b1 in zip(FIRST, bases, bases1)]
        for k in range(691):
            t = k / 690
            values = [f * (b / f) ** t for f, b in zip(firsts, bases)]
            rows.append(["XJ%d%03d" % (loc, k + 1), nicks[0] if (k + 1) % 10 else nicks[1],
                         str(k + 1), str(loc)] + [num(v) for v in values])
    return rows


def main():
    gc.write_text("Config/MonsterSoar", "&\n".join(",".join(r) for r in soar_rows()))
    gc.write_text("A_New_Config/xianjieFuben", "&".join("^".join(r) for r in dungeon_rows()))


if __name__ == "__main__":
    main()
