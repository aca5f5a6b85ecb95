/*
 * Builds the sect gem presets as text and works out what a change from the current gems to a
 * preset costs or returns. GetCode pairs each menu label with a code from PresetCode, and
 * PresetIds splits such a code back into gem ids. ValueCheck then sorts the change into too dear,
 * paid with points or refunded, and RefundOf turns an excess into gems and a fee. The functions
 * only compute; spending points and placing gems is up to the caller.
 */
#include "domain/gem_presets.hpp"

#include <array>
#include <cmath>
#include <cstdio>

#include "core/text/text.hpp"

namespace domain::gems {

namespace {

// The index is the `art` argument, and the rows of kTypes follow the same order, so a change to
// one order must be made in both.
constexpr const char* kSects[6] = {"少林", "星宿", "天山", "明教", "慕容", "丐帮"};

// The gem types of each sect's presets, slot by slot, four holes each.
constexpr std::array<std::array<int8_t, 48>, 6> kTypes = {{
    {6, 18, 18, 23, 6, 8, 8, 24, 6, 8, 18, 6, 6, 8,  8, 4, 7, 3,  25, 16, 7, 2, 5, 13,
     7, 2,  5,  15, 2, 1, 3, 17, 6, 8, 8,  4, 6, 18, 8, 2, 6, 18, 4,  6,  6, 8, 1, 4},
    {19, 23, 23, 24, 19, 23, 23, 24, 19, 23, 23, 24, 19, 23, 23, 24, 15, 3,  3,  2, 13, 3,  3,  2,
     16, 3,  3,  2,  17, 3,  3,  2,  19, 23, 23, 3,  24, 23, 23, 3,  19, 23, 23, 3, 24, 23, 23, 3},
    {20, 20, 24, 23, 20, 20, 23, 24, 20, 20, 23, 24, 20, 20, 24, 23, 3,  3, 25, 2, 3,  2,  3, 25,
     2,  2,  3,  25, 25, 2,  3,  3,  3,  20, 2,  3,  3,  20, 2,  3,  20, 3, 2,  3, 20, 23, 2, 3},
    {21, 21, 23, 24, 21, 21, 23, 24, 21, 21, 23, 24, 2, 2, 3, 21, 2, 2, 3,  14, 2, 2, 3, 17,
     2,  2,  3,  13, 2,  2,  3,  15, 2,  2,  3,  21, 2, 2, 3, 21, 2, 3, 24, 21, 2, 2, 3, 21},
    {6, 12, 12, 23, 12, 12, 23, 6, 12, 12, 22, 23, 22, 2,  24, 3,  2,  2, 7,  14, 13, 16, 5, 7,
     5, 5,  15, 3,  25, 2,  25, 7, 24, 3,  4,  2,  12, 12, 24, 23, 24, 6, 24, 4,  12, 23, 6, 4},
    {10, 20, 20, 24, 11, 21, 18, 24, 8,  18, 18, 23, 9,  19, 19, 24, 15, 2,  3, 3, 14, 2,  3, 5,
     13, 2,  3,  2,  16, 2,  3,  2,  17, 2,  2,  3,  12, 22, 22, 24, 21, 20, 3, 2, 22, 19, 3, 2},
}};

// Writes the number in full, without exponent or decimals. The largest float has 39 digits, so 64
// bytes are enough.
std::string Myriadless(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    return buf;
}

}  // namespace

// Three digits are left for the level: type 25 at level 10 gives "9025010".
std::string GemId(int32_t type, int32_t level) {
    return std::to_string(9000000 + type * 1000 + level);
}

std::string PresetCode(int32_t art, int32_t level) {
    if (art < 0 || art >= 6) return {};
    std::string code;
    // Each of the 48 types adds seven digits and a "#", 384 characters in all, and the text ends
    // with a "#".
    for (int8_t type : kTypes[static_cast<std::size_t>(art)]) code += GemId(type, level) + "#";
    return code;
}

std::vector<std::string> PresetIds(const std::string& code) {
    std::vector<std::string> ids = core::SplitCopies(code, '#');
    // The closing "#" yields one empty piece after the last id; dropping it leaves 48 ids for a
    // preset.
    if (!ids.empty() && ids.back().empty()) ids.pop_back();
    return ids;
}

std::vector<std::pair<std::string, std::string>> GetCode(int32_t art) {
    // The title carries an empty code and the separator carries its own text, so a caller must
    // tell both from a real preset. A known sect gives eight entries, another `art` just these
    // two.
    std::vector<std::pair<std::string, std::string>> list = {{"一键镶嵌", ""}};
    if (art >= 0 && art < 6) {
        for (int32_t level = 5; level <= 10; ++level)
            list.emplace_back(std::string(kSects[art]) + "-常规" + std::to_string(level) + "级宝石",
                              PresetCode(art, level));
    }
    list.emplace_back(kSeparator, kSeparator);
    return list;
}

Check ValueCheck(float current, float target, float points, const std::string& myriadC,
                 const std::string& myriadT) {
    const std::string head = "此功能需要自身的宝石价值高于目标宝石价值才可以进行转化\n";
    Check c;
    // The dearest case has to be tested first, because it also meets the next test. With current
    // 3000000 and target 5000000, 1000000 points are too few, while 2500000 points lead to
    // PayPoints with 2000000 to pay. Equal values fall through to Refund with an excess of 0,
    // which RefundOf reports as out of range.
    if (target > current + points) {
        c.kind = Check::TooDear;
        c.text = head + "当前宝石方案需要" + myriadC + "/" + myriadT + "宝石价值\n";
    } else if (target > current) {
        c.kind = Check::PayPoints;
        c.text = head + "当前宝石方案需要消耗宝石积分" + Myriadless(target - current);
    } else {
        c.kind = Check::Refund;
        c.text = head + "当前宝石方案已经溢出" + Myriadless(current - target) +
                 "宝石价值\n溢出的宝石价值将会自动转化为9级体力宝石放在背包内。建议把包里的宝石"
                 "回收/分解后得到宝石积分再进行一键镶嵌，不然会产生手续费\n<color=red>"
                 "宝石积分不能超过20亿</color>";
    }
    return c;
}

Refund RefundOf(float excess, float gemPrice) {
    Refund r;
    // Written as a negated range so that a NaN excess is turned away too.
    if (!(excess >= 2500000.0f && excess < 9000000000.0f)) return r;
    r.inRange = true;
    // The count uses the fixed divisor and the fee uses `gemPrice`. An excess of 5000000 gives 2
    // gems, and at a price of 2000000 the fee is 1000000. The range above keeps the count between
    // 1 and 3913.
    r.gems = static_cast<int32_t>(excess / 2300000.0f);
    r.fee = excess - static_cast<float>(r.gems) * gemPrice;
    return r;
}

}  // namespace domain::gems
