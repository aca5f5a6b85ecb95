#!/usr/bin/env python3
"""Writes the packaged configuration tables of the game under resources/.

The tables are data, but hand-editing thousands of monster rows and a thousand
level rows is how balance drifts: every number here comes from a handful of
curves, so a change of pacing is a change of one anchor. The output is
committed; the game and its tests read the committed files, never this script.

Usage: python3 scripts/gen_content.py            (writes resources/)
       python3 scripts/gen_content.py --report   (also prints the pacing summary)
       python3 scripts/gen_content.py --out DIR  (writes DIR instead, for the check that
                                                  the committed tables are its output)
"""

import base64
import gzip
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "resources")

# ---------------------------------------------------------------------------
# Number helpers
# ---------------------------------------------------------------------------


def log_curve(anchors, x):
    """Piecewise linear in log10 between (x, log10 value) anchors."""
    if x <= anchors[0][0]:
        (x0, y0), (x1, y1) = anchors[0], anchors[1]
    elif x >= anchors[-1][0]:
        (x0, y0), (x1, y1) = anchors[-2], anchors[-1]
    else:
        for (x0, y0), (x1, y1) in zip(anchors, anchors[1:]):
            if x0 <= x <= x1:
                break
    return 10 ** (y0 + (y1 - y0) * (x - x0) / (x1 - x0))


def lin_curve(anchors, x):
    if x <= anchors[0][0]:
        return anchors[0][1]
    if x >= anchors[-1][0]:
        return anchors[-1][1]
    for (x0, y0), (x1, y1) in zip(anchors, anchors[1:]):
        if x0 <= x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    raise AssertionError


def nice(x, digits=3):
    """Rounds to a few significant digits, as a designer would write it."""
    if x == 0:
        return 0
    e = math.floor(math.log10(abs(x)))
    scale = 10 ** (e - digits + 1)
    return round(x / scale) * scale


def fmt(x):
    """Table text of a number: whole numbers plainly, large ones in exponent form."""
    if isinstance(x, str):
        return x
    if isinstance(x, bool):
        return "1" if x else "0"
    if isinstance(x, int):
        return str(x)
    if x == int(x) and abs(x) < 1e15:
        return str(int(x))
    if abs(x) >= 1e15:
        m = "%.4g" % x
        return m.replace("e+", "e")
    return ("%.6f" % x).rstrip("0").rstrip(".")


def cn_digit(n):
    return "零一二三四五六七八九十"[n]


# ---------------------------------------------------------------------------
# Reference curves (the pacing)
# ---------------------------------------------------------------------------
# A(L): attack of a role of level L that has kept its gear, manuals and gems
# up to date. Monsters are built against it; the breakthrough power gates sit
# on the same curve (combat power is about 1.25 A).
ATTACK_ANCHORS = [
    (1, 1.5), (10, 2.3), (20, 2.9), (30, 3.3), (45, 3.9), (59, 4.5), (89, 5.4),
    (119, 6.1), (149, 6.7), (179, 7.1), (209, 7.45), (239, 7.75), (255, 8.5),
    (299, 10.0), (349, 11.2), (399, 12.5), (449, 13.4), (499, 13.9),
    (549, 14.7), (599, 16.5), (649, 18.4), (699, 19.7), (750, 21.0),
]

# E(L): experience of one ordinary monster of level L; gold is 40 % of it.
EXP_ANCHORS = [
    (1, 0.9), (10, 1.78), (20, 2.48), (30, 3.08), (45, 3.78), (59, 4.48),
    (89, 6.08), (119, 6.78), (149, 7.3), (179, 7.6), (209, 7.78), (239, 7.95),
    (255, 8.18), (299, 8.6), (349, 9.08), (399, 9.6), (449, 10.08),
    (499, 10.6), (549, 11.08), (599, 11.7), (649, 12.3), (699, 12.9),
    (750, 13.5),
]

# F(L): fights of level-L monsters that the step to level L costs. Quick at
# first (two fights for level 2), a sweep session per level in the thirties,
# thousands of fights per level once the role stands in the later realms.
FIGHT_ANCHORS = [
    (2, 2), (5, 3), (10, 5), (20, 12), (30, 30), (40, 55), (50, 80), (59, 150),
    (89, 400), (119, 800), (149, 1200), (179, 1600), (209, 2000), (239, 2500),
    (255, 3000), (300, 3000),
]


def ref_attack(level):
    return log_curve(ATTACK_ANCHORS, level)


def monster_exp(level):
    return log_curve(EXP_ANCHORS, level)


def fights_per_level(level):
    return lin_curve(FIGHT_ANCHORS, level)


def exp_to_reach(level):
    """Experience that the step from level-1 to level costs (LevelUp column 1)."""
    if level <= 1:
        return 0
    if level <= 300:
        return int(round(nice(fights_per_level(level) * monster_exp(min(level - 1, 299)))))
    # Ordinary stages end at level 300; beyond it every level is a little dearer.
    return int(round(nice(exp_to_reach(300) * 1.012 ** (level - 300))))


# Manual level cost: the level of the role that usually raises a manual to
# level m, and how many fights of that role's monsters one manual level costs.
MANUAL_ROLE_ANCHORS = [
    (0, 15), (30, 50), (70, 85), (90, 115), (120, 145), (155, 175), (187, 205),
    (823, 237), (1024, 245),
]


def manual_cost(m):
    role = lin_curve(MANUAL_ROLE_ANCHORS, m)
    fights = lin_curve([(0, 5), (100, 20), (400, 12), (1024, 20)], m)
    return monster_exp(role) * fights


# ---------------------------------------------------------------------------
# Output helpers
# ---------------------------------------------------------------------------

WRITTEN = []


def write_text(path, text):
    full = os.path.join(RES, path + ".txt")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    WRITTEN.append(path)


def write_table(path, rows, row_sep, col_sep, newline_after_row):
    for r in rows:
        for c in r:
            cell = fmt(c)
            assert row_sep not in cell and col_sep not in cell, (path, r)
    joiner = row_sep + ("\n" if newline_after_row else "")
    text = joiner.join(col_sep.join(fmt(c) for c in r) for r in rows)
    write_text(path, text)


def compress(text):
    """gzip (no name, mtime 0) then Base64, the form of every packed text."""
    raw = gzip.compress(text.encode("utf-8"), compresslevel=9, mtime=0)
    out = base64.b64encode(raw).decode("ascii")
    assert out.startswith("H4sIAAAAAAA"), out[:16]
    return out


REQUIRED = []  # (kind, name or id, why)


def need(kind, key, why):
    REQUIRED.append((kind, key, why))


# ---------------------------------------------------------------------------
# Item catalogue ("Config/BaseProp")
# ---------------------------------------------------------------------------
# bigtype: 1 equipment, 2 prop, 3 gem, 4 pet, 5 material, 6 book, 7 other.


class Item:
    def __init__(self, id, name, level=1, quality=1, intro="", use=False, shop=-1,
                 yb=0, mb=0, price=0, bigtype=2, made=0, typeintro="道具",
                 small=0, hole1=0, hole2=0, sale=0):
        self.__dict__.update(locals())
        del self.__dict__["self"]


ITEMS = []


def add_item(*args, **kw):
    it = Item(*args, **kw)
    ITEMS.append(it)
    return it


FOODS = [
    # name, energy text, quality, shop price (ingots, -1 off the shop)
    ("面包", "1800", 1, 20),
    ("汉堡", "3600", 1, 40),
    ("炒面", "7200", 2, 80),
    ("煎饼", "14400", 2, 160),
    ("烧鸡", "28800", 3, 320),
    ("牛排", "57600", 3, 640),
    ("蛋炒饭", "恢复速度x14401", 4, -1),
    ("咖喱饭", "恢复速度x28801", 5, -1),
    ("青椒肉丝", "恢复速度x43201", 6, -1),
    ("鱼香肉丝", "精力上限的一半", 7, -1),
]


def build_items():
    # Foods: kind 26, level 20 (the quick-eat filter), usable.
    for i, (name, amount, q, shop) in enumerate(FOODS):
        add_item(str(6000101 + i), name, level=20, quality=q,
                 intro="食用后恢复精力%s点" % amount if amount[0].isdigit()
                 else "食用后恢复精力，恢复量为%s" % amount,
                 use=True, shop=1 if shop > 0 else -1, yb=max(shop, 0),
                 price=10 * (i + 1), bigtype=2, made=26, typeintro="食物")
    add_item("6000111", "饺子", level=1, quality=8,
             intro="节日美食，食用后恢复精力，恢复量为精力上限的六成", use=True,
             bigtype=2, made=26, typeintro="食物")
    add_item("6000112", "粽子", level=1, quality=8,
             intro="节日美食，食用后恢复精力，恢复量为精力上限的六成", use=True,
             bigtype=2, made=26, typeintro="食物")
    for name in [f[0] for f in FOODS]:
        need("item", name, "food table of quick eating and drop energy cap")
    need("item", "饺子", "drop energy cap")
    need("item", "粽子", "drop energy cap")

    # Ingot tickets: the name without "元宝" is the ingot value.
    for i, v in enumerate([100, 500, 1000, 5000, 10000]):
        add_item(str(6000201 + i), "%d元宝" % v, quality=3 + i,
                 intro="使用后获得%d元宝" % v, use=True, yb=v, bigtype=2,
                 made=25, typeintro="元宝票")
    need("item", "100元宝", "BOSS ingots")
    for v in (500, 1000):
        need("item", "%d元宝" % v, "secret-realm floor sweep")
    for v in (5000, 10000):
        need("item", "%d元宝" % v, "level-up rewards")

    props = [
        ("6000301", "神行の散", 1, 6, "使用后战斗速度提升100倍，光速打怪，悠闲收菜", True, 2000, 25),
        ("6000302", "心法直升卷", 1, 8, "心法升级时自动消耗，无需经验和金币直接提升一级", False, 50000, 25),
        ("6000303", "副本重置卡", 1, 5, "使用后重置所有副本的挑战次数", True, 3000, 25),
        ("6000304", "秘境刷新卡", 1, 6, "使用后重置所有秘境的挑战次数", True, 5000, 25),
        ("6000305", "BOSS刷新卡", 1, 6, "使用后所有BOSS立即复活", True, 5000, 25),
        ("6000306", "门派转换令", 1, 7, "使用后可以重新选择门派，镶嵌的属性宝石自动转换", True, 20000, 25),
        ("6000307", "属性转换符", 1, 5, "可将五行宝石转换为其他属性", False, 2000, 25),
    ]
    for id, name, lv, q, intro, use, yb, made in props:
        add_item(id, name, level=lv, quality=q, intro=intro, use=use, shop=1,
                 yb=yb, bigtype=2, made=made, typeintro="特殊道具")
    need("item", "神行の散", "every fifth level; entry of the training dummy")
    need("item", "心法直升卷", "manual level-up scroll")
    for n in ("副本重置卡", "秘境刷新卡", "BOSS刷新卡"):
        need("item", n, "refresh cards of the one-key sweeps; breakthrough 239")
    need("item", "门派转换令", "level-up reward 110")
    need("item", "属性转换符", "gem element conversion")

    # Enhancement aids (small type 12 scrolls, 13 charm) and stones.
    add_item("6000401", "强化石", quality=2, intro="强化装备的必要材料", shop=1, yb=200,
             bigtype=5, made=64, typeintro="强化材料")
    add_item("6000402", "防爆符", quality=4, intro="强化失败时保护装备不会掉2级",
             shop=1, yb=3000, bigtype=5, made=21, typeintro="装备强化", small=13)
    add_item("6000403", "卷轴·强化+1", quality=4, intro="强化时使用，必定提升1级",
             shop=1, yb=5000, bigtype=5, made=21, typeintro="装备强化", small=12)
    for n in range(10, 16):
        add_item(str(6000400 + n), "卷轴·强化%d" % n, quality=n - 4,
                 intro="强化时使用，直接将装备强化至+%d" % n, bigtype=5, made=21,
                 typeintro="装备强化", small=12)
    add_item("6000420", "重铸石", quality=4, intro="重铸装备属性的材料", shop=1, yb=1000,
             bigtype=5, made=64, typeintro="强化材料")
    add_item("6000421", "刻铭符", quality=5, intro="为装备刻铭的材料", shop=1, yb=2000,
             bigtype=5, made=64, typeintro="强化材料")
    for n in ("防爆符", "卷轴·强化10", "卷轴·强化12", "重铸石"):
        need("item", n, "level-up rewards")

    materials = [
        ("6000501", "碎石头", 1, "打造装备的基础材料", 1),
        ("6000502", "绿松石", 3, "打造装备的材料", 20),
        ("6000503", "空冥石", 5, "蕴含空冥之力的奇石", 500),
        ("6000504", "极冰石胆", 6, "极寒之地孕育的石胆，打造神装的材料", 5000),
        ("6000505", "玄星石", 6, "天外陨星的碎片，打造神装的材料", 2000),
        ("6000506", "精金石", 5, "突破境界所需的材料", 3000),
        ("6000507", "小魔石", 4, "秘境中收集的魔石，突破境界所需", 100),
        ("6000508", "天罚残页", 4, "天罚秘籍的残页，可在洞府>奇遇处兑换天罚", 100),
        ("6000509", "龙鳞", 6, "真龙脱落的鳞片", 5000),
        ("6000510", "龙血石", 6, "浸染龙血的奇石", 5000),
        ("6000511", "五级原石", 5, "开启后获得五级宝石", 3000),
        ("6000512", "六级原石", 6, "开启后获得六级宝石", 9000),
        ("6000513", "龙纹黑金", 8, "刻有龙纹的黑金，突破境界所需", 100000),
        ("6000520", "龙珠盲盒", 8, "打开后随机获得一颗龙珠", 200000),
        ("6000521", "六星龙珠", 9, "集齐可以召唤神龙", 500000),
        ("6000522", "七星龙珠", 10, "集齐可以召唤神龙", 1000000),
        ("6000523", "传帮玉玺", 10, "帮派传承的玉玺，突破境界所需", 2000000),
        ("6000524", "神器の碎片", 10, "上古神器的碎片", 10000),
        ("6000525", "燚焱炎火", 11, "焚天之火，突破境界所需", 5000000),
        ("6000526", "天晶石", 11, "天界的晶石，突破境界所需", 5000000),
        ("6000527", "鸿蒙紫气", 12, "开天辟地的一缕紫气", 10000000),
        ("6000528", "古兰玉", 8, "持有时增加全属性点", 50000),
        ("6000529", "神兽精华", 9, "持有时大幅增加攻击、防御与生命", 100000),
        ("6000530", "魂魄", 3, "击杀怪物获得的魂魄", 0),
        ("6000531", "魔核", 5, "击杀BOSS获得的魔核", 0),
        ("6000532", "白虎宝珠", 6, "四象宝珠之一", 8000),
        ("6000533", "青龙宝珠", 6, "四象宝珠之一", 8000),
        ("6000534", "玄武宝珠", 6, "四象宝珠之一", 8000),
        ("6000535", "朱雀宝珠", 6, "四象宝珠之一", 8000),
    ]
    for id, name, q, intro, yb in materials:
        add_item(id, name, quality=q, intro=intro, yb=yb, bigtype=5, made=62,
                 typeintro="特殊材料")
    # The bag turns a stack that would pass 2,000,000,000 into these talismans, one per
    # 100,000,000 units; each one used strengthens the role a little.
    add_item("6000536", "五行金刚符", quality=10, use=True, bigtype=2, typeintro="道具",
             intro="由超出上限的物品转化而成，使用后永久提升攻击、防御与生命")
    need("item", "五行金刚符", "the bag's conversion of a stack past 2,000,000,000")
    essences = [("神级宝石精华", 13), ("皇级宝石精华", 14), ("帝级宝石精华", 15),
                ("真级宝石精华", 16), ("蛮级宝石精华", 17), ("霸级宝石精华", 18)]
    for i, (name, q) in enumerate(essences):
        add_item(str(6000514 + i), name, quality=q,
                 intro="凝聚宝石之力的精华，合成高阶宝石的材料",
                 yb=int(1e7 * 3 ** i), bigtype=5, made=22, typeintro="宝石加工")
    # Crafting cloth; "6001231" (level 3) replaces equipment drops of long sweeps.
    for lv, id in zip(range(1, 6), range(6001229, 6001234)):
        add_item(str(id), "棉布%d级" % lv, level=lv * 20, quality=lv,
                 intro="打造%d级以上装备的布料" % (lv * 20), yb=10 * lv, bigtype=5,
                 made=61, typeintro="手工材料")
    add_item("6001565", "历练令", quality=5,
             intro="通关副本获得的令牌，可在商店兑换奖励", yb=500, bigtype=7, made=94,
             typeintro="其他")
    add_item("6001566", "镇妖令", quality=6,
             intro="击败BOSS获得的令牌，可在商店兑换奖励", yb=1000, bigtype=7, made=94,
             typeintro="其他")
    for n in ("碎石头", "绿松石", "空冥石", "极冰石胆", "棉布3级", "棉布4级", "棉布5级"):
        need("item", n, "level-up rewards")
    for n in ("小魔石", "天罚残页", "龙鳞", "龙血石", "五级原石", "六级原石"):
        need("item", n, "secret-realm floor sweep")
    for n in ("精金石", "小魔石", "天罚残页", "玄星石", "龙纹黑金", "神级宝石精华",
              "皇级宝石精华", "龙珠盲盒", "六星龙珠", "帝级宝石精华", "七星龙珠",
              "真级宝石精华", "蛮级宝石精华", "传帮玉玺", "霸级宝石精华", "神器の碎片",
              "燚焱炎火", "天晶石", "鸿蒙紫气", "魂魄", "魔核"):
        need("item", n, "realm breakthrough costs")
    for n in ("玄星石", "极冰石胆"):
        need("item", n, "god-equipment recycling")
    for n in ("古兰玉", "神兽精华"):
        need("item", n, "attribute calculation")
    for n in ("白虎宝珠", "青龙宝珠", "玄武宝珠", "朱雀宝珠"):
        need("item", n, "stage panel drop group")
    need("item-id", "6001231", "equipment drops of sweeps")
    need("item-id", "6001565", "dungeon win and dungeon sweep")
    need("item-id", "6001566", "BOSS win")

    pills = ["筑基丹", "昊元丹", "培婴丹", "化神丹", "造化丹", "虚灵丹"]
    for i, name in enumerate(pills):
        add_item(str(6000601 + i), name, quality=6 + i,
                 intro="服用后无视条件突破当前境界（%d转以下有效）" % (i + 1),
                 yb=100000 * (i + 1), bigtype=2, made=25, typeintro="特殊道具")
        need("item", name, "breakthrough pill")
    for i, (name, stat) in enumerate([("力量の本质", "力量"), ("身法の本质", "身法"),
                                      ("生命の本质", "生命"), ("耐力の本质", "耐力")]):
        add_item(str(6000611 + i), name, level=100, quality=9,
                 intro="使用后%s成长提升10%%" % stat, use=True, yb=500000,
                 bigtype=2, made=25, typeintro="特殊道具")
        need("item", name, "essences and the battlefield shop")
    herbs = ["落葵", "佩兰", "风藤", "蝉衣", "莲心", "淡竹", "风茄", "茱萸", "龙葵"]
    add_item("6000621", "阴阳玄龙丹", quality=5, intro="打通第一阶段经脉所需的灵药",
             yb=2000, bigtype=5, made=62, typeintro="特殊材料")
    add_item("6000622", "10颗阴阳玄龙丹", quality=6, intro="使用后获得10颗阴阳玄龙丹",
             use=True, yb=20000, bigtype=2, made=25, typeintro="特殊道具")
    add_item("6000623", "50颗阴阳玄龙丹", quality=7, intro="使用后获得50颗阴阳玄龙丹",
             use=True, yb=100000, bigtype=2, made=25, typeintro="特殊道具")
    for i, name in enumerate(herbs):
        add_item(str(6000624 + i), name, quality=6 + i // 2,
                 intro="打通第%d阶段经脉所需的灵药，只能在战功商店兑换" % (i + 2),
                 yb=10000 * (i + 1), bigtype=5, made=62, typeintro="特殊材料")
    for name in ["阴阳玄龙丹", "10颗阴阳玄龙丹", "50颗阴阳玄龙丹"] + herbs:
        need("item", name, "meridian herbs")

    # Skill books of the sect skills, and two others.
    books = [("不败佛指", 65), ("摧心魔咒", 65), ("飞雪龙闪", 65), ("圣火圣隐", 65),
             ("醉仙神剑", 65), ("断浪龙印", 65),
             ("金光乍现", 85), ("春木之歌", 85), ("鬼雾水刃", 85), ("火蛇之舞", 85),
             ("土流大河", 85), ("上苍之怒", 85),
             ("摩诃无量", 135), ("化功大法", 135), ("北冥神功", 135), ("炎龙无双", 135),
             ("斗转星移", 135), ("棒打狗头", 135),
             ("复活青炎", 105), ("驾轻就熟", 1)]
    for i, (skill, lv) in enumerate(books):
        add_item(str(6000701 + i), "技能·" + skill, level=lv, quality=7 + lv // 50,
                 intro="使用后习得技能%s" % skill, use=True, yb=10000 * (1 + lv // 20),
                 bigtype=6, made=89, typeintro="技能")
        if skill != "驾轻就熟":
            need("item", "技能·" + skill, "stage panel drop group / battlefield shop")
    need("item", "技能·驾轻就熟", "level-up reward 250")


# Gems: kind k level L has the id 9000000 + 1000 k + L. Level names: one to
# nine as "N级", 10 to 15 as grades in brackets (the gem-value rules of the
# forge read "[鸿蒙]", "[神]", "[皇]", "[帝]").
GEM_KINDS = {
    # kind: (stem, stat word of the description, small type, value at level 1)
    1: ("命中宝石", "命中", 6, 8),
    2: ("防御宝石", "防御", 5, 6),
    3: ("生命宝石", "生命", 3, 60),
    4: ("闪避宝石", "闪避", 8, 4),
    5: ("暴击宝石", "暴击", 7, 4),
    6: ("攻击宝石", "攻击", 4, 10),
    7: ("体力宝石", "体力", 9, 3),
    8: ("金灵身法宝石", "身法", 1, 3),
    9: ("木灵力量宝石", "力量", 1, 3),
    10: ("水灵力量宝石", "力量", 1, 3),
    11: ("火灵耐力宝石", "耐力", 1, 3),
    12: ("土灵身法宝石", "身法", 1, 3),
    13: ("身法宝石", "身法", 10, 3),
    14: ("耐力宝石", "耐力", 11, 3),
    15: ("力量宝石", "力量", 9, 3),
    16: ("破军攻击宝石", "攻击", 4, 12),
    17: ("玄武防御宝石", "防御", 5, 8),
    18: ("金晶石·暴击宝石", "暴击", 2, 5),
    19: ("木晶石·生命宝石", "生命", 2, 80),
    20: ("水晶石·攻击宝石", "攻击", 2, 14),
    21: ("火晶石·防御宝石", "防御", 2, 9),
    22: ("土晶石·闪避宝石", "闪避", 2, 5),
    23: ("会心暴击宝石", "暴击", 7, 5),
    24: ("灵犀命中宝石", "命中", 6, 10),
    25: ("护心生命宝石", "生命", 3, 75),
}
GEM_GRADES = {10: "洪荒", 11: "混沌", 12: "鸿蒙", 13: "神", 14: "皇", 15: "帝"}
GEM_MAX_LEVEL = 15


def gem_name(kind, level):
    stem = GEM_KINDS[kind][0]
    if level <= 9:
        return cn_digit(level) + "级" + stem
    return "%s[%s]" % (stem, GEM_GRADES[level])


def build_gems():
    for kind, (stem, stat, small, v1) in sorted(GEM_KINDS.items()):
        for level in range(1, GEM_MAX_LEVEL + 1):
            value = nice(v1 * 2.2 ** (level - 1))
            # Gem points of recycling; the level-12 to 15 values are the ones the
            # forge quotes for its grades.
            worth = {12: 1.3e8, 13: 3.1e8, 14: 1.59e9, 15: 7.97e9}.get(
                level, nice(1.3e8 / 3 ** (12 - level), 2))
            made = 51 + level if level <= 9 else 185 + level
            if small == 2:
                intro = "镶嵌后增加%s ef1 点，晶石蕴含五行之力，共鸣值 ef2" % stat
                hole2 = nice(value * 0.5)
            else:
                intro = "镶嵌后增加%s ef1 点" % stat
                hole2 = 0
            if small == 1 or small == 2:
                intro += "，可使用属性转换符转换五行"
            add_item(str(9000000 + 1000 * kind + level), gem_name(kind, level),
                     level=1 if level < 13 else 300 + 30 * (level - 13),
                     quality=level, intro=intro, shop=1 if level <= 3 else -1,
                     yb=worth, bigtype=3, made=made, typeintro="宝石",
                     small=small, hole1=value, hole2=hole2)
    for lv in (7, 8, 9):
        need("item", cn_digit(lv) + "级体力宝石", "level-up rewards")
    need("item", "一级生命宝石", "stage panel drop group")
    for kind in range(1, 26):
        need("item-id", str(9000000 + 1000 * kind + 5), "level-30 gem set")
    for r in range(1, 26):
        if not 18 <= r <= 22:
            need("item-id", str(r * 1000 + 9000001), "random gem drop 9001001")
    for kind in list(range(8, 13)) + list(range(18, 23)):
        need("item-id", str(9000000 + 1000 * kind + 14), "sect change gem range")


def item_rows():
    rows = [
        ["序号", "编号", "名称", "等级", "品质", "介绍", "图标", "备注", "出售", "可用",
         "商店", "元宝价", "魔币价", "金币价", "大类", "小类", "类型说明", "预留",
         "子类", "孔值1", "孔值2"],
        ["index", "id", "nickName", "level", "quality", "introduce", "icon", "note",
         "sale", "use", "getInShop", "yBprice", "MBprice", "price", "bigtype",
         "madeType", "typeIntroduce", "reserved", "smalltype", "hole1", "hole2"],
        ["", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
         "", ""],
    ]
    ids = set()
    names = set()
    for i, it in enumerate(ITEMS):
        assert it.id not in ids, it.id
        assert it.name not in names, it.name
        ids.add(it.id)
        names.add(it.name)
        rows.append([i + 1, it.id, it.name, it.level, it.quality, it.intro, it.id, "",
                     it.sale, "1" if it.use else "0", it.shop, it.yb, it.mb,
                     it.price, it.bigtype, it.made, it.typeintro, "", it.small,
                     it.hole1, it.hole2])
    return rows


# ---------------------------------------------------------------------------
# Monsters ("Config/MonsterTable") and stages ("Config/BaseMap")
# ---------------------------------------------------------------------------

MONSTERS = []  # rows of 39 columns
MONSTER_IDS = set()


def monster_row(mid, name, level, quality, intro, strength=1.0, hp_factor=1.0,
                attack_factor=1.0, exp=None, gold=None, art=0, drops=(),
                skill="撕咬"):
    a = ref_attack(level) * strength
    attack = nice(1.36 * a * attack_factor)
    defence = nice(0.3 * a)
    hp = nice(3.0 * a * hp_factor)
    hit = nice(2.2 * a)
    dodge = nice(0.034 * a)
    crit = nice(0.0016 * a, 2)
    critres = nice(0.0015 * a, 2)
    ce = nice(0.27 * (attack + defence) + 0.05 * hp)
    if exp is None:
        exp = nice(monster_exp(level))
    if gold is None:
        gold = nice(0.4 * exp)
    # Rewards are whole numbers; a monster that gives anything gives at least 1.
    exp = max(1, int(round(exp))) if exp > 0 else 0
    gold = max(1, int(round(gold))) if gold > 0 else 0
    droptext = "^".join("%s*%d" % (d, c) for d, c in drops)
    row = [0, mid, name, ce, level, quality, intro, 0, attack, defence, hp, hp, hit,
           dodge, crit, critres, nice(0.01 * hp, 2), 0] + [0] * 10 + [
           0, gold, 0, 0, 0, art, exp, 0, droptext, skill, 0]
    assert len(row) == 39
    assert mid not in MONSTER_IDS, mid
    MONSTER_IDS.add(mid)
    MONSTERS.append(row)
    return mid


NORMAL_STAGES = [
    (1, "新手村"), (2, "村口小路"), (3, "后山竹林"), (5, "溪边草地"), (7, "野猪林"),
    (9, "落霞坡"), (11, "青石岭"), (13, "破庙"), (15, "乱葬岗"), (17, "黑风寨"),
    (20, "断魂桥"), (22, "枫叶谷"), (25, "迷雾森林"), (28, "白骨洞"), (30, "蛇王谷"),
    (33, "古战场"), (36, "落日荒原"), (40, "幽冥沼泽"), (45, "东海渔村"),
    (50, "珊瑚礁"), (55, "海神庙"), (59, "龙门渡口"),
] + list(zip(range(60, 301, 5), [
    "青云山", "碧水潭", "万毒窟", "火焰山", "冰封峡谷", "雷鸣崖", "天机阁", "血色山脉",
    "妖王殿", "昆仑山脚", "玉虚宫外", "瑶池", "蓬莱仙岛", "方丈岛", "瀛洲", "万妖林",
    "魔窟", "九幽深渊", "忘川河", "奈何桥", "彼岸花海", "酆都城", "轮回殿", "天河",
    "南天门", "凌霄殿外", "兜率宫", "广寒宫", "瑶台", "昆仑墟", "不周山", "归墟",
    "星辰海", "混沌裂隙", "太虚幻境", "无尽虚空", "天外天", "鸿蒙界", "洪荒古地",
    "神魔战场", "九天雷域", "万剑冢", "诸神黄昏", "太初圣地", "永恒之巅", "天道遗迹",
    "造化神境", "大道之源", "仙界之门"]))

BEASTS = [
    "野兔", "土狗", "山鸡", "竹叶青", "草蛇", "野猪", "山猫", "灰狼", "毒蜂", "青狐",
    "山贼", "骷髅兵", "僵尸", "树妖", "狼妖", "恶鬼", "蛇妖", "石像鬼", "沼泽鳄",
    "鲛人", "海妖", "水鬼", "巨蟹", "鱼人", "剑灵", "毒蟾", "火灵", "雪妖", "雷鸟",
    "机关傀儡", "血蝠", "妖将", "仙鹤", "玉兔", "蛟龙", "夜叉", "罗刹", "鬼差", "冥犬",
    "天兵", "天将", "金甲力士", "星兽", "混沌兽", "虚空行者", "古神之影", "魔神",
    "雷兽", "剑魔", "神将",
]
TIER_PREFIX = ["", "凶猛的", "狂暴的", "千年", "远古", "不朽", "太古", "永恒"]
SKILLS = ["撕咬", "利爪", "冲撞", "毒刺", "重击", "妖火", "寒冰刺", "落雷", "剑气",
          "魔音", "噬魂", "天雷破"]


def tier_of(level):
    return min(level // 40, len(TIER_PREFIX) - 1)


def foods_for(level):
    if level < 30:
        return ["6000101", "6000102", "6000103"]
    if level < 80:
        return ["6000104", "6000105"]
    if level < 150:
        return ["6000106", "6000107"]
    return ["6000106", "6000108"]


def cloth_for(level):
    return str(6001229 + min(level // 40, 4))


SKILL_BOOK_GROUPS = {
    65: ["6000701", "6000702", "6000703", "6000704", "6000705", "6000706"],
    85: ["6000707", "6000708", "6000709", "6000710", "6000711", "6000712"],
    135: ["6000713", "6000714", "6000715", "6000716", "6000717", "6000718"],
}


def normal_drops(level, index):
    drops = [("6000501", 60000)]  # 碎石头
    if level >= 10:
        # Ordinary stages drop rings, amulets, swords and necklaces only.
        drops += [("7000%d" % (index % 4), 15000), ("7000%d" % ((index + 1) % 4), 8000)]
    drops.append((cloth_for(level), 20000))
    drops += [(f, 6000) for f in foods_for(level)]
    if level <= 30:
        drops.append(("9003001", 3000))  # 一级生命宝石
    if level >= 20:
        drops.append(("9001001", 4000))
    if level >= 40:
        drops.append(("6000502", 10000))  # 绿松石
    drops.append(("6000201", 2000))  # 100元宝
    for base, books in SKILL_BOOK_GROUPS.items():
        if level >= base:
            drops.append((books[index % 6], 300))
    if level >= 100:
        drops.append(("60005%d" % (32 + index % 4), 1000))  # 四象宝珠
    return drops


def build_normal_stages(maps):
    assert len(NORMAL_STAGES) == 71
    mid = 1000001
    for si, (level, name) in enumerate(NORMAL_STAGES):
        parts = []
        for j in range(3):
            beast = BEASTS[(si + j) % len(BEASTS)]
            mname = TIER_PREFIX[tier_of(level)] + beast
            strength = (0.9, 1.0, 1.1)[j]
            quality = 1 + (j == 2) + min(level // 100, 1)
            monster_row(str(mid), mname, level, quality,
                        "出没于%s的%s" % (name, beast), strength=strength,
                        exp=nice(monster_exp(level) * strength),
                        drops=normal_drops(level, si + j),
                        skill=SKILLS[(si + j) % len(SKILLS)])
            parts.append("%d/1" % mid)
            mid += 1
        maps.append([str(5010001 + si), name, 1, level, "+".join(parts), "0", "1",
                     "%s\\n怪物等级%d" % (name, level), 0])
        if name in ("新手村", "东海渔村"):
            need("stage", name, "default stage name / guide texts")


DUNGEONS = [
    (12, "英雄墓园"), (35, "古墓遗迹"), (50, "荒冢"), (65, "将军冢"), (80, "锁妖塔"),
    (95, "幽冥地宫"), (110, "蜀山剑冢"), (125, "炼狱火海"), (140, "冰魄雪窟"),
    (155, "魔神陵"), (170, "雷音寺废墟"), (185, "天牢"), (200, "封神台"),
    (215, "诛仙剑阵"), (230, "万仙阵"), (245, "九曲黄河阵"), (260, "混元天殿"),
    (275, "太古神墓"), (290, "仙帝陵"),
]


def build_dungeons(maps):
    mid = 2000001
    for di, (level, name) in enumerate(DUNGEONS):
        waves = []
        for j, (count, strength, quality) in enumerate([(3, 1.0, 3), (3, 1.15, 3),
                                                        (1, 1.3, 4.95)]):
            boss = quality >= 4.95
            beast = BEASTS[(di * 2 + j + 10) % len(BEASTS)]
            mname = (name + "守护者") if boss else TIER_PREFIX[tier_of(level)] + beast
            drops = [("7000%d" % (4 + (di + j) % 4), 30000),
                     ("7000%d" % (4 + (di + j + 1) % 4), 15000),
                     ("9001001", 20000), (cloth_for(level), 40000)]
            drops += [(f, 10000) for f in foods_for(level)]
            # 精金石 comes from the dungeons (their sweeps pay it by the thousand), so
            # the first breakthrough at 59, three of them, is within a few days'
            # dungeon runs from level 35 on.
            if level >= 35:
                drops.append(("6000506", 350000 if boss else 20000))
            if boss:
                drops.append(("6000201", 100000))
            monster_row(str(mid), mname, level, quality, "镇守%s的%s" % (name, mname),
                        strength=strength, hp_factor=3.0 if boss else 1.0,
                        exp=nice(monster_exp(level) * strength * (5 if boss else 1.5)),
                        drops=drops, skill=SKILLS[(di + j + 3) % len(SKILLS)])
            waves.append("%d/%d" % (mid, count))
            mid += 1
        maps.append([str(5030001 + di), name, 2, level, "+".join(waves), "0", "2",
                     "%s\\n共七波怪物，最深处有强大的守护者" % name, 3])
        if name in ("英雄墓园", "荒冢"):
            need("stage", name, "guide texts")


BOSSES = [
    (20, "狼王"), (25, "熊罡"), (30, "蛇姬"), (35, "虎啸天"), (40, "黑风老妖"),
    (45, "白骨夫人"), (50, "蛟魔王"), (55, "海妖女皇"), (60, "龙门守将"),
    (70, "青云剑尊"), (80, "万毒老祖"), (90, "火焰魔君"), (100, "冰魄仙子"),
    (110, "雷鸣神将"), (120, "血魔"), (130, "妖王"), (140, "昆仑守护"),
    (150, "九头虫"), (160, "魔尊重楼"), (170, "九幽鬼王"), (180, "孟婆"),
    (190, "阎罗"), (200, "轮回使者"), (210, "天河水君"), (220, "巨灵神"),
    (230, "二郎真君"), (240, "太上傀儡"), (250, "嫦娥幻影"), (260, "共工残魂"),
    (270, "混沌魔神"), (280, "天外邪神"), (290, "鸿蒙巨兽"), (300, "仙界守门人"),
]


def boss_drops(level, index):
    drops = [("7000%d" % s, 40000) for s in range(8)]
    drops += [("9001001", 100000), (cloth_for(level), 100000), ("6000201", 200000)]
    if level >= 40:
        drops.append(("6000506", 50000))  # 精金石
    if level >= 150:
        drops += [("6000507", 300000), ("6000508", 300000)]
    if level >= 200:
        drops += [("6000505", 20000), ("6000509", 10000), ("6000510", 10000)]
    for base, books in SKILL_BOOK_GROUPS.items():
        if level >= base:
            drops.append((books[index % 6], 3000))
    return drops


def build_bosses(maps):
    mid = 3000001
    for bi, (level, name) in enumerate(BOSSES):
        monster_row(str(mid), name, level, 5 + bi // 8, "盘踞一方的魔头%s" % name,
                    strength=1.2, hp_factor=8.0, attack_factor=1.1,
                    exp=nice(monster_exp(level) * 30), drops=boss_drops(level, bi),
                    art=1 + bi % 6 if bi % 3 == 0 else 0,
                    skill=SKILLS[(bi + 5) % len(SKILLS)])
        maps.append([str(5050001 + bi), name, 4, level, "%d/1" % mid, "0", "4",
                     "%s\\n每60分钟复活一次" % name, 0])
        mid += 1
    # The training dummy: free, 50 rounds, only for testing damage.
    monster_row("4900001", "试炼木人", 1, 5, "只为测试伤害的木人", exp=0, gold=0,
                drops=(), skill="木桩反震")
    row = MONSTERS[-1]
    row[8] = 1          # attack: it never kills
    row[9] = 0          # defence
    row[10] = row[11] = 1.5e8  # a role of about 5 million power beats it in 50 rounds
    row[3] = nice(0.05 * 1.5e8)
    maps.append(["5070000", "木人桩", 4, 1, "4900001/1", "0", "4",
                 "木人桩\\n测试伤害专用", 0])
    need("stage-id", "5070000", "training dummy entry")
    # The battlefield: kind 5 targets with plant 5.
    for i, (sid, name, level, mname) in enumerate([
            ("5070230", "襄阳城门", 105, "蒙古先锋"),
            ("5070231", "襄阳城墙", 150, "蒙古千夫长"),
            ("5070232", "襄阳帅府", 200, "蒙古大汗")]):
        monster_row(str(4000001 + i), mname, level, 5.5, "进犯襄阳的%s" % mname,
                    strength=1.2, hp_factor=8.0, exp=nice(monster_exp(level) * 20),
                    drops=[("9001001", 100000), ("6000201", 200000)],
                    skill="弯刀斩")
        maps.append([sid, name, 5, level, "%d/1" % (4000001 + i), "0", "5",
                     "%s\\n守护襄阳，人人有责" % name, 0])
        need("stage-id", sid, "battlefield target")


FLOOR_TABLE = {
    # floor id: (gold, experience) of one swept floor, in units of 10,000
    5070103: (14155, 38107), 5070104: (40685, 113016), 5070105: (67215, 187925),
    5070106: (93746, 262834), 5070107: (120276, 337742), 5070108: (146806, 412651),
    5070109: (173336, 487560), 5070110: (199866, 562469), 5070111: (226397, 637378),
    5070112: (252927, 712286), 5070113: (279457, 787195), 5070114: (305987, 862104),
    5070115: (332517, 937013), 5070116: (359048, 1011922), 5070117: (385578, 1086830),
    5070118: (412108, 1161739), 5070119: (438638, 1236648), 5070120: (465168, 1311557),
    5070121: (491699, 1386466), 5070122: (518229, 1461374), 5070123: (544759, 1536283),
    5070124: (571289, 1611192), 5070125: (597819, 1686101), 5070126: (624350, 1761010),
    5070127: (650880, 1835918), 5070128: (677410, 1910827), 5070129: (703940, 1985736),
    5070130: (730470, 2060645), 5070131: (757001, 2135554), 5070132: (783531, 2210462),
    5070133: (810061, 2285371), 5070191: (827465, 2331762), 5070192: (834039, 2344307),
    5070193: (840594, 2356792), 5070194: (847148, 2369276), 5070195: (853703, 2381761),
    5070196: (860257, 2394246), 5070197: (866812, 2406731), 5070198: (873366, 2419216),
    5070199: (879921, 2431700), 5070200: (886475, 2444185), 5070201: (893030, 2456670),
    5070202: (899584, 2469155), 5070203: (906139, 2481640), 5070204: (912693, 2494124),
    5070205: (919248, 2506609), 5070206: (925802, 2519094), 5070207: (932357, 2531579),
    5070208: (938912, 2544064), 5070209: (945466, 2556548), 5070210: (952021, 2569033),
    5070211: (958575, 2581518), 5070212: (965130, 2594003), 5070213: (971684, 2606488),
    5070214: (978239, 2618972), 5070215: (984793, 2631457), 5070216: (991348, 2643942),
    5070217: (997902, 2656427), 5070218: (1004457, 2668912), 5070219: (1011011, 2681396),
    5070220: (1017557, 2693890), 5070221: (1024968, 2706356), 5070222: (1032379, 2718822),
    5070223: (1039790, 2731288), 5070224: (1047201, 2743754), 5070225: (1054612, 2756220),
    5070226: (1062023, 2768686), 5070227: (1069434, 2781152), 5070228: (1076845, 2793618),
    5070229: (1084256, 2806084),  # (not in the sweep table: fought only)
}
START_FLOOR = 5070103
FLOOR_ITEMS = [("6000507", 7.53), ("6000508", 12.04), ("6000509", 1.26),
               ("6000510", 1.26), ("6000511", 0.88), ("6000512", 0.3),
               ("6000202", 5.73), ("6000203", 0.65)]
FLOOR_NAMES = ["一", "二", "三", "四", "五", "六", "七", "八", "九", "十"]


def floor_level(fid):
    if fid <= 5070133:
        return 90 + 5 * (fid - START_FLOOR)
    return (fid - START_FLOOR) * 5 - 195


def floor_title(fid):
    if fid <= 5070133:
        return "锁妖塔·第%d层" % (fid - START_FLOOR + 1)
    return "通天塔·第%d层" % (fid - 5070191 + 1)


def build_floors(maps):
    # The hundred-man arena: 101 challengers of rising strength.
    for k in range(101):
        level = 70 + k
        boss = k % 10 == 9
        monster_row(str(5020179 + k), "百人道场·第%d人" % (k + 1), level,
                    4.95 if boss else 3, "百人道场的挑战者", strength=1.1,
                    hp_factor=2.0 if boss else 1.0, drops=[("9001001", 50000)],
                    skill=SKILLS[k % len(SKILLS)])
    maps.append(["5070095", "百人道场", 3, 65, "5020179/101", "0", "3",
                 "百人道场\\n连续挑战一百零一名高手", 1])
    need("stage-id", "5070095", "hundred-man arena (breakthrough, scores)")

    floors = list(range(5070103, 5070134)) + list(range(5070191, 5070230))
    for fid in floors:
        level = floor_level(fid)
        base = ((fid - START_FLOOR) * 102 + 5025000 if fid <= 5070133
                else (fid - START_FLOOR) * 102 + 5019186)
        gold_total, exp_total = FLOOR_TABLE[fid]
        for k in range(102):
            boss = k % 5 == 4 and k < 100 or k == 101
            boss = boss and k != 99  # twenty lords a floor, like the sweep counts
            lv = level + k // 34
            drops = [(item, round(factor / 102 * 1e6)) for item, factor in FLOOR_ITEMS]
            drops.append(("9001001", 30000))
            monster_row(str(base + k),
                        ("%s守卫" if not boss else "%s统领") % floor_title(fid), lv,
                        4.95 if boss else 3.5, "镇守%s" % floor_title(fid),
                        strength=1.3 if boss else 1.1, hp_factor=2.5 if boss else 1.0,
                        exp=exp_total * 1e4 / 102, gold=gold_total * 1e4 / 102,
                        drops=drops, skill=SKILLS[(k + fid) % len(SKILLS)])
        maps.append([str(fid), floor_title(fid), 3,
                     90 if fid == START_FLOOR else 999, "%d/102" % base, "0", "3",
                     "%s\\n通关上一层后开启" % floor_title(fid), 1])
    need("stage-id", "5070103", "first floor map (startfloor)")
    need("stage-id", "5070133", "last floor of the first tier")
    need("stage-id", "5070191", "first floor of the second tier")
    need("stage-id", "5070229", "last floor map")
    need("monster-id", "5020179", "hundred-man arena first monster")
    need("monster-id", "5020279", "hundred-man arena last monster")
    need("monster-id", "5025000", "first floor-map monster")
    need("monster-id", "5028161", "last monster of floor 5070133")
    need("monster-id", "5028162", "first monster of floor 5070191")
    need("monster-id", "5032139", "last monster of floor 5070229")


def monster_rows():
    head = [
        ["序号", "编号", "名称", "战力", "等级", "品质", "介绍", "图标", "攻击", "防御",
         "生命", "当前生命", "命中", "闪避", "暴击", "抗暴", "回复", "幸运"] +
        ["预留"] * 10 + ["不攻击", "金币", "元宝", "魔币", "好感", "门派", "经验",
                         "预留", "掉落", "技能", "备注"],
        ["index", "id", "nickName", "ce", "level", "quality", "introduce", "icon",
         "attack2", "defence2", "maxHp2", "hp", "hitRate", "dodge", "crit",
         "critRisistance", "hpReply", "luck"] + ["r%d" % i for i in range(18, 28)] +
        ["notAttack", "Gold", "yB", "MB", "friendValue", "art", "Exp", "r35",
         "droplist", "skill", "note"],
        ["说明：掉落为 物品编号*百万分之几率，以^分隔；门派1至6为少林至丐帮"],
    ]
    rows = head + [r[:] for r in MONSTERS]
    for i, r in enumerate(rows[3:]):
        r[0] = i + 1
    return rows


# ---------------------------------------------------------------------------
# Level table ("Config/LevelUp")
# ---------------------------------------------------------------------------

LEVEL_ROWS = 1026


def enhance_columns(key):
    """Enhancement +n reads row n + 2: success %, gold, stat multiplier."""
    n = key - 2
    if 0 <= n <= 15:
        rate = [100, 95, 90, 85, 80, 70, 60, 50, 45, 40, 35, 30, 25, 20, 15, 10][n]
        gold = nice(2000 * 1.9 ** n)
        # A fresh piece carries its base stats (+0 is 1), so no enhancement lowers them.
        value = round(1 + 0.1 * n + 0.02 * n * n, 3)
        return rate, gold, value
    return 0, 0, 0


def level_rows():
    rows = [["等级", "升级经验", "心法二五经验", "心法三六八经验", "心法一四七经验",
             "宠物", "金币", "心法二五金币", "心法三六八金币", "心法一四七金币",
             "强化成功率", "强化金币", "强化倍率", "心法九经验", "心法九金币"]]
    for key in range(1, LEVEL_ROWS + 1):
        base = manual_cost(key - 2) if key >= 2 else 0
        rate, gold, value = enhance_columns(key)
        rows.append([key, exp_to_reach(key), nice(base * 0.8), nice(base * 1.2),
                     nice(base), 0, 0, nice(base * 0.4), nice(base * 0.6),
                     nice(base * 0.5), rate, gold, value, nice(base * 2),
                     nice(base)])
    need("levelup-row", "750", "experience of every level up to the cap")
    need("levelup-row", "1026", "manual costs from level 1024 on")
    return rows


# ---------------------------------------------------------------------------
# Cultivation manuals ("Config/Skill")
# ---------------------------------------------------------------------------

SECT_SKILL = "弟子可以学习"
MANUALS = [
    # (name, introduce, learn level, [(skill, introduce, sect or -1, main)])
    ("心法·太玄经", "每级使装备强化攻击提升0.5%，并提升精力上限与恢复", 1, [
        ("破坏", "朴实的一击，技能等级越高伤害越高", -1, 1),
        ("越战越勇", "敌人生命低于60%时伤害提升至3倍", -1, 0),
        ("即死魔法", "有一定几率直接造成目标最大生命10倍的伤害，几率随本心法等级提升", -1, 0),
        ("舍命一击", "拼尽全力的一击，技能等级越高伤害越高", -1, 0)]),
    ("心法·金刚经", "每级使装备强化防御提升1%，并提升精力上限与恢复", 59, [
        ("不败佛指", "少林绝技，依身法造成大量伤害。" + SECT_SKILL, 0, 1),
        ("化功大法", "星宿绝技，化去敌人的攻击与生命。" + SECT_SKILL, 1, 1),
        ("鬼雾水刃", "天山绝技，攻击大幅提升。" + SECT_SKILL, 2, 1),
        ("圣火圣隐", "明教绝技，依体力与耐力造成大量伤害。" + SECT_SKILL, 3, 1)]),
    ("心法·长生诀", "每级使装备强化生命提升0.5%，并提升精力上限与恢复", 15, [
        ("斗转星移", "慕容绝技，以彼之道还施彼身，反弹所受伤害。" + SECT_SKILL, 4, 1),
        ("断浪龙印", "丐帮绝技，依全部属性点造成大量伤害。" + SECT_SKILL, 5, 1),
        ("摩诃无量", "少林绝技，削弱敌人防御。" + SECT_SKILL, 0, 1),
        ("摧心魔咒", "星宿绝技，依力量、体力与耐力造成伤害。" + SECT_SKILL, 1, 1)]),
    ("心法·九阳真经", "每级使基础攻击提升1%，并提升精力上限与恢复", 89, [
        ("飞雪龙闪", "天山绝技，依身法与力量造成大量伤害。" + SECT_SKILL, 2, 1),
        ("炎龙无双", "明教绝技，攻击大幅提升。" + SECT_SKILL, 3, 1),
        ("醉仙神剑", "慕容绝技，依身法造成大量伤害。" + SECT_SKILL, 4, 1),
        ("棒打狗头", "丐帮绝技，攻击大幅提升。" + SECT_SKILL, 5, 1)]),
    ("心法·易筋经", "每级使基础防御提升1%，并提升精力上限与恢复", 15, [
        ("金光乍现", "少林五行技，攻击减半的快速一击。" + SECT_SKILL, 0, 0),
        ("宝器通灵", "被动：习得后可使用高于自身等级的物品，本心法等级越高效果越好", -1, 0),
        ("偷窃", "趁敌不备的一击，技能等级越高伤害越高", -1, 0),
        ("碰瓷", "出其不意的一击，技能等级越高伤害越高", -1, 0)]),
    ("心法·洗髓经", "每级使基础生命提升1%，并提升精力上限与恢复", 15, [
        ("火蛇之舞", "明教五行技，攻击减半的快速一击。" + SECT_SKILL, 3, 0),
        ("复活青炎", "被动：受到致命伤害时有几率复活，几率随本心法等级提升", -1, 0),
        ("天地明灭", "引动天地之力的一击，技能等级越高伤害越高", -1, 0),
        ("元素之力", "五行元素汇聚的一击，技能等级越高伤害越高", -1, 0)]),
    ("心法·龟息功", "每级使所受伤害降低0.2%（最多350级），并提升精力上限与恢复", 15, [
        ("北冥神功", "天山绝技，吸取敌人四分之一的攻击化为己用。" + SECT_SKILL, 2, 1),
        ("龟息", "被动：气息绵长，心法等级越高减伤越多", -1, 0),
        ("破军", "破阵杀敌的一击，技能等级越高伤害越高", -1, 0),
        ("浮舟一掷", "攻击提升并削弱敌人防御，最高19级", -1, 0)]),
    ("心法·阴阳卷", "每级使最终伤害提升0.5%，并提升精力上限与恢复", 15, [
        ("天罚", "天罚降临，使目标降低当前生命值的12%", -1, 0),
        ("春木之歌", "星宿五行技，攻击减半的快速一击。" + SECT_SKILL, 1, 0),
        ("土流大河", "慕容五行技，攻击减半的快速一击。" + SECT_SKILL, 4, 0),
        ("上苍之怒", "丐帮五行技，攻击减半的快速一击。" + SECT_SKILL, 5, 0)]),
    ("心法·宝鉴录", "每级使宝石效果提升，并提升精力上限", 15, [
        ("不死之身", "被动：受到致命伤害时有几率原地复活，几率随本心法等级提升", -1, 0),
        ("灵石共鸣", "被动：镶嵌的宝石与心法产生共鸣", -1, 0),
        ("万剑归宗", "万剑齐发的一击，技能等级越高伤害越高", -1, 0),
        ("天地同寿", "与敌同归的一击，技能等级越高伤害越高", -1, 0)]),
]


def skill_rows():
    rows = [["序号", "心法编号", "心法名称", "心法介绍", "学习等级", "", "技能编号",
             "技能名称", "技能介绍", "门派", "主技能"],
            ["index", "id", "nickName", "introduce", "learnLevel", "", "id",
             "nickName", "introduce", "targetCount", "main"]]
    for k, (name, intro, learn, skills) in enumerate(MANUALS, start=1):
        need("manual", name, "cultivation manual %d" % k)
        for j, (sname, sintro, sect, main) in enumerate(skills, start=1):
            head = [k, str(2000 + k), name, intro, learn] if j == 1 else \
                ["", "", "", "", ""]
            rows.append(head + ["", str(2000 + 10 * k + j), sname, sintro, sect,
                                str(main)])
            need("skill", sname, "manual %d skill %d" % (k, j))
    assert len(rows) == 2 + 36
    return rows


# ---------------------------------------------------------------------------
# Sect growth ("Config/PlayerArt")
# ---------------------------------------------------------------------------

SECTS = [
    # name, element, attack, defence, hp, hit, dodge, crit, crit resistance
    ("少林", "金", 20, 11, 55, 15, 3.5, 0.085, 0.05),
    ("星宿", "木", 24, 14, 66, 11, 3.0, 0.06, 0.05),
    ("天山", "水", 27, 10, 52, 12, 3.5, 0.09, 0.045),
    ("明教", "火", 19, 16, 75, 10, 3.0, 0.055, 0.065),
    ("慕容", "土", 19, 10, 55, 16, 5.5, 0.085, 0.05),
    ("丐帮", "金木水火土", 21, 12, 60, 12, 3.5, 0.065, 0.05),
]


def art_rows():
    rows = [["序号", "名称", "主属性", "介绍"] + ["预留"] * 6 +
            ["攻击成长", "防御成长", "生命成长", "命中成长", "闪避成长", "暴击成长",
             "抗暴成长"]]
    for i, (name, element, *growth) in enumerate(SECTS):
        rows.append([i, name, element, "主属性-%s" % element] + [0] * 6 + growth)
        need("sect", name, "sect row %d" % (i + 1))
    return rows


# ---------------------------------------------------------------------------
# Partner tables ("A_New_Config/...", rows at "&", columns at "^")
# ---------------------------------------------------------------------------


def partner_items():
    rows = []

    def add(id, nick, intro, ls=0, yb=0, mb=0, goldp=0, lv=1, q=1, use="0",
            big="道具", small="道具", access="商店", att=0, usemax=0, shop=0):
        rows.append([id, nick, intro, ls, yb, mb, goldp, lv, q, use, big, small,
                     access, att, usemax, shop])

    gem_kinds = [("901", "攻击宝石", "攻击"), ("902", "防御宝石", "防御"),
                 ("903", "生命宝石", "生命"), ("907", "邪魔宝石", "所有属性")]
    for code, small, stat in gem_kinds:
        for level in range(1, 10):
            att = int(nice((20 if code != "903" else 200) * 2.6 ** (level - 1), 2))
            if code == "907":
                att = int(nice(5 * 2.6 ** (level - 1), 2))
            add("%s%02d" % (code, level), "%s级%s" % (cn_digit(level), small),
                "镶嵌后增加%s%d点" % (stat, att), ls=int(nice(2000 * 3 ** (level - 1), 2)),
                lv=15 * level if code != "907" else 150, q=min(1 + level // 2, 5),
                big="宝石", small=small, access="怪物掉落、宝石合成", att=att,
                shop=1 if level <= 2 else 0)
    add("50101", "强化石", "强化装备的必要材料", ls=20000, q=2, big="材料", small="强化材料",
        shop=1)
    blessings = [
        ("50102", "祝福石", "强化等级>=8时使用，失败不降级", 0, 3, 100000),
        ("50107", "幸运符", "强化等级>=8时使用，成功率提升15%", 0, 3, 150000),
        ("50108", "地煞石", "强化等级15至19时使用，失败不降级", 0, 4, 300000),
        ("50109", "天罡地煞石", "强化等级20至24时使用，失败不降级", 0, 4, 500000),
        ("50110", "混元地煞石", "强化等级>=25时使用，必定成功", 0, 5, 2000000),
        ("50111", "强化卷轴+10", "直接将强化等级提升至10", 10, 3, 200000),
        ("50112", "强化卷轴+12", "直接将强化等级提升至12", 12, 3, 400000),
        ("50113", "强化卷轴+14", "直接将强化等级提升至14", 14, 4, 800000),
        ("50114", "强化卷轴+16", "直接将强化等级提升至16", 16, 4, 1600000),
        ("50115", "强化卷轴+18", "直接将强化等级提升至18", 18, 5, 3200000),
        ("50116", "强化卷轴+20", "直接将强化等级提升至20", 20, 5, 6400000),
        ("50117", "鸿运神石", "强化等级>=25时使用，必定成功", 0, 5, 5000000),
        ("50118", "薛定谔之石", "强化等级>=20时使用，一半几率成功，失败不降级", 0, 5, 1000000),
    ]
    for id, nick, intro, usemax, q, ls in blessings:
        add(id, nick, intro, ls=ls, q=q, big="材料", small="祝福材料", usemax=usemax,
            shop=0)
    add("62101", "狂风剑法", "习得剑术，攻击随技能等级提升", ls=500000, lv=25, q=3, use="1",
        big="书籍", small="技能书", shop=1)
    add("62102", "天罚", "使目标降低当前生命值的一部分", ls=5000000, lv=1, q=5, use="1",
        big="书籍", small="技能书", shop=0)
    add("62103", "越战越勇", "敌人生命较低时造成更高伤害", ls=3000000, lv=1, q=4, use="1",
        big="书籍", small="技能书", shop=0)
    for i, nick in enumerate(["剑意残卷", "剑心残卷", "剑魂残卷"]):
        add("6213%d" % (i + 1), nick, "提升技能等级的材料", ls=100000 * (i + 1), q=3 + i,
            big="材料", small="技能材料", access="伙伴BOSS掉落")
    add("64106", "转职凭证", "使用后可以选择职业", ls=2000000, lv=100, q=5, use="1",
        small="转职", shop=1)
    add("64107", "龙之证明", "使用后转职为龙语者", ls=50000000, lv=100, q=5, use="1",
        small="转职")
    # The sea boss's reward: a material sold for V币 in the bag.
    add("65032", "海皇之鳞", "讨伐泥洪岛所得的鳞片，可出售换取V币", ls=5000, q=5, big="材料",
        small="特殊材料", access="泥洪岛")
    add("70101", "九天魔晶", "法宝进化所需的材料", ls=50000, q=4, big="材料",
        small="法宝材料", access="伙伴BOSS掉落", shop=1)
    add("70201", "宝石转换符", "转换宝石类型", ls=100000, q=3, use="1", small="宝石转换",
        shop=1)
    add("70202", "重铸石", "重铸装备所需的材料", ls=50000, q=3, big="材料", small="装备材料",
        shop=1)
    add("70205", "升星石", "提升装备星级所需的材料", ls=100000, q=4, big="材料",
        small="装备材料", shop=1)
    for i, (nick, v) in enumerate([("10万VB", 100000), ("20万VB", 200000),
                                   ("50万VB", 500000), ("100万VB", 1000000)]):
        add("6410%d" % (i + 1), nick, "使用后获得%sV币" % nick[:-2], ls=v, q=2 + i,
            use="1", small="V币", access="活动")
    for i, (nick, days) in enumerate([("黄金月卡", 30), ("钻石月卡", 30),
                                      ("至尊月卡", 999)]):
        add("6420%d" % (i + 1), nick, "使用后获得V币，并在%d天内每日签到额外获得V币" % days,
            q=4 + i, use="1", small="月卡", access="活动")
    speeds = [("5倍界王拳", 1), ("5倍界王拳R", 2), ("5倍界王拳S", 3), ("10倍界王拳", 2),
              ("10倍界王拳R", 3), ("10倍界王拳S", 4), ("20倍界王拳", 3), ("20倍界王拳R", 4),
              ("20倍界王拳S", 5), ("50倍界王拳", 4), ("50倍界王拳R", 5), ("50倍界王拳S", 5),
              ("100倍界王拳", 5), ("百倍界王拳R", 5), ("百倍界王拳S", 5)]
    for i, (nick, q) in enumerate(speeds):
        add(str(64301 + i), nick, "战斗中使用，加快战斗速度", ls=50000 * q, q=q, use="1",
            small="加速", shop=1 if i < 3 else 0)
    add("64401", "转性丹", "使用后伙伴转换性别", ls=1000000, q=4, use="1", small="杂物",
        shop=1)
    add("64402", "改名卡", "使用后可以修改伙伴昵称", ls=1000000, q=4, use="1", small="杂物",
        shop=1)
    add("64403", "藏天丹", "使用后提升伙伴资质", ls=10000000, lv=60, q=5, use="1",
        small="杂物")
    ids = [r[0] for r in rows]
    assert len(ids) == len(set(ids))
    for id in ("90101", "90201", "90301", "50101", "64106", "62101", "62102", "62103",
               "62131", "62132", "62133", "70101", "70201", "70202", "70205", "65032",
               "50102", "50107", "50108", "50109", "50110", "50111", "50116", "50117",
               "50118", "90109", "90209", "90309", "90709"):
        need("partner-item", id, "partner mode item")
    return rows


PARTNER_PREFIX = ["布衣", "青铜", "白银", "黄金", "翡翠", "紫晶", "玄铁", "精钢", "寒冰",
                  "烈焰", "雷霆", "星辰", "日月", "天罡", "地煞", "乾坤", "混元", "太虚",
                  "鸿蒙", "造化"]


def partner_equipment():
    rows = []
    for r in range(101):  # wear levels 0 to 1000, one row per ten levels
        lv = r * 10
        g = 1.09 ** r
        rows.append([r, round(min(0.01 + 0.004 * r, 0.5), 3), max(lv, 1),
                     PARTNER_PREFIX[min(r // 5, len(PARTNER_PREFIX) - 1)],
                     nice(5 * g), nice(5 * g), nice(5 * g), nice(2 * g),
                     nice(30 * g), nice(15 * g), nice(150 * g),
                     round(min(0.01 + 0.002 * r, 0.3), 3),
                     round(min(0.005 + 0.002 * r, 0.3), 3), 0, 0, min(1 + r // 10, 10)])
    return rows


def partner_strengthen():
    rows = []
    for n in range(31):  # enhancement levels 0 to 30
        rate = max(10000 - 400 * n, 500)
        rows.append([n, rate, 1, round(1 + 0.1 * n + 0.005 * n * n, 3),
                     round(0.01 * n, 3), round(0.02 * n, 3)])
    return rows


def partner_exp():
    rows = []
    for k in range(1001):  # partner levels 0 to 1000
        need_exp = 0 if k == 0 else nice(50 * 1.035 ** (k - 1))
        rows.append([k, need_exp, 5 * k])
    assert rows[1][1] == 50  # the record's starting maxExp
    return rows


ARTIFACT_NAMES = ["玄光镜", "紫金铃", "混天绫", "乾坤圈", "翻天印", "落宝金钱", "定海珠",
                  "阴阳镜", "诛仙剑", "盘古幡"]


def partner_artifact():
    # One row per treasure level 0 to 100 (row 0 is never worn: the treasure starts at
    # level 1); every ten levels the treasure takes a new form and name. Column 10 is the
    # "70101" a level-up to the next row takes; the last row has no next level.
    rows = []
    for lv in range(101):
        g = 1.12 ** lv
        step = max(lv, 1) - 1
        form = ARTIFACT_NAMES[min(step // 10, len(ARTIFACT_NAMES) - 1)]
        name = "%s·%s重" % (form, cn_digit(step % 10 + 1))
        cost = 0 if lv == 100 else int(nice(10 * 1.08 ** lv, 2))
        rows.append([lv, name, int(nice(60 * g)), int(nice(30 * g)), int(nice(300 * g)),
                     int(nice(10 * g)), int(nice(10 * g)), int(nice(10 * g)),
                     int(nice(4 * g)), round(min(0.01 * lv, 1.0), 3), cost])
    return rows


JOB_TITLES = ["平民", "从九品", "正九品", "从八品", "正八品", "从七品", "正七品", "从六品",
              "正六品", "从五品", "正五品", "从四品", "正四品", "从三品", "正三品", "从二品",
              "正二品", "从一品", "正一品", "太师", "摄政王"]


def partner_jobs():
    rows = []
    for n, title in enumerate(JOB_TITLES):
        prestige = 0 if n == 0 else int(nice(1000 * 2.0 ** (n - 1), 2))
        rows.append([n, title, round(0.025 * n, 3), prestige])
    return rows


# ---------------------------------------------------------------------------
# Names ("Config/Names") and banned words ("Config/Names2")
# ---------------------------------------------------------------------------

SURNAMES = ["李", "王", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡",
            "朱", "高", "林", "何", "郭", "马", "罗", "叶", "萧", "慕容", "上官", "欧阳",
            "司马", "独孤", "令狐", "东方", "南宫"]
GIVEN = ["逍遥", "无忌", "清风", "明月", "云飞", "天行", "若水", "青衣", "长歌", "孤城",
         "沧海", "凌霄", "紫烟", "寒山", "问天", "星河", "落雪", "听雨", "轻舟", "不凡",
         "子墨", "书白", "惊鸿", "流云", "一剑"]
BANNED = ["管理员", "GM", "gm", "客服", "官方", "系统", "群主", "版主", "运营", "测试员",
          "作弊", "外挂", "代练", "赌博", "毒品", "色情", "反动", "admin", "Admin", "ADMIN", "fuck", "FUCK", "傻逼", "煞笔", "操你", "妈的",
          "日你", "去死", "王八蛋", "狗日", "贱人", "婊子", "尼玛", "草泥马"]


def names():
    out = []
    for i, s in enumerate(SURNAMES):
        for j, g in enumerate(GIVEN):
            if (i * 7 + j * 3) % 4 == 0 or len(out) < 10:
                name = s + g
                assert len(name) <= 7
                assert not any(b in name for b in BANNED), name
                out.append(name)
    return out


# ---------------------------------------------------------------------------


def build_late_items():
    # Appended after every other item so the rows before keep their numbers.
    # The ticket that ingots above the cap of 2e9 are changed into at game start.
    add_item("6001339", "元宝票", quality=6, intro="元宝超过20亿时自动转换的票据，每张价值10000元宝",
             yb=10000, bigtype=2, made=25, typeintro="元宝票")
    need("item-id", "6001339", "ingot cap repair at game start")
    build_use_items()


# Every name the item use gives an effect to (items/item_use.cpp), and the items those
# effects grant. Existing rows of these names become usable; the rest are added here.
USE_ITEMS = []


def use_item(name, quality, intro, level=1, bigtype=2, made=25, typeintro="特殊道具", yb=0,
             use=True):
    USE_ITEMS.append((name, quality, intro, level, bigtype, made, typeintro, yb, use))


def build_use_items():
    for v in (50, 200, 502, 9999, 10001, 500000, 1000000):
        use_item("%d元宝" % v, 3 + min(len(str(v)), 7), "使用后获得%d元宝" % v, made=25,
                 typeintro="元宝票", yb=v)
    cn = "一二三四五六七八九"
    for lv in range(1, 10):
        use_item("%s级原石" % cn[lv - 1], lv, "开启后随机获得一颗%d级宝石" % lv, bigtype=5,
                 made=62, typeintro="宝石原石")
    for lv in (7, 8, 9):
        use_item("%s级の原石" % cn[lv - 1], lv + 1, "开启后随机获得一颗%d级宝石，晶石也可能出现" % lv,
                 bigtype=5, made=62, typeintro="宝石原石")
    use_item("混沌级原石", 11, "开启后随机获得一颗混沌宝石", bigtype=5, made=62, typeintro="宝石原石")
    speeds = [2, 4, 6, 8, 10, 12, 14, 16, 20]
    for i, v in enumerate(speeds):
        use_item("卷轴·%s级速度" % cn[i], 3 + i // 2, "使用后战斗速度开放至%d倍" % v)
    for skill, lv in [("即死魔法", 65), ("浮舟一掷", 65), ("破坏", 1), ("碰瓷", 1), ("偷窃", 1),
                      ("化骨绵掌", 135), ("天火燃穹", 135), ("耀阳蚀森", 135), ("越战越勇", 135),
                      ("天罚", 200), ("真·天罚", 300), ("技能32", 200), ("不死之身", 300),
                      ("易筋锻骨", 300), ("冰凝霜华", 300)]:
        use_item("技能·" + skill, 7 + lv // 50, "使用后习得技能%s" % skill, level=lv, bigtype=6,
                 made=89, typeintro="技能")
    for stat in ("力量", "生命", "身法", "耐力"):
        use_item("%sの本源" % stat, 10, "%s本质吃满160个后使用，继续提高%s素质" % (stat, stat),
                 level=100, yb=1000000)
    for i, (tag, pct) in enumerate([("普通", 10), ("稀有", 15), ("传说", 20), ("史诗", 25),
                                    ("唯一", 30), ("神话", 37), ("超脱", 45)]):
        use_item("兔年专属[%s]" % tag, 4 + i, "使用后获得BUFF，增加角色攻防血%d%%" % pct)
    for i, tag in enumerate(["稀有", "传说", "史诗"]):
        use_item("虎年专属[%s]" % tag, 5 + i, "使用后获得虎年专属BUFF")
    for spell in ("治疗术", "天罚", "麻痹", "咸鱼跃击", "浮舟一掷", "越战越勇", "浮舟2", "浮舟3",
                  "真天罚", "圣疗术"):
        use_item("仙法·" + spell, 8, "使用后习得仙法%s" % spell, bigtype=6, made=89, typeintro="仙法")
    for scroll in ("天机卷", "玄心卷", "秋水卷", "逍遥卷", "离殇卷", "大雅卷", "七星卷", "阴阳卷",
                   "战神图录"):
        use_item("心法·" + scroll, 8, "使用后学会心法%s" % scroll, bigtype=6, made=89, typeintro="心法")
    for i in range(1, 6):
        # Granted by the blind box; not used themselves.
        use_item("%s星龙珠" % cn[i - 1], 4 + i, "集齐可以召唤神龙", bigtype=5, made=62,
                 typeintro="特殊材料", use=False)
    use_item("首充礼包", 8, "首次充值的礼包，打开后获得丰厚奖励", made=25, typeintro="礼包")
    for lv in range(1, 14):
        use_item("VIP%d礼包" % lv, 5 + lv // 3, "VIP%d专属礼包" % lv, typeintro="礼包")
    for lv in range(1, 10):
        use_item("%d级黄昏礼包" % lv, 3 + lv, "打开后获得黄昏奖励", level=lv * 50, typeintro="礼包")
    use_item("神壕礼包", 12, "打开后获得神壕奖励", typeintro="礼包")
    use_item("易容丹", 6, "使用后随机更换一个头像")
    for n in list(range(100, 150)) + list(range(200, 250)):
        use_item("易容丹%d" % n, 7, "使用后将头像更换为%d号头像并永久解锁" % n)
    for name, q, intro in [
            ("vip积分卡", 4, "使用后增加1点VIP积分"),
            ("VIP积分卡", 7, "使用后增加100点VIP积分"),
            ("五行潜能丹", 8, "使用后提升五行潜能，最多使用70个"),
            ("藏天丹", 9, "使用后重置神装兑换次数"),
            ("签到重置卡", 6, "使用后今天可以再签到一次"),
            ("纳戒", 6, "使用后装备存储上限+5"),
            ("浮舟袋", 6, "使用后杂物存储上限+5"),
            ("玄灵丹", 7, "使用后幻境战斗回合数+1"),
            ("天灵丹", 8, "使用后仙界战斗回合数+1"),
            ("攻击秘术", 8, "使用后攻击秘术+1"),
            ("三纹清灵丹", 8, "使用后经验上限增加10%，最多使用500颗"),
            ("药尘丹2级", 4, "使用后药鼎经验+200"),
            ("药尘丹3级", 5, "使用后药鼎经验+500"),
            ("药尘丹4级", 6, "使用后药鼎经验+1000"),
            ("黄金月卡", 8, "开通黄金月卡，每日领取奖励"),
            ("钻石月卡", 9, "开通钻石月卡，每日领取奖励"),
            ("转性丹", 7, "使用后改变性别"),
            ("更名卡", 6, "使用后可以修改角色名"),
            ("门派邀请函", 7, "使用后可以重新选择门派")]:
        use_item(name, q, intro)

    existing = {it.name: it for it in ITEMS}
    next_id = 6002001
    for name, q, intro, lv, big, made, typeintro, yb, use in USE_ITEMS:
        if name in existing:
            existing[name].use = existing[name].use or use
        else:
            add_item(str(next_id), name, level=lv, quality=q, intro=intro, use=use, yb=yb,
                     bigtype=big, made=made, typeintro=typeintro)
            next_id += 1
        need("item", name, "item use")
    # Items named by an effect or a sale by id.
    for id, name, q, intro in [
            ("6001333", "历练精粹", 5, "副本中获得的精粹，可在商店兑换奖励"),
            ("6001334", "副本宝箱·金", 8, "副本最终守卫掉落的宝箱"),
            ("6001335", "副本宝箱·银", 7, "副本守卫掉落的宝箱"),
            ("6001336", "副本灵晶", 6, "副本中凝结的灵晶"),
            ("6001337", "副本魂玉", 6, "副本中获得的魂玉"),
            ("6001262", "守卫之证", 7, "击败副本守卫的证明"),
            ("6001263", "英雄之证", 7, "通关英雄副本的证明"),
            ("6001283", "荒冢遗物", 7, "荒冢中的遗物"),
            ("6001292", "墓园遗物", 7, "英雄墓园中的遗物"),
            ("6001254", "副本秘卷·甲", 8, "记载副本秘闻的卷轴"),
            ("6001255", "副本秘卷·乙", 8, "记载副本秘闻的卷轴"),
            ("6001256", "副本秘卷·丙", 8, "记载副本秘闻的卷轴"),
            ("6001257", "副本秘卷·丁", 8, "记载副本秘闻的卷轴"),
            ("6001400", "副本至宝", 9, "副本中最珍贵的宝物"),
            ("6001249", "九星精魄", 9, "出售九星装备时获得的精魄")]:
        add_item(id, name, quality=q, intro=intro, bigtype=5, made=62, typeintro="特殊材料")
        need("item-id", id, "dungeon harvest" if id != "6001249" else "nine-star sale")
    need("item", "阴阳玄龙丹", "meridian pill packs")
    need("item", "10000元宝", "monthly card notes")


def build_benefit_items():
    """Materials the daily sign-in, its follow-up and the VIP rewards grant by id."""
    existing = {it.id for it in ITEMS}
    day_items = [("6001394", "签到信物·一", 3), ("6001395", "签到信物·二", 4), ("6001396", "签到信物·三", 4),
                 ("6001397", "签到信物·四", 5), ("6001398", "签到信物·五", 5), ("6001399", "签到信物·六", 6),
                 ("6001401", "签到信物·七", 7), ("6001402", "签到信物·八", 8), ("6001403", "签到信物·九", 9)]
    for id, name, q in day_items:
        add_item(id, name, quality=q, intro="每日签到获得的信物，可在商店兑换奖励", bigtype=5, made=62,
                 typeintro="特殊材料")
    for id, name, q, intro in [
            ("6001362", "签到积分", 7, "累计签到获得的积分"),
            ("6001564", "排行令", 6, "按排行榜名次在签到时发放的令牌"),
            ("6001658", "神壕令", 12, "VIP神奖励的令牌"),
            ("6002000", "极爽福袋", 6, "每日签到发放的福袋材料"),
            ("6001496", "极爽灵符", 5, "每日签到发放的灵符"),
            ("6001497", "星河紫砂", 10, "高级VIP每隔数日签到获得的紫砂")]:
        assert id not in existing, id
        add_item(id, name, quality=q, intro=intro, bigtype=5, made=62, typeintro="特殊材料")
    for id in [i for i, _, _ in day_items] + ["6001400", "6001336", "6001362", "6001564", "6001249", "6001658",
                                               "6002022", "6002000", "6001496", "6001339"]:
        need("item-id", id, "daily sign-in and its follow-up")
    for name in ["青椒肉丝", "天罚残页", "五级原石", "六级原石", "青龙宝珠", "朱雀宝珠", "白虎宝珠", "玄武宝珠",
                 "龙鳞", "龙血石", "10000元宝", "咖喱饭", "玄星石", "极冰石胆", "龙纹黑金", "神器の碎片", "龙珠盲盒",
                 "牛排", "蛋炒饭", "鱼香肉丝", "神级宝石精华", "星河紫砂", "神壕礼包", "签到重置卡", "攻击秘术",
                 "首充礼包", "黄金月卡", "钻石月卡", "元宝票"] + ["VIP%d礼包" % lv for lv in range(1, 13)]:
        need("item", name, "daily sign-in, monthly cards and VIP gifts")


def build_workshop_items():
    """Materials the workshop's suits, gem upgrade and skill-book recycling name."""
    existing = {it.id for it in ITEMS}
    for id, name, q, intro, yb in [
            ("6001498", "坦桑石", 6, "制作二阶以上套装所需的宝石", 5000),
            ("6001499", "大魔石", 7, "制作三阶套装所需的魔石", 20000),
            ("6001500", "宝石合成符", 5, "一键升级宝石时每合成一颗消耗一张", 500),
            ("6001258", "技能精魄", 8, "回收天罚类技能书所得的精魄", 0)]:
        assert id not in existing, id
        add_item(id, name, quality=q, intro=intro, yb=yb, bigtype=5, made=62, typeintro="特殊材料")
    # What the workshop's pages and merchants look up by name or id.
    for kind, key, why in [
            ("item", "棉布1级", "workshop: making, reforging, god gear and suits"),
            ("item", "棉布2级", "workshop: making, reforging, god gear and suits"),
            ("item", "棉布3级", "workshop: making, reforging, god gear and suits"),
            ("item", "棉布4级", "workshop: making, reforging, god gear and suits"),
            ("item", "棉布5级", "workshop: making, reforging, god gear and suits"),
            ("item", "玄星石", "workshop: making, reforging, god gear and suits"),
            ("item", "重铸石", "workshop: making, reforging, god gear and suits"),
            ("item", "极冰石胆", "workshop: making, reforging, god gear and suits"),
            ("item", "精金石", "workshop: making, reforging, god gear and suits"),
            ("item", "坦桑石", "workshop: making, reforging, god gear and suits"),
            ("item", "大魔石", "workshop: making, reforging, god gear and suits"),
            ("item", "宝石合成符", "workshop: gem upgrade and gem merchant"),
            ("item", "星河紫砂", "workshop: gem upgrade and gem merchant"),
            ("item", "小魔石", "event merchants: exchange shops and rock recycler"),
            ("item", "天罚残页", "event merchants: exchange shops and rock recycler"),
            ("item", "碎石头", "event merchants: exchange shops and rock recycler"),
            ("item", "卷轴·九级速度", "event merchants: exchange shops and rock recycler"),
            ("item", "门派邀请函", "event merchants: exchange shops and rock recycler"),
            ("item", "防爆符", "event merchants: exchange shops and rock recycler"),
            ("item", "卷轴·强化12", "event merchants: exchange shops and rock recycler"),
            ("item", "刻铭符", "event merchants: exchange shops and rock recycler"),
            ("item", "六级原石", "event merchants: exchange shops and rock recycler"),
            ("item", "心法·七星卷", "event merchants: exchange shops and rock recycler"),
            ("item", "心法·阴阳卷", "event merchants: exchange shops and rock recycler"),
            ("item", "心法·战神图录", "event merchants: exchange shops and rock recycler"),
            ("item", "技能·天罚", "event merchants: exchange shops and rock recycler"),
            ("item", "技能·越战越勇", "event merchants: exchange shops and rock recycler"),
            ("item", "卷轴·强化13", "event merchants: exchange shops and rock recycler"),
            ("item", "卷轴·强化14", "event merchants: exchange shops and rock recycler"),
            ("item", "卷轴·强化15", "event merchants: exchange shops and rock recycler"),
            ("item", "绿松石", "event page: appearance gear, treasure and card sweeps"),
            ("item", "空冥石", "event page: appearance gear, treasure and card sweeps"),
            ("item", "龙鳞", "event page: appearance gear, treasure and card sweeps"),
            ("item", "龙血石", "event page: appearance gear, treasure and card sweeps"),
            ("item", "青龙宝珠", "event page: appearance gear, treasure and card sweeps"),
            ("item", "朱雀宝珠", "event page: appearance gear, treasure and card sweeps"),
            ("item", "白虎宝珠", "event page: appearance gear, treasure and card sweeps"),
            ("item", "玄武宝珠", "event page: appearance gear, treasure and card sweeps"),
            ("item", "BOSS刷新卡", "event page: appearance gear, treasure and card sweeps"),
            ("item", "副本重置卡", "event page: appearance gear, treasure and card sweeps"),
            ("item", "秘境刷新卡", "event page: appearance gear, treasure and card sweeps"),
            ("item-id", "6001258", "skill-book recycler reward"),
            ("item-id", "6001334", "skill-book recycler reward"),
    ]:
        need(kind, key, why)


def by_name(name):
    for it in ITEMS:
        if it.name == name:
            return it
    raise KeyError(name)


def build_trade_items():
    """What the shops sell and the rewards name that no earlier pass made.

    Prices follow resources/Config/prices.md: the ordinary shop is paid in ingots, the
    black market in magic coins and the god shop in spirit stones, each price read from
    the row's ingot column; every price stays below what its currency can hold (spirit
    stones are a 32-bit count).
    """
    next_id = [6003001]

    def new(name, **kw):
        it = add_item(str(next_id[0]), name, **kw)
        next_id[0] += 1
        return it

    def sell(name, price, big=None, made=None):
        it = by_name(name)
        it.shop = 1
        it.yb = price
        if big is not None:
            it.bigtype = big
        if made is not None:
            it.made = made
        return it

    # Essences of the god shop; the three top grades are paid in spirit stones.
    by_name("霸级宝石精华").yb = 3000000
    for name, q, price in [("虚级宝石精华", 19, 6000000), ("超脱级宝石精华", 20, 12000000)]:
        new(name, quality=q, intro="凝聚宝石之力的精华，合成高阶宝石的材料", yb=price,
            bigtype=5, made=22, typeintro="宝石加工")
    # Holy attire and holy vessel fragments: opened by the hundreds, granted by the
    # thousands by the hall's welfare, sold one by one in the god shop.
    new("圣装碎片", quality=10, intro="开启圣装所需的碎片", yb=20, bigtype=5, made=62,
        typeintro="特殊材料")
    new("圣器碎片", quality=10, intro="炼制圣器所需的碎片", yb=20, bigtype=5, made=62,
        typeintro="特殊材料")
    # God-shop goods that were priced 0 (spirit stones).
    by_name("天灵丹").yb = 5000
    by_name("攻击秘术").yb = 200000
    by_name("三纹清灵丹").yb = 20000
    for spell, price in [("越战越勇", 100000), ("天罚", 100000), ("真天罚", 300000),
                         ("治疗术", 100000), ("圣疗术", 300000), ("咸鱼跃击", 100000),
                         ("浮舟一掷", 100000)]:
        by_name("仙法·" + spell).yb = price
    # Black-market goods (magic coins). The pill's price is the shop's own ladder; the
    # row's price is its first step.
    by_name("玄灵丹").yb = 100
    for i, price in enumerate([20000, 50000, 100000, 200000, 300000]):
        by_name("%s星龙珠" % "一二三四五"[i]).yb = price
    new("50颗玄星石", quality=7, intro="购买后获得50颗玄星石", yb=50 * by_name("玄星石").yb,
        bigtype=5, made=62, typeintro="特殊材料")
    new("10颗极冰石胆", quality=7, intro="购买后获得10颗极冰石胆",
        yb=10 * by_name("极冰石胆").yb, bigtype=5, made=62, typeintro="特殊材料")
    # The blind box draws a dragon ball when used.
    by_name("龙珠盲盒").use = True
    # Gold sold in the "其他" tab; the purchase adds gold, never a bag item.
    for name, q, price in [("1亿金币", 6, 1000), ("10亿金币", 7, 9000), ("100亿金币", 8, 80000)]:
        new(name, quality=q, intro="购买后获得" + name, shop=1, yb=price, bigtype=7, made=94,
            typeintro="其他")
    # Rewards of the hall, the nine-cell pool, the rock recycler and the boss sweep.
    new("发光的石头", quality=6, intro="碎石头中偶尔藏着的发光石头，233级以上可回收成大量金币",
        yb=100, bigtype=5, made=63, typeintro="杂物")
    for name, intro in [("玄铁重剑", "重剑无锋，大巧不工"), ("打狗棒", "丐帮帮主的信物"),
                        ("绣花针", "看似平凡的绣花针")]:
        new(name, quality=7, intro=intro + "，外域锻造处每周可回收成元宝", yb=1, bigtype=5,
            made=63, typeintro="杂物")

    # The ordinary shop, tab by tab.
    # 道具: speed scrolls (加速) up to the tenfold speed the shop still sells for, the
    # two bag extensions (priced by the shop from their purchases), gem processing.
    for i, price in enumerate([1000, 2000, 5000, 10000, 20000]):
        sell("卷轴·%s级速度" % "一二三四五"[i], price, big=2, made=27)
    sell("纳戒", 100)
    sell("浮舟袋", 100)
    sell("属性转换符", 2000, made=22)
    sell("宝石合成符", 500, big=2, made=22)
    # 宝石: every kind up to level seven, so each of the tab's four level buttons lists
    # its gems (levels 3 to 7 carry the sub-type codes 54 to 58).
    for it in ITEMS:
        if it.bigtype == 3 and it.quality <= 7:
            it.shop = 1
    # 材料: crafting cloth and the plain materials.
    for lv in range(1, 6):
        sell("棉布%d级" % lv, by_name("棉布%d级" % lv).yb)
    for name in ("绿松石", "空冥石", "坦桑石"):
        sell(name, by_name(name).yb)
    # 书籍: the first six manual scrolls (each gated by its manual's level) and the skill
    # books every sect may learn.
    for m, name in enumerate(["天机卷", "玄心卷", "秋水卷", "逍遥卷", "离殇卷", "大雅卷"]):
        sell("心法·" + name, 5000 * 2 ** m, made=88)
    for name in ("心法·七星卷", "心法·阴阳卷", "心法·战神图录"):
        by_name(name).made = 88
    for name in ("技能·破坏", "技能·碰瓷", "技能·偷窃", "技能·驾轻就熟"):
        sell(name, 5000)
    # 其他: portrait pills, the random one under 其他 and the chosen ones by sex.
    sell("易容丹", 500, big=7, made=94)
    for n in list(range(100, 150)) + list(range(200, 250)):
        sell("易容丹%d" % n, 2000, big=7, made=95 if n < 200 else 96)


def build_pet_items():
    """The pets' goods of the shop's pet tab (category 4): what the pet panel consumes.
    Feed-all opens the raw stones of levels five to nine into gems and feeds them
    (pet advancement, 75), each at the gem-point value of the gem it opens into; the
    assists are bought with "天晶石" (pet goods, 77), which the god shop also sells at
    the same price in spirit stones. Nothing of the pets is an egg (76): summons are
    paid in spirit stones straight from the summon page."""
    by_name = {it.name: it for it in ITEMS}
    cn = "五六七八九"
    for i, lv in enumerate(range(5, 10)):
        it = by_name["%s级原石" % cn[i]]
        it.bigtype, it.made, it.typeintro, it.shop = 4, 75, "宠物进阶", 1
        it.yb = nice(1.3e8 / 3 ** (12 - lv), 2)
        need("item", it.name, "pet feed-all opens the raw stones")
    stone = by_name["天晶石"]
    stone.bigtype, stone.made, stone.typeintro, stone.shop = 4, 77, "宠物道具", 1
    stone.intro = "天界的晶石，可购买宠物助战，也是突破境界所需"
    # 153,020 buy all 35 assists: about 15 million, a late goal beside the god shop's
    # essences of 3 to 12 million.
    stone.yb = 100
    need("item", "天晶石", "pet assists")
    for n in ("神级宝石精华", "皇级宝石精华", "帝级宝石精华"):
        need("item", n, "pet feed-all essences")


def build_dream_items():
    # The dream realm's sweeps pay these instead of stone and fried-rice counts past
    # 2,000,000,000: one essence per 20,000,000 floors, one feast per 100,000,000 rice.
    add_item("6000537", "玄星精华", quality=10, yb=40000000, bigtype=5, made=62,
             typeintro="特殊材料", intro="凝聚千万玄星石的精华，打造神装的珍贵材料")
    add_item("6000538", "豪华蛋炒饭", quality=9, yb=1000000, bigtype=5, made=62,
             typeintro="特殊材料", intro="以亿份蛋炒饭熬制的珍馐，幻境扫荡所得的珍藏")
    for n in ("玄星精华", "豪华蛋炒饭"):
        need("item", n, "dream-realm sweep conversions")
    for n in ("神器の碎片", "玄星石", "极冰石胆", "10000元宝", "蛋炒饭", "五行金刚符", "龙珠盲盒",
              "青椒肉丝", "神行の散") + tuple(c + "星龙珠" for c in "一二三四五六七"):
        need("item", n, "tower of heaven and dream realm")


# The outer forge's gems above level 15 and its crystals. Appended after every other
# item so the rows before keep their numbers. Levels 16 to 20 are named by the grade of
# the essence that makes them; their kind codes (201 to 205) lie above the recyclable
# gems', so gem recycling never takes them. The crystals "6001692" to "6001694" make the
# gems of levels 13 to 15, "6001695" those of levels 18 to 20.
FORGE_GRADES = {16: "真", 17: "蛮", 18: "霸", 19: "虚", 20: "超脱"}
FORGE_GEM_WORTH = {16: 2.1e10, 17: 4.3e10, 18: 8.6e10, 19: 1.7e11, 20: 3.4e11}
FORGE_CRYSTALS = [
    # id, name, quality, what it makes, ingot value
    ("6001692", "神品合成晶", 13, "外域锻造处合成神级宝石的晶石，5个可合成1颗", 6.2e7),
    ("6001693", "皇品合成晶", 14, "外域锻造处合成皇级宝石的晶石，5个可合成1颗", 3.2e8),
    ("6001694", "帝品合成晶", 15, "外域锻造处合成帝级宝石的晶石，5个可合成1颗", 1.6e9),
    ("6001695", "星辰合成晶", 18, "外域锻造处合成霸级、虚级、超脱级宝石的晶石", 5e8),
]


def build_forge_items():
    for kind, (stem, stat, small, v1) in sorted(GEM_KINDS.items()):
        for level in range(GEM_MAX_LEVEL + 1, 21):
            value = nice(v1 * 2.2 ** (level - 1))
            if small == 2:
                intro = "镶嵌后增加%s ef1 点，晶石蕴含五行之力，共鸣值 ef2" % stat
                hole2 = nice(value * 0.5)
            else:
                intro = "镶嵌后增加%s ef1 点" % stat
                hole2 = 0
            if small == 1 or small == 2:
                intro += "，可使用属性转换符转换五行"
            add_item(str(9000000 + 1000 * kind + level),
                     "%s[%s]" % (stem, FORGE_GRADES[level]), level=360, quality=level,
                     intro=intro, yb=FORGE_GEM_WORTH[level], bigtype=3, made=185 + level,
                     typeintro="宝石", small=small, hole1=value, hole2=hole2)
    for id, name, q, intro, worth in FORGE_CRYSTALS:
        add_item(id, name, quality=q, intro=intro, yb=worth, bigtype=5, made=22,
                 typeintro="宝石加工")
    for kind in range(1, 26):
        for level in range(13, 21):
            need("item-id", str(9000000 + 1000 * kind + level), "outer forge gem synthesis")
    for id, _, _, _, _ in FORGE_CRYSTALS:
        need("item-id", id, "outer forge gem synthesis")
    for name in ("真级宝石精华", "蛮级宝石精华", "霸级宝石精华", "虚级宝石精华", "超脱级宝石精华",
                 "神级宝石精华", "力量宝石[神]", "力量宝石[皇]", "力量宝石[帝]", "星河紫砂"):
        need("item", name, "outer forge gems")
    for name in ("玄星石", "极冰石胆", "龙纹黑金"):
        need("item", name, "outer forge tier upgrade")
    for name in ("宝石合成符", "重铸石", "玄铁重剑", "绣花针", "打狗棒", "强化石", "精金石",
                 "坦桑石", "大魔石", "神器の碎片", "心法直升卷", "神壕礼包", "vip积分卡"):
        need("item", name, "outer forge conversions and cornucopia")


def build_domain_page_items():
    """The names the outer domain's artifact and dragon pages and the repair tools take,
    grant or pay back; all are catalogue items of the tables above."""
    need("item", "神器の碎片", "outer-domain artifacts: activation and strengthening")
    for name in ("一星龙珠", "二星龙珠", "三星龙珠", "四星龙珠", "五星龙珠", "六星龙珠", "七星龙珠",
                 "心法直升卷", "神壕礼包", "青椒肉丝", "皇级宝石精华"):
        need("item", name, "outer-domain dragon wishes")
    need("item", "九级体力宝石", "repair tools: gem preset refund")
    need("item", "1000元宝", "repair tools: speed-scroll buy-back")
    for name in ("10000元宝", "BOSS刷新卡", "副本重置卡"):
        need("item", name, "repair tools: refresh-card buy-back")


def main():
    global RES
    report = "--report" in sys.argv
    if "--out" in sys.argv:
        RES = sys.argv[sys.argv.index("--out") + 1]
    build_items()
    build_gems()
    build_late_items()
    build_benefit_items()
    build_workshop_items()
    build_trade_items()
    build_pet_items()
    build_dream_items()
    build_forge_items()
    build_domain_page_items()
    write_table("Config/BaseProp", item_rows(), "#", ",", True)

    maps = []
    build_normal_stages(maps)
    build_dungeons(maps)
    build_bosses(maps)
    build_floors(maps)
    map_rows = [["序号", "编号", "名称", "类型", "等级", "怪物", "图标", "种植", "介绍",
                 "次数"],
                ["index", "id", "nickName", "maptype", "level", "monsterID", "icon",
                 "plant", "introduce", "LimitCount"]]
    seen = set()
    for i, m in enumerate(maps):
        assert m[0] not in seen, m[0]
        seen.add(m[0])
        map_rows.append([i + 1] + m)
        # Every monster a stage names must exist in the monster table.
        for part in m[4].split("+"):
            mid = part.split("/")[0]
            assert mid in MONSTER_IDS, (m, mid)
    write_table("Config/BaseMap", map_rows, "#", ",", True)
    write_table("Config/MonsterTable", monster_rows(), "#", ",", True)
    write_table("Config/LevelUp", level_rows(), "#", ",", True)
    write_table("Config/Skill", skill_rows(), "#", ",", True)
    write_table("Config/PlayerArt", art_rows(), "#", ",", True)

    write_table("A_New_Config/Prop", partner_items(), "&", "^", False)
    write_table("A_New_Config/Equipment", partner_equipment(), "&", "^", False)
    write_table("A_New_Config/EquipmentStrengthen", partner_strengthen(), "&", "^", False)
    write_table("A_New_Config/Exp", partner_exp(), "&", "^", False)
    write_table("A_New_Config/JobPanel", partner_jobs(), "&", "^", False)
    write_table("A_New_Config/Artifact", partner_artifact(), "&", "^", False)

    write_text("Config/Names", compress("^".join(names())))
    write_text("Config/Names2", compress("+".join(BANNED)))
    # The partner's random names: the same list, packed the same way.
    write_text("ConfigOther/Names", compress("^".join(names())))

    # Every item the level rewards, sweeps and breakthroughs name must exist.
    item_names = {it.name for it in ITEMS}
    item_ids = {it.id for it in ITEMS}
    for kind, key, why in REQUIRED:
        if kind == "item":
            assert key in item_names, (key, why)
        if kind == "item-id":
            assert key in item_ids, (key, why)
    lines = ["# Names and ids that the game's rules use literally; the tests look each up.",
             "# kind<TAB>name or id<TAB>what needs it"]
    lines += ["%s\t%s\t%s" % r for r in REQUIRED]
    with open(os.path.join(RES, "Config", "required_names.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    if report:
        print_report()


def print_report():
    print("level  exp-to-reach  monster-exp  fights  ref-attack")
    for L in (2, 5, 10, 20, 30, 45, 50, 59, 60, 89, 90, 119, 149, 179, 209, 239, 255,
              299, 300, 400, 500, 600, 700, 749):
        print("%5d  %12.4g  %11.4g  %6.0f  %10.4g" % (
            L, exp_to_reach(L), monster_exp(min(L, 300)),
            exp_to_reach(L) / monster_exp(min(L - 1, 299)), ref_attack(L)))
    tot = sum(exp_to_reach(L) for L in range(31, 51))
    print("level 30 -> 50 costs %.4g experience = %.0f fights at 东海渔村 (level 45)" % (
        tot, tot / monster_exp(45)))
    tot = sum(exp_to_reach(L) for L in range(2, 60))
    print("level 1 -> 59 costs %.4g experience" % tot)
    print("manual cost rows: m=0 %.3g, 70 %.3g, 187 %.3g, 823 %.3g, 1024 %.3g" % (
        manual_cost(0), manual_cost(70), manual_cost(187), manual_cost(823),
        manual_cost(1024)))


if __name__ == "__main__":
    main()
