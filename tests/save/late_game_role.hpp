// A late-game role with full bags, as the save tests and the save benchmark use it:
// all thirteen slots worn with gems in their holes, long counters and logs, and bags
// filled to the largest capacities the game grants.
#pragma once

#include <string>
#include <vector>

#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "core/records/player.hpp"

namespace savetest {

// Every value follows from n alone, so the same n gives the same piece in each run and digests
// taken from it can stay fixed. The remainders vary the pieces: n = 102 gets id 300102, level 702,
// quality 3 and, being divisible by 3, a player as its maker.
inline core::Equipment MakePiece(int n) {
    core::Equipment e;
    e.id = std::to_string(300000 + n);
    e.nickName = "<color=#ff00ff>诛仙剑·" + std::to_string(n) + "</color>";
    e.madein = n % 3 == 0 ? "玩家#" + std::to_string(n) + "号炼器师" : "九幽魔尊";
    e.playerMade = n % 3 == 0;
    e.qualityName = "★★★★★★★☆☆";
    e.level = static_cast<float>(600 + n % 150);
    e.count = 1;
    e.quality = static_cast<float>(n % 9);
    e.baseAttack = 1234567.0f + static_cast<float>(n);
    e.baseDefence = 765432.5f;
    e.baseHp = 98765432.0f;
    e.attack4 = 1.25e15 + n;
    e.maxHp4 = 9.75e16;
    e.introduce = "上古神兵，斩妖除魔。";
    e.holeCount = 4;
    e.organ = n % 400;
    e.suit = n % 5;
    return e;
}

inline core::Item MakeStack(int n) {
    core::Item item;
    item.id = std::to_string(1000 + n);
    item.nickName = n % 4 == 0 ? "<color=#00ff00>九转还魂丹</color>" : "灵石袋";
    // The remainder does not wrap at the sizes used here: the first stack counts 0 and the last of
    // 505, n = 504, counts 18648.
    item.count = static_cast<float>(n * 37 % 99999);
    item.introduce = "服用后恢复全部气血，并获得大量修为。";
    item.typeIntroduce = "丹药";
    item.price = 8888;
    item.bigtype = static_cast<float>(n % 6);
    item.smalltype = n % 11;
    item.hole1 = n % 2 == 0 ? 3.5f : -1.0f;
    return item;
}

inline core::Player MakeLateGameRole() {
    core::Player p;
    p.id = "10086";
    p.nickName = "逍遥子";
    p.level = 750;
    p.lingshi = 123456789;
    p.vip = 15;
    for (int slot = 0; slot < 13; ++slot)
        p.equipmentlist[static_cast<std::size_t>(slot)] = MakePiece(slot);
    // Twelve lists against thirteen worn slots; each gets the same six stacks, n = 0 to 5.
    for (std::vector<core::Item>* holes :
         {&p.E1hole, &p.E2hole, &p.E3hole, &p.E4hole, &p.E5hole, &p.E6hole, &p.E7hole, &p.E8hole,
          &p.E9hole, &p.E10hole, &p.E11hole, &p.E12hole}) {
        for (int h = 0; h < 6; ++h) holes->push_back(MakeStack(h));
    }
    for (int i = 0; i < 400; ++i) {
        p.vl.push_back("第" + std::to_string(i) + "天签到");
        p.chesslog.push_back(i * 7);
        p.list.push_back("<color=yellow>击败了魔王</color>" + std::to_string(i));
        // The 1 must be 64 bits wide before it is shifted. i % 60 keeps the largest value at 2^59,
        // past 32 bits yet inside a signed 64-bit number.
        p.listcount.push_back(int64_t{1} << (i % 60));
    }
    return p;
}

inline std::vector<core::Equipment> MakeEquipmentBag(int pieces) {
    std::vector<core::Equipment> bag;
    // The offset keeps bag pieces apart from worn ones: worn ids end at 300012, bag ids begin at
    // 300100.
    for (int i = 0; i < pieces; ++i) bag.push_back(MakePiece(100 + i));
    return bag;
}

inline std::vector<core::Item> MakeItemBag(int stacks) {
    std::vector<core::Item> bag;
    for (int i = 0; i < stacks; ++i) bag.push_back(MakeStack(i));
    return bag;
}

}  // namespace savetest
