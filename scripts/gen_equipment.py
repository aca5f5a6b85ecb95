#!/usr/bin/env python3
"""Writes the equipment tables of the packaged resources:

  resources/Config/Equipment.txt      one row per ten levels (row = level / 10)
  resources/Config/Special_Base.txt   the magic treasure, one row per role level + 1
  resources/Config/Special_Base2.txt  hidden weapon, fashion and mount

Rows end in "#", columns are cut at ",". Stats follow the reference attack curve of
the content generator (gen_content.ref_attack), so a piece of a level sits beside the
monsters of that level. The output is committed; run this after changing the curve:

  python3 scripts/gen_equipment.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_content as content  # noqa: E402  (the shared curves and table writer)

nice = content.nice
ref = content.ref_attack

# ---------------------------------------------------------------------------
# "Config/Equipment"
# ---------------------------------------------------------------------------
# Columns: 0 index, 1 level of the row, 2 name prefix, 3 attack, 4 defence, 5 hit
# points, 6 dodge, 7 hit rate, 8 extra attack, 9 extra hit rate, 10 crit, 11 extra
# defence, 12 extra hit points, 13 extra dodge, 14 strength points (the game also uses
# it for stamina and health), 15 stamina, 16 health, 17 body points, 18 all points.
PLAIN_PREFIXES = [
    "新手", "粗铁", "青铜", "精铁", "百炼", "寒铁", "玄铁", "赤铜", "秘银", "乌金",
    "紫金", "灵纹", "青冥", "流云", "碧落", "赤霄", "紫电", "玄冰", "烈焰", "星辰",
    "天罡", "地煞", "太乙", "玄黄", "乾坤", "九幽",
    # Row 26 is the village gear: every starter and level-up reward piece is made from
    # this row (its level 260 less 260), and the new character wears the pieces whose
    # name holds "村里". Its stats are those of a fresh character.
    "村里的",
    "凤鸣", "麒麟", "朱雀", "青龙", "白虎",
]
# God gear: rows 32 to 35 are the workshop's four exchange tiers (generation levels
# 320, 330, 340, 350); rows 36 to 61 are the outer forge's steps, each named by its
# tier word, which the forge finds in the name of the piece it upgrades. Every god
# gear name holds "の".
GOD_TIER_WORDS = ["真武", "紫霄", "太虚", "霸王"]
FORGE_WORDS = [
    "咸鱼", "天仙", "金仙", "玄仙", "仙王", "仙帝", "超圣", "绝圣", "霸圣", "帝圣", "神圣",
    "神帝", "至尊", "主宰", "天道", "轮回", "往生", "混沌", "虚无", "远古", "神魔", "本源",
    "神罚", "永恒", "砚川", "浮舟",
]
VILLAGE_ROW = 26
GOD_PREMIUM = 2.0


def gear_reference_level(row):
    """The role level whose strength a row's stats are sized for."""
    if row == VILLAGE_ROW:
        return 12
    if row < 32:
        return max(5, row * 10 + 5)
    if row < 36:
        # The workshop's tiers are exchanged from role level 239 on.
        return 250 + 15 * (row - 32)
    # Forge steps: from the first step (worn at 305) to the last one at the top of
    # the role's levels.
    step = row - 35
    return 305 + (750 - 305) * (step - 1) / (len(FORGE_WORDS) - 1)


def equipment_rows():
    prefixes = PLAIN_PREFIXES + [w + "の" for w in GOD_TIER_WORDS + FORGE_WORDS]
    assert len(prefixes) == 62, len(prefixes)
    rows = []
    for r, prefix in enumerate(prefixes):
        a = ref(gear_reference_level(r))
        if r >= 32:
            a *= GOD_PREMIUM
        strength = nice(0.001 * a, 3)
        rows.append([
            r, r * 10, prefix,
            nice(0.05 * a), nice(0.03 * a), nice(0.25 * a), nice(0.002 * a, 3),
            nice(0.12 * a),
            nice(0.03 * a), nice(0.06 * a), nice(0.0001 * a, 2),
            nice(0.02 * a), nice(0.15 * a), nice(0.0015 * a, 3),
            strength, strength, strength, nice(0.0008 * a, 3), nice(0.0005 * a, 3),
        ])
    return rows


# ---------------------------------------------------------------------------
# "Config/Special_Base": the magic treasure
# ---------------------------------------------------------------------------
# Row 0 is the header; row L + 1 serves role level L. Columns: 0 level, 1 band, 2 name,
# 3 to 7 unused, 8 extra attack, 9 hit rate, 10 crit, 11 extra defence, 12 extra hit
# points, 13 dodge, 14 strength, 15 health, 16 stamina, 17 body, 18 all points, 19 crit
# damage, 20 unused, 21 hit-point percent, 22 to 32 unused, 33 crit resistance.
TREASURE_NAMES = [
    "桃木剑", "照妖镜", "紫金葫芦", "捆仙绳", "风火轮", "混天绫", "乾坤圈", "定海珠",
    "翻天印", "落宝金钱", "阴阳镜", "玲珑宝塔", "山河社稷图", "太极图", "盘古幡",
    "混元金斗",
]
TREASURE_TOP_LEVEL = 1100


def treasure_rows():
    head = ["等级", "阶段", "名称"] + ["预留"] * 5 + [
        "攻击", "命中", "暴击", "防御", "生命", "闪避", "力量", "体力", "耐力", "身法", "所有",
        "暴伤", "预留", "生命加成"] + ["预留"] * 11 + ["抗暴"]
    assert len(head) == 34
    rows = [head]
    for level in range(0, TREASURE_TOP_LEVEL + 1):
        band = min(level // 50, len(TREASURE_NAMES) - 1)
        a = ref(max(level, 1)) * 0.5
        rows.append([
            level, band, TREASURE_NAMES[band], 0, 0, 0, 0, 0,
            nice(0.02 * a), nice(0.04 * a), nice(0.00005 * a, 2), nice(0.015 * a),
            nice(0.1 * a), nice(0.001 * a, 3),
            nice(0.0004 * a, 3), nice(0.0004 * a, 3), nice(0.0004 * a, 3),
            nice(0.0003 * a, 3), nice(0.0002 * a, 3),
            round(0.02 + 0.0002 * level, 4), 0, 0.01] + [0] * 11 + [nice(0.0007 * a, 3)])
        assert len(rows[-1]) == 34
    return rows


# ---------------------------------------------------------------------------
# "Config/Special_Base2": hidden weapon, fashion, mount
# ---------------------------------------------------------------------------
# Rows 0 and 1 are headers. Each kind has ten rows: row k of a kind is both the stats
# of level 10 k (up to 100; every level above uses the kind's last row, scaled by the
# level) and the name of the levels 100 (k - 1) to 100 k - 1. Columns: 2 name, 3
# attack, 4 defence, 5 hit points, 6 dodge, 7 hit rate, 8 extra attack, 9 extra hit
# rate, 10 crit, 11 extra defence, 12 extra hit points, 13 extra dodge, 14 strength,
# 15 health, 16 stamina, 17 body, 18 all points, 19 to 32 unused, 33 crit resistance.
SPECIAL_KINDS = [
    ("暗器", ["飞镖", "袖箭", "铁蒺藜", "透骨钉", "梅花针", "柳叶飞刀", "孔雀翎", "暴雨梨花针",
              "含沙射影", "天女散花"]),
    ("时装", ["粗布衣", "青衫", "锦袍", "霓裳", "羽衣", "云锦仙衣", "紫绶仙衣", "流光羽裳",
              "九天玄衣", "星河霞帔"]),
    ("坐骑", ["毛驴", "黄骠马", "汗血宝马", "白鹿", "青鸾", "火麒麟", "白泽", "九色鹿",
              "金翅大鹏", "玄武"]),
]


def special_rows():
    head_cn = ["序号", "类型", "名称", "攻击", "防御", "生命", "闪避", "命中", "额外攻击",
               "额外命中", "暴击", "额外防御", "额外生命", "额外闪避", "力量", "体力", "耐力",
               "身法", "所有"] + ["预留"] * 14 + ["抗暴"]
    head_en = ["index", "kind", "nickName", "attack", "defence", "hp", "dodge", "hitRate",
               "attack2", "hitRate2", "crit", "defence2", "maxHp2", "dodge2", "strongPoint",
               "healthPoint", "staminaPoint", "bodyPoint", "allPoint"] + ["r"] * 14 + [
               "critRisistance"]
    assert len(head_cn) == len(head_en) == 34
    rows = [head_cn, head_en]
    for kind, names in SPECIAL_KINDS:
        for k, name in enumerate(names, start=1):
            a = ref(10 * k)
            atk = def_ = hp = dodge = hit = atk2 = hit2 = crit = def2 = hp2 = dodge2 = cr = 0
            if kind == "暗器":
                atk, hit, hit2 = 0.02 * a, 0.05 * a, 0.02 * a
                def2, hp2, dodge, dodge2 = 0.005 * a, 0.05 * a, 0.001 * a, 0.0005 * a
            elif kind == "时装":
                def_, hp, def2, hp2 = 0.02 * a, 0.15 * a, 0.01 * a, 0.05 * a
                dodge2, cr = 0.0005 * a, 0.0005 * a
            else:
                atk, atk2, hit2, crit, cr = 0.03 * a, 0.01 * a, 0.02 * a, 0.00005 * a, 0.0003 * a
            p = 0.0003 * a
            rows.append([len(rows) - 2, kind, name] + [nice(x, 3) for x in (
                atk, def_, hp, dodge, hit, atk2, hit2, crit, def2, hp2, dodge2,
                p, p, p, 0.8 * p, 0.5 * p)] + [0] * 14 + [nice(cr, 3)])
            assert len(rows[-1]) == 34
    assert len(rows) == 32
    return rows


def main():
    content.write_table("Config/Equipment", equipment_rows(), "#", ",", True)
    content.write_table("Config/Special_Base", treasure_rows(), "#", ",", True)
    content.write_table("Config/Special_Base2", special_rows(), "#", ",", True)
    for path in content.WRITTEN:
        print("wrote resources/%s.txt" % path)


if __name__ == "__main__":
    main()
