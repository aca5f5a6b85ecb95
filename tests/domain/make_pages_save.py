#!/usr/bin/env python3
"""Writes the save file "data2.xml" of a level-520 role past floor 1000 of the tower of
heaven into a data folder, for the scripts of the outer domain's artifact, dragon,
head-frame and peerage pages and of the cave abode's repair tools:

    python3 make_pages_save.py DATA_FOLDER

Level 520 opens the peerage (459) and the dragon (320) doors; its sword gives it a combat
power far above the hub's 1e9. Its bag holds 10,000 artifact shards (the first two
artifacts cost 1,800 and 1,900), two of each dragon ball, and three boss refresh cards;
it holds 3 京 of gold for the peerage, has triggered the skill 天罚 24 times against the
bosses (the second head frame is reached, the third is not), is a 少林 disciple with
5,000,000 gem points and no gems socketed (the level-5 preset is paid with points), and
its VIP score of 20,000 makes it VIP 5 (the refresh-card buy-back opens at 4).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from role_save import role_record, stack, worn_list, write_save  # noqa: E402

worn = worn_list()
worn[2] = {"id": "W1", "nickName": "青锋剑", "type": "武器", "qualityName": "★★★", "madeType": 2,
           "use": True, "attack2": 1e12, "defence2": 1e11, "maxHp2": 1e14}
role = role_record(520, equipmentlist=worn, sky=1500, skycount=10, gold=3e16, tfhit=24, art=0,
                   artstr="少林", vipscore=20000)
role["log"]["gemstoneScore"] = 5000000
balls = [("6002076", "一星龙珠"), ("6002077", "二星龙珠"), ("6002078", "三星龙珠"), ("6002079", "四星龙珠"),
         ("6002080", "五星龙珠"), ("6000521", "六星龙珠"), ("6000522", "七星龙珠")]
stacks = [stack("6000524", "神器の碎片", 10000, 5, 62, 10, "上古神器的碎片", "特殊材料", use=False,
                price=10000),
          stack("6000305", "BOSS刷新卡", 3, 2, 25, 6, "使用后所有BOSS立即复活", "道具", price=5000)]
stacks += [stack(i, n, 2, 5, 62, 5, "集齐可以召唤神龙", "特殊材料", use=False, price=20000)
           for i, n in balls]
write_save(sys.argv[1], role, stacks)
