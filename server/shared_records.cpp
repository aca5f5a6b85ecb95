#include "server/shared_records.hpp"

#include <cstdint>
#include <cstring>

#include "core/codec/encryption_code.hpp"
#include "core/json/fields.hpp"
#include "core/records/shared_world.hpp"
#include "core/wire/partner_records.hpp"

namespace server {
namespace {

template <class T>
std::string ReadsAs(std::string_view text) {
    T record{};
    core::JsonResult r = core::FromJson(text, record);
    return r.ok ? std::string() : r.error;
}

// Records whose type this build does not define yet are held to being a JSON object,
// which is what every shared record is.
std::string ReadsAsObject(std::string_view text) {
    nlohmann::json parsed;
    std::string error;
    if (!core::fields::ParseJson(text, parsed, error)) return error;
    return parsed.is_object() ? std::string() : std::string("expected an object");
}

std::string Decompressed(std::string_view field, std::string_view value, const UploadLimits& limits,
                         std::string& text) {
    if (value.size() > limits.maxSaveStringBytes)
        return std::string(field) + ": save string of " + std::to_string(value.size()) +
               " bytes exceeds the limit of " + std::to_string(limits.maxSaveStringBytes);
    if (value.find(core::EncryptionCode::kCompressedMark) == std::string_view::npos)
        return std::string(field) + ": not a compressed save string";
    core::CodecResult<std::string> r =
        core::EncryptionCode::TryDecompressString(value, limits.maxDecompressedBytes);
    if (!r.ok) return std::string(field) + ": " + r.error;
    if (JsonTooDeep(r.value, limits.maxJsonDepth))
        return std::string(field) + ": JSON nested deeper than " +
               std::to_string(limits.maxJsonDepth);
    text = std::move(r.value);
    return {};
}

// Whether any of the eight bytes of w is c.
inline bool HasByte(uint64_t w, unsigned char c) {
    const uint64_t x = w ^ (0x0101010101010101ULL * c);
    return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
}

}  // namespace

bool JsonTooDeep(std::string_view text, std::size_t maxDepth) {
    const char* s = text.data();
    const std::size_t n = text.size();
    std::size_t depth = 0;
    std::size_t i = 0;
    while (i < n) {
        const char c = s[i++];
        if (c == '"') {
            // A text, to its closing quote: its bytes, escaped ones included, nest nothing.
            // Most of a save's bytes stand in texts, so they are passed eight at a time.
            for (;;) {
                while (i + 8 <= n) {
                    uint64_t w;
                    std::memcpy(&w, s + i, 8);
                    if (HasByte(w, '"') || HasByte(w, '\\')) break;
                    i += 8;
                }
                if (i >= n) return false;
                const char d = s[i++];
                if (d == '"') break;
                if (d == '\\') ++i;  // the escaped byte
            }
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::string CheckSaveString(std::string_view field, std::string_view value,
                            const UploadLimits& limits) {
    std::string text;
    std::string error = Decompressed(field, value, limits, text);
    if (!error.empty()) return error;
    nlohmann::json parsed;
    if (field != "playerData2" && field != "playerData3") {
        if (!core::fields::ParseJson(text, parsed, error)) return std::string(field) + ": " + error;
        return {};
    }
    // A bag string is its records' JSON texts, each followed by "#"; a "#" inside a
    // text value belongs to the record (older saves wrote it unescaped).
    std::size_t start = 0, index = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '#';
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (c != '#') continue;
        std::string_view record = std::string_view(text).substr(start, i - start);
        if (!(i == text.size() && record.empty()) &&
            !core::fields::ParseJson(record, parsed, error))
            return std::string(field) + ": record " + std::to_string(index) + ": " + error;
        start = i + 1;
        ++index;
    }
    return {};
}

std::string CheckSharedRecord(core::SharedRecordKind kind, std::string_view field,
                              std::string_view value, const UploadLimits& limits) {
    std::string text;
    std::string error = Decompressed(field, value, limits, text);
    if (!error.empty()) return error;
    switch (kind) {
        case core::SharedRecordKind::Gang:
            error = ReadsAs<core::Gang>(text);
            break;
        case core::SharedRecordKind::WorldBoss:
            error = ReadsAs<core::WorldBoss>(text);
            break;
        case core::SharedRecordKind::Deify:
            error = ReadsAs<core::DeifyBase>(text);
            break;
        case core::SharedRecordKind::SuoNa:
            error = ReadsAs<core::SuoNaType>(text);
            break;
        case core::SharedRecordKind::Brawl:
            error = ReadsAs<core::ZhaTianBang>(text);
            break;
        case core::SharedRecordKind::Notice:
        case core::SharedRecordKind::CityBoss:
        case core::SharedRecordKind::TeamBoss:
        case core::SharedRecordKind::FengYun:
            error = ReadsAsObject(text);
            break;
        case core::SharedRecordKind::NiHongBOSS:
            error = ReadsAs<core::NiHongBOSS>(text);
            break;
    }
    if (!error.empty()) return std::string(field) + ": " + error;
    return {};
}

namespace {
template <class T>
std::string Normalized(const nlohmann::json& value, std::string& text) {
    T record{};
    core::JsonResult r = core::FromJson(value, record);
    if (!r.ok) return r.error;
    text = core::ToJson(record);
    return {};
}
}  // namespace

std::string NormalizedSharedRecord(core::SharedRecordKind kind, const nlohmann::json& value,
                                   std::string& text) {
    switch (kind) {
        case core::SharedRecordKind::Gang:
            return Normalized<core::Gang>(value, text);
        case core::SharedRecordKind::WorldBoss:
            return Normalized<core::WorldBoss>(value, text);
        case core::SharedRecordKind::Deify:
            return Normalized<core::DeifyBase>(value, text);
        case core::SharedRecordKind::SuoNa:
            return Normalized<core::SuoNaType>(value, text);
        case core::SharedRecordKind::Brawl:
            return Normalized<core::ZhaTianBang>(value, text);
        case core::SharedRecordKind::NiHongBOSS:
            return Normalized<core::NiHongBOSS>(value, text);
        default:
            if (!value.is_object()) return "expected an object";
            text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return {};
    }
}

std::string EmptySharedRecordJson(core::SharedRecordKind kind) {
    switch (kind) {
        case core::SharedRecordKind::Gang:
            return core::ToJson(core::Gang{});
        case core::SharedRecordKind::WorldBoss:
            return core::ToJson(core::WorldBoss{});
        case core::SharedRecordKind::Deify:
            return core::ToJson(core::DeifyBase{});
        case core::SharedRecordKind::SuoNa:
            return core::ToJson(core::SuoNaType{});
        case core::SharedRecordKind::Brawl:
            return core::ToJson(core::ZhaTianBang{});
        case core::SharedRecordKind::FengYun:
            return core::ToJson(core::FengYun{});
        case core::SharedRecordKind::NiHongBOSS:
            return core::ToJson(core::NiHongBOSS{});
        // The city boss at its first level (its level is the record creator's, and the
        // game uploads nothing while it is 0), and a raid record with no copies open (a
        // record without the list reads as a failed read).
        case core::SharedRecordKind::CityBoss:
            return R"({"numberlist":[],"lv":1,"cHp":1,"winNum":[],"maxHp":5000,"error":false,)"
                   R"("timer":[],"lastResetWeek":2})";
        case core::SharedRecordKind::TeamBoss:
            return R"({"boss":[]})";
        default:
            return "{}";
    }
}

}  // namespace server

namespace server {

std::string InitialSharedRecordJson(const core::FixedAccount& account) {
    // The world boss starts at the first level the game uploads (a copy below it is the
    // packaged boss of new players, which must never replace this one), closed until the
    // operator opens it (`event world-boss open`).
    if (account.kind == core::SharedRecordKind::WorldBoss) {
        core::WorldBoss boss;
        boss.copyLV = 10;
        return core::ToJson(boss);
    }
    if (account.kind != core::SharedRecordKind::Gang) return EmptySharedRecordJson(account.kind);
    core::Gang gang;
    const bool second = account.account == "HVCDK4310";
    gang.gangNickname = second ? "凌霄殿" : "青云阁";
    gang.gangId = second ? "1000004310" : "1000004309";
    return core::ToJson(gang);
}

}  // namespace server
