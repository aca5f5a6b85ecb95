// Activity counters of the role (field `activity` of Player): stake games, the
// nine-cell draw and war-merit points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// Keeps the activity counters as plain fields with starting values and offers them by name to a
// visitor through Fields. Fields passes references to the members, so one listing lets a visitor
// read a value or replace it in place. No method checks a range or resets a counter, so limits are
// up to the caller.
struct Active {
    int32_t luckPercent = 1;
    int32_t godreachPercent = 1;
    int32_t ninefrontPercent = 1;
    int32_t goddessPercent = 1;
    int32_t godreachCount = 0;
    int32_t ninefrontCount = 0;
    int32_t goddressCount = 0;
    std::string goddessStr;
    int32_t fightScore = 0;
    float fff = 0;
    int32_t signNum = 1;
    int32_t ninefrontfreencount = 5;
    int32_t maxnineCount = 10;
    std::vector<std::string> godreachSwitchList;
    std::string backgodreach;
    std::vector<std::string> ninereward;
    bool start = false;
    bool overloadreward = false;

    // Properties: plain stored values over the fields.
    float FFF() const { return fff; }
    // Stores the sum that AddFS makes, with no lower bound: a total of 10 given a count of -15
    // ends at -5.
    void FFF(float value) { fff = value; }
    int32_t GodreachCount() const { return godreachCount; }
    void GodreachCount(int32_t value) { godreachCount = value; }

    // War-merit points from the battlefield.
    void AddFS(float count) { FFF(FFF() + count); }

    template <class V>
    void Fields(V& v) {
        v("luckPercent", luckPercent);
        v("godreachPercent", godreachPercent);
        v("ninefrontPercent", ninefrontPercent);
        v("goddessPercent", goddessPercent);
        v("godreachCount", godreachCount);
        v("ninefrontCount", ninefrontCount);
        // The string is the key and does not follow the member's name. Changing its spelling gives
        // the visitor a different key.
        v("goddressCount", goddressCount);
        v("goddessStr", goddessStr);
        v("fightScore", fightScore);
        v("fff", fff);
        v("signNum", signNum);
        v("ninefrontfreencount", ninefrontfreencount);
        v("maxnineCount", maxnineCount);
        v("godreachSwitchList", godreachSwitchList);
        v("backgodreach", backgodreach);
        v("ninereward", ninereward);
        v("start", start);
        v("overloadreward", overloadreward);
    }
};

}  // namespace core
