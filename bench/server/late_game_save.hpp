// The late-game save the server benchmarks upload.
#pragma once

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/wire/wire_records.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/save/save_strings.hpp"

// A late-game save: the role with a long history, 320 unworn pieces, 700 bag stacks, of
// catalogue ids and names as a real bag holds them (so it packs as a real save does).
inline core::PGSave LateGameSave(unsigned seed, std::size_t& jsonBytes, std::size_t& packedBytes) {
    std::mt19937 rng(seed);
    const char* names[] = {"青锋剑", "玄铁甲", "紫霞冠", "灵犀戒", "赤焰靴", "寒冰珠",
                           "凝神丹", "筑基丹", "灵石",   "妖丹",   "天材",   "地宝",
                           "龙鳞",   "凤羽",   "玉髓",   "金精"};
    auto player = std::make_unique<core::Player>();
    for (int i = 0; i < 1500; ++i)
        player->vl.push_back(std::string(names[rng() % 16]) + std::to_string(rng() % 100000));
    std::vector<core::Equipment> pieces(320);
    for (core::Equipment& e : pieces) {
        e.id = std::to_string(20000 + rng() % 800);
        e.nickName = names[rng() % 8];
    }
    std::vector<core::Item> stacks(700);
    for (core::Item& i : stacks) {
        i.id = std::to_string(10000 + rng() % 600);
        i.nickName = names[8 + rng() % 8];
        i.count = static_cast<float>(rng() % 1000);
    }
    core::PGSave save;
    save.playerData1 = core::BuildRoleString(*player);
    save.playerData2 = core::BuildEquipmentBagString(pieces);
    save.playerData3 = core::BuildItemBagString(stacks);
    jsonBytes = packedBytes = 0;
    for (const std::string* s : {&save.playerData1, &save.playerData2, &save.playerData3}) {
        jsonBytes += core::EncryptionCode::DecompressString(*s).size();
        packedBytes += s->size();
    }
    save.notice = R"({"currentDownLoad":1,"maxDownLoad":1})";
    save.version = "韩立";
    save.reCloud = "150";
    save.reward = "2.2.80Android";
    return save;
}
