// Records the game keeps in its data model but that no rule creates or reads.
#pragma once

#include <cstdint>
#include <string>

namespace core {

struct PetMap {
    std::string id;
    std::string monsterNick = "新手村";
    int32_t maptype = 0;
    bool clearup = false;
    float currentIndex = 0;
    float maxIndex = 0;
    float limitCount = 0;
};

struct Reward {
    std::string objectid;
    std::string itemid = "0000";
    std::string rewardcount = "1";
    std::string rewardid;
    std::string endtime;
};

struct CollcetionItem {};

struct Transaction {
    std::string id;
    std::string buyprice;
    std::string submitTime;
    std::string delayTime;
    std::string endTime;
    std::string itemid;
    std::string itemcount;
    std::string itemminprice;
};

}  // namespace core
