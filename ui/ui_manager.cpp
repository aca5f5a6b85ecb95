// The interface manager's save request, frame tick and small services.
#include "ui/ui_manager.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/rich_text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/log.hpp"
#include "data/services/game_services.hpp"
#include "ui/find_object.hpp"
#include "ui/screen_hub.hpp"
#include "ui/number_format.hpp"

namespace ui {

// Entry k stands for 10000 to the power k, entry 0 being no unit. ScaleToUnit stops at 18, the
// last index, so the order and the length of this table must match it.
const std::array<const char*, 19> UIManager::ChineseUnits = {
    "",   "万", "亿", "兆",     "京",     "垓",     "秭",       "穰",   "沟",   "涧",
    "正", "载", "极", "恒河沙", "阿僧祇", "那由他", "不可思议", "无量", "大数",
};

namespace {

// A value cut toward zero to a 64-bit integer; NaN gives 0 and the ends of the range
// hold what lies beyond them.
int64_t TruncToInt64(double value) {
    if (std::isnan(value)) return 0;
    // The bound is 2^63, one more than INT64_MAX. Converting NaN or a value outside the range to
    // an integer is undefined in C++, so these three tests must come before the cast.
    if (value >= 9.2233720368547758e18) return INT64_MAX;
    if (value <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(value);
}

int32_t TruncToInt32(double value) {
    // Going through the 64-bit cut keeps its NaN rule and makes the range tests below exact.
    const int64_t v = TruncToInt64(value);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// "yyyy-MM-dd HH:mm" of a wall-clock time.
std::string FormatMinute(std::chrono::local_seconds time) {
    const int64_t seconds = time.time_since_epoch().count();
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division cuts toward zero, so times before 1970 need a correction: -1 second gives day 0 and
    // rest -1, which becomes day -1 and rest 86399, or 23:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int64_t year;
    int month, day;
    engine::CivilFromDays(days, year, month, day);
    char buf[48];
    // A rest of 3725 seconds prints as 01:02; the seconds are dropped, not rounded.
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(year),
                  month, day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60));
    return buf;
}

// The number in myriad units from 10000 up (at most 18 of them): scaled down, and the
// count of units.
std::size_t ScaleToUnit(double& number) {
    std::size_t k = 0;
    // For example, 123456789 becomes 12345.6789 and then 1.23456789 with k = 2. Exactly 10000
    // becomes 1 with k = 1. After 18 steps the number may still be 10000 or more and is left so.
    while (number >= 10000 && k < 18) {
        number /= 10000;
        ++k;
    }
    return k;
}

std::string ConvertWithUnit(double number, int decimals) {
    // Numbers below 10000, negative ones of any size included, get no unit and no decimals,
    // whatever `decimals` asks for. 25000 with one decimal gives "2.5万".
    if (number < 10000) return FormatFixed(number, 0);
    const std::size_t k = ScaleToUnit(number);
    return FormatFixed(number, decimals) + UIManager::ChineseUnits[k];
}

bool IsWhite(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code point starting at text[i] and its length in bytes (a broken sequence counts
// as one byte that is not white space).
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& length) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        length = 1;
        return b;
    }
    // The lead byte tells the length. A stray continuation byte (0x80 to 0xBF) gives 0, and it and
    // a sequence cut off by the end of the text both count as length 1, so the loops in TrimWhite
    // always move on.
    const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (n == 0 || i + static_cast<std::size_t>(n) > text.size()) {
        length = 1;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte, and each following byte adds six. The
    // bytes E3 80 80 give 3, then 0xC0, then 0x3000, the wide space that IsWhite accepts.
    char32_t c = b & (0x7F >> n);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    length = static_cast<std::size_t>(n);
    return c;
}

// Only slots holding exactly 2 count: {2, 1, 2} with start 1 and step 0.02 gives 1.04.
float CountState2(const std::vector<int32_t>& slots, float start, float step) {
    float f = start;
    for (int32_t s : slots) {
        if (s == 2) f += step;
    }
    return f;
}

}  // namespace

std::string TrimWhite(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t len;
        if (!IsWhite(DecodeAt(text, begin, len))) break;
        begin += len;
    }
    // The text is walked forward, since code points are decoded from their lead byte. `end` moves
    // behind each character that is not white, so inner spaces stay and trailing ones fall away.
    // Text of white space alone leaves begin and end equal and gives an empty string.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        std::size_t len;
        const char32_t c = DecodeAt(text, i, len);
        i += len;
        if (!IsWhite(c)) end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string GetIDCounterText(int32_t counter) {
    std::string text = std::to_string(counter);
    // 42 becomes "00042"; numbers of five or more characters stay whole. A minus sign counts as a
    // character and ends up behind the zeros: -7 gives "000-7".
    if (text.size() < 5) text.insert(0, 5 - text.size(), '0');
    return text;
}

UIManager::UIManager() = default;

UIManager::~UIManager() = default;

void UIManager::OnCreated() {
    services::Services().Attach(live_, this);
    tran = node();
}

// Ends what Attach set up, so that lookups of the running manager do not reach a destroyed one.
void UIManager::OnDestroyed() { live_.Reset(); }

void UIManager::Update() { EnergyTick(); }

// The manager's own subtree wins over the canvas when both hold the path. The result is null when
// neither does, or when there is no canvas.
engine::Node* UIManager::FindNode(std::string_view path) const {
    if (engine::Node* own = tran.get()) {
        if (engine::Node* found = own->Find(path)) return found;
    }
    engine::Node* canvas = FindObject("Canvas");
    return canvas ? canvas->Find(path) : nullptr;
}

// --- Saving ----------------------------------------------------------------------------

void UIManager::SaveGame(bool cloud) {
    // An unreadable stored save stays untouched on disk and in the cloud until the
    // player has agreed to start anew.
    if (!save || storedSaveBlocked) return;
    core::Player* role = core::LiveRole::Find();
    // The blank stand-in of a time anomaly is never written, whatever it has gained since.
    if (!role || role->invalid) return;
    // Counts the requests that pass the checks above, including those that end below without a hub
    // or with the cover shown.
    ++saveA;
    // The exit time, scores and version are put on the live role before the hub is asked to save.
    // The time is the cloud service's, not the device clock read in GetID.
    role->log.exittime = FormatMinute(services::Services().cloud().nowtime());
    // Below level 239 both scores are set to 0, so earlier values do not stay on the role.
    if (role->level >= 239) {
        role->EndlessScore(static_cast<float>(role->mo.normalLV.size()));
        role->AnswerScore3(role->CountHJ());
    } else {
        role->EndlessScore(0);
        role->AnswerScore3(0);
    }
    role->log.version = services::Services().build().version;

    // A role without its magic treasure is not a real role (the blank stand-in of a time
    // anomaly): it must never overwrite the stored one.
    if (role->equipmentlist.size() > 10 && role->equipmentlist[10].use) {
        if (ScreenHub* hub = services::Services().Live<ScreenHub>())
            hub->SaveGame(cloud);
        else
            engine::Log::Warn("save request without a hub: nothing written");
    } else if (engine::Node* cover = FindNode("Panel")) {
        // Without the item in slot 10 nothing is saved and the "Panel" node is shown instead. The
        // stamps set above remain on the role.
        cover->SetActive(true);
        runtime().MarkChanged();
    }
}

int UIManager::StartCloudSaveTimer() {
    return InvokeRepeating(50, 300, [this] { SSGame(); });
}

int UIManager::StartSharedRecordTimer() {
    return InvokeRepeating(300, 300, [] { services::Services().cloud().SharedRecordCheck(); });
}

core::SaveStrings UIManager::GetSaveInfo() {
    // The spans below do not own their data, so the empty lists must outlive the call; static
    // storage sees to that. A missing bag list is then saved as an empty one.
    static const std::vector<core::Equipment> kNoEquipment;
    static const std::vector<core::Item> kNoItems;
    const std::vector<core::Equipment>* equipment = services::Services().bag().equipmentList();
    const std::vector<core::Item>* items = services::Services().bag().itemList();
    return core::BuildSaveStrings(
        core::LiveRole::Get(),
        std::span<const core::Equipment>(equipment ? *equipment : kNoEquipment),
        std::span<const core::Item>(items ? *items : kNoItems));
}

void UIManager::EnergyTick() {
    // A set `realTime` replaces the runtime's clock. The unscaled time is used, so slowing or
    // pausing the game's time scale does not change the gain.
    const float t = static_cast<float>(realTime ? realTime() : runtime().time().unscaledTime);
    core::Player* role = core::LiveRole::Find();
    if (!role) {
        // Keeping cTime current while there is no role stops that time from being paid as time
        // away once a role appears.
        cTime = t;
        cTimeSet_ = true;
        return;
    }
    if (t > nextenergy) {
        // Counted from now, not from the last due time: after a long gap this pays one gain, not
        // one for each second missed. The time-away branch below covers the gap.
        nextenergy = t + 1;
        limitlvskill = 3;
        const float gain = role->Excessenergy();
        role->AddEnergy(gain, 140);
        if (energyGained) energyGained(gain, 140);
    }
    // The first frame has no previous one: the time before it (the login included) was
    // not time away.
    if (!cTimeSet_) {
        cTimeSet_ = true;
        cTime = t;
        return;
    }
    // cTime is set on every frame, so this is the gap between two frames. It reaches 10 only when
    // the frames themselves stopped for that long.
    const float d = t - cTime;
    if (d >= 10 && role->level > 10) {
        // The whole gap is paid at the current rate: 60 seconds at 2 a second give 120. The energy
        // is added even when no hub is there to show the message.
        const float e = d * role->Excessenergy();
        const std::string text =
            "欢迎回来\n外出期间恢复精力" + std::to_string(TruncToInt64(e)) + "点";
        if (ScreenHub* hub = services::Services().Live<ScreenHub>()) {
            hub->ShowTip(text);
            hub->ShowRollTip(text);
        }
        role->AddEnergy(e, 141);
        if (energyGained) energyGained(e, 141);
    }
    cTime = t;
}

// --- Number formats --------------------------------------------------------------------

std::string UIManager::ConvertNum2(double number) { return ConvertWithUnit(number, 1); }

// Writes the text of ConvertNum2 into the caller's buffer and returns its length in bytes, with no
// closing zero. When the unit does not fit, the digits are already in the buffer, so on
// kDoesNotFit its content must be ignored.
std::size_t UIManager::WriteConvertNum2(char* out, std::size_t room, double number) {
    if (number < 10000) return WriteFixed(out, room, number, 0);
    const std::size_t k = ScaleToUnit(number);
    const std::size_t n = WriteFixed(out, room, number, 1);
    if (n == kDoesNotFit) return n;
    const std::string_view unit = ChineseUnits[k];
    // Compared with what is left after the digits; the units differ in byte length, so the room
    // cannot be checked beforehand.
    if (unit.size() > room - n) return kDoesNotFit;
    std::memcpy(out + n, unit.data(), unit.size());
    return n + unit.size();
}
std::string UIManager::ConvertNum4(double number) { return ConvertWithUnit(number, 4); }
std::string UIManager::ConvertNum_Zero(double number) { return ConvertWithUnit(number, 0); }
std::string UIManager::ConvertNum0(double value) { return FormatFixed(value, 0); }
std::string UIManager::FormatDecimal(double value) { return FormatFixed(value, 1); }
std::string UIManager::FormatDecimalDegetail(double value) { return FormatFixed(value, 4); }
std::string UIManager::FormatDecimaSmall(double value) { return FormatFixed(value, 0); }

std::string UIManager::NewMethod(double num) {
    // 250000000 gives "2.5亿". Exactly 100000000 and anything below print as whole digits cut
    // toward zero, so 1234.9 gives "1234".
    if (num > 100000000) return ConvertNum2(num);
    return std::to_string(TruncToInt64(num));
}

std::string UIManager::NewMethod(float num) { return NewMethod(static_cast<double>(num)); }

// 0.1234 gives "12.34%".
std::string UIManager::ToPercent(float num) { return FormatFixedFloat(num * 100.0f, 2) + "%"; }

// --- Lookups and small services --------------------------------------------------------

std::optional<core::Item> UIManager::GetItem(std::string_view nickname, int type) {
    // The name is trimmed here, while GetBagItem compares it as given.
    return services::Services().catalogue().GetItem(TrimWhite(nickname), type);
}

core::Item* UIManager::GetBagItem(std::string_view nickname, int type) {
    std::vector<core::Item>* list = services::Services().bag().itemList();
    if (!list) return nullptr;
    for (core::Item& item : *list) {
        // Type 0 matches the display name, any other type the id. The first match wins, and the
        // pointer leads into the bag's own list, so it must not be kept across changes to that
        // list.
        if (type == 0 ? item.nickName == nickname : item.id == nickname) return &item;
    }
    return nullptr;
}

std::string UIManager::GetID() {
    core::Player& role = core::LiveRole::Get();
    // The id uses the value before the increase. The addition runs on an unsigned number because
    // signed overflow is undefined; after INT32_MAX comes INT32_MIN.
    const int32_t counter = role.log.makeitemcount;
    // The counter wraps as the stored 32-bit field always has.
    role.log.makeitemcount = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
    // Device prefix, counter and time together make the id; the counter keeps apart ids made
    // within the same second.
    const std::string device = engine::Utf8Prefix(services::Services().cloud().getDevideId(), 6);
    // Stands in when there is no runtime or clock; the counter still changes from id to id.
    std::string time = "1970-01-01 00:00:00";
    engine::Runtime* rt = engine::Runtime::Current();
    if (engine::Clock* clock = rt ? rt->services().clock : nullptr)
        time = engine::FormatLocalDateTime(clock->NowUnixMillis(), clock->UtcOffsetSeconds());
    return device + GetIDCounterText(counter) + time;
}

void UIManager::Copy(const std::string& info) {
    if (engine::Clipboard* clipboard = runtime().services().clipboard) clipboard->Set(info);
}

std::string UIManager::Paste() {
    engine::Clipboard* clipboard = runtime().services().clipboard;
    return clipboard ? clipboard->Get() : std::string();
}

int UIManager::GetWeek(bool week) {
    using namespace std::chrono;
    const local_seconds start = local_days{year{2020} / August / 10};
    const int64_t seconds = (services::Services().cloud().nowtime() - start).count();
    // Fifteen days after the start give 15, or 2 as weeks. Less than a day before the start also
    // gives 0, because the division cuts toward zero.
    const int64_t days = seconds / 86400;  // whole days, cut toward zero
    const int64_t value = week ? days / 7 : days;
    return static_cast<int>(value);
}

int UIManager::LimitCount(const core::Item& item) {
    const float count = item.count;
    // Counts up to 9000000 stay, above that 80 percent remains, and above 2000000000 the result is
    // fixed: 10000000 gives 8000000. The result is not steady, as it drops from about 1600000000
    // to 1000000000 at the upper limit.
    if (count > 2000000000.0f) return 1000000000;
    if (count > 9000000.0f) return TruncToInt32(count * 0.8f);
    return TruncToInt32(count);
}

float UIManager::GetHolyAtt() {
    const core::XianJieAtt& xo = core::LiveRole::Get().xo;
    // Three slots at 2 and szqh 5 give 1 + 0.06 + 0.10 = 1.16.
    return CountState2(xo.holyatt2, 1.0f, 0.02f) + static_cast<float>(xo.szqh) * 0.02f;
}

float UIManager::GetSacraments() {
    const core::XianJieAtt& xo = core::LiveRole::Get().xo;
    return CountState2(xo.sacraments2, 1.0f, 0.02f) + static_cast<float>(xo.sqqh) * 0.02f;
}

float UIManager::GetPetHelp() { return CountState2(core::LiveRole::Get().xo.petHelp, 1.0f, 0.08f); }

float UIManager::GetFireInfinite() {
    return CountState2(core::LiveRole::Get().xo.fireInfinite, 1.0f, 0.05f);
}

float UIManager::GetSzZhuling() {
    // Starts at 0 where the sums above start at 1, so the result is a bare bonus: four entries on
    // give 0.12.
    float f = 0;
    for (bool on : core::LiveRole::Get().xo.szZhuLing) {
        if (on) f += 0.03f;
    }
    return f;
}

void UIManager::UseText(std::string_view path, const std::string& content) {
    // Searches only the manager's own subtree, without FindNode's fall back to the canvas. The
    // three UseText forms pass on from path to node to label, and a failed step logs a warning and
    // changes nothing.
    engine::Node* own = tran.get();
    engine::Node* target = own ? own->Find(path) : nullptr;
    if (!target) {
        engine::Log::Warn("no label at " + std::string(path));
        return;
    }
    UseText(target, content);
}

void UIManager::UseText(engine::Node* path, const std::string& content) {
    auto* label = path ? path->GetComponentInChildren<engine::Text>(true) : nullptr;
    if (!label) {
        engine::Log::Warn("no label in " + (path ? path->Path() : std::string("(none)")));
        return;
    }
    UseText(label, content);
}

void UIManager::UseText(engine::Text* path, const std::string& content) {
    if (!path) return;
    path->text = content;
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
}

}  // namespace ui
