// Every wire record through both readers of the JSON field visitor: the text reader
// (replies and request bodies) and the reader of an already parsed value. The first
// byte picks the record. A record that reads writes back to a text that reads to the
// same text. One more pick reads the time texts the records carry (the server's clock,
// a role's exit time).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/login/game_clock.hpp"
#include "core/wire/partner_records.hpp"
#include "core/wire/unused_wire_records.hpp"
#include "core/wire/wire_records.hpp"
#include "core/json/fields.hpp"

namespace {

template <class T>
void ReadAs(std::string_view text) {
    T record{};
    core::JsonResult read = core::FromJson(text, record);
    if (!read.ok) {
        if (read.error.empty()) std::abort();
    } else {
        const std::string written = core::ToJson(record);
        T again{};
        if (!core::FromJson(std::string_view(written), again).ok || core::ToJson(again) != written)
            std::abort();
    }
    nlohmann::json value;
    std::string error;
    if (core::fields::ParseJson(text, value, error)) {
        T parsed{};
        core::JsonResult r = core::FromJson(value, parsed);
        if (!r.ok && r.error.empty()) std::abort();
    }
}

template <class... T>
struct Records {
    static constexpr std::size_t kCount = sizeof...(T);
    static void Read(std::size_t which, std::string_view text) {
        std::size_t i = 0;
        ((i++ == which ? ReadAs<T>(text) : void()), ...);
    }
};

using AllRecords =
    Records<core::PlayerData, core::PGRole, core::PPR, core::PGData, core::PGLogin, core::PGSave,
            core::UpRole, core::PCode, core::GTime, core::Notice, core::YCNotice, core::HVNotice,
            core::PGRank, core::PCRank, core::GetRank, core::QueryValue, core::DataDelete,
            core::FengYunPlayer, core::FengYun, core::NiHongPlayer, core::NiHongBOSS,
            core::PGNotice, core::QueryKey, core::READNUM, core::PlayerRank>;

void ReadTimes(std::string_view text) {
    std::string error;
    if (std::optional<cloud::GameTime> t = cloud::ParseDashParts(text, &error)) {
        if (cloud::ParseDashParts(cloud::FormatDashParts(*t)) != t) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    if (std::optional<cloud::GameTime> t = cloud::ParseMinuteText(text))
        cloud::FormatMinuteText(*t);
    std::int32_t seconds = 0;  // the records carry the server's time as 32 bits
    std::memcpy(&seconds, text.data(), std::min(text.size(), sizeof seconds));
    cloud::FormatDashParts(cloud::FromServerSeconds(seconds));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t which = data[0] % (AllRecords::kCount + 1);
    if (which == AllRecords::kCount)
        ReadTimes(text);
    else
        AllRecords::Read(which, text);
    return 0;
}
