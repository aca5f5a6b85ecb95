// Every wire record through both readers of the JSON field visitor: the text reader
// (replies and request bodies) and the reader of an already parsed value. The first
// byte picks the record. A record that reads writes back to a text that reads to the
// same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cloud/wire/partner_records.hpp"
#include "cloud/wire/unused_wire_records.hpp"
#include "cloud/wire/wire_records.hpp"
#include "data/json/fields.hpp"

namespace {

template <class T>
void ReadAs(std::string_view text) {
    T record{};
    JsonResult read = FromJson(text, record);
    if (!read.ok) {
        if (read.error.empty()) std::abort();
    } else {
        const std::string written = ToJson(record);
        T again{};
        if (!FromJson(std::string_view(written), again).ok || ToJson(again) != written) std::abort();
    }
    nlohmann::json value;
    std::string error;
    if (fields::ParseJson(text, value, error)) {
        T parsed{};
        JsonResult r = FromJson(value, parsed);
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

using AllRecords = Records<PlayerData, PGRole, PPR, PGData, PGLogin, PGSave, UpRole, PCode, GTime, Notice,
                           YCNotice, HVNotice, PGRank, PCRank, GetRank, QueryValue, DataDelete,
                           FengYunPlayer, FengYun, NiHongPlayer, NiHongBOSS, PGNotice, QueryKey, READNUM,
                           PlayerRank>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    AllRecords::Read(data[0] % AllRecords::kCount, text);
    return 0;
}
