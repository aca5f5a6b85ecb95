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
    JsonResult r = FromJson(text, record);
    return r.ok ? std::string() : r.error;
}

// Records whose type this build does not define yet are held to being a JSON object,
// which is what every shared record is.
std::string ReadsAsObject(std::string_view text) {
    nlohmann::json parsed;
    std::string error;
    if (!fields::ParseJson(text, parsed, error)) return error;
    return parsed.is_object() ? std::string() : std::string("expected an object");
}

std::string Decompressed(std::string_view field, std::string_view value, const UploadLimits& limits,
                         std::string& text) {
    if (value.size() > limits.maxSaveStringBytes)
        return std::string(field) + ": save string of " + std::to_string(value.size()) +
               " bytes exceeds the limit of " + std::to_string(limits.maxSaveStringBytes);
    if (value.find(EncryptionCode::kCompressedMark) == std::string_view::npos)
        return std::string(field) + ": not a compressed save string";
    CodecResult<std::string> r =
        EncryptionCode::TryDecompressString(value, limits.maxDecompressedBytes);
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
        if (!fields::ParseJson(text, parsed, error)) return std::string(field) + ": " + error;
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
        if (!(i == text.size() && record.empty()) && !fields::ParseJson(record, parsed, error))
            return std::string(field) + ": record " + std::to_string(index) + ": " + error;
        start = i + 1;
        ++index;
    }
    return {};
}

std::string CheckSharedRecord(SharedRecordKind kind, std::string_view field, std::string_view value,
                              const UploadLimits& limits) {
    std::string text;
    std::string error = Decompressed(field, value, limits, text);
    if (!error.empty()) return error;
    switch (kind) {
        case SharedRecordKind::Gang:
            error = ReadsAs<Gang>(text);
            break;
        case SharedRecordKind::WorldBoss:
            error = ReadsAs<WorldBoss>(text);
            break;
        case SharedRecordKind::Deify:
            error = ReadsAs<DeifyBase>(text);
            break;
        case SharedRecordKind::SuoNa:
            error = ReadsAs<SuoNaType>(text);
            break;
        case SharedRecordKind::Brawl:
            error = ReadsAs<ZhaTianBang>(text);
            break;
        case SharedRecordKind::Notice:
        case SharedRecordKind::CityBoss:
        case SharedRecordKind::TeamBoss:
        case SharedRecordKind::FengYun:
        case SharedRecordKind::NiHongBOSS:
            error = ReadsAsObject(text);
            break;
    }
    if (!error.empty()) return std::string(field) + ": " + error;
    return {};
}

namespace {
template <class T>
std::string Normalized(const nlohmann::json& value, std::string& text) {
    T record{};
    JsonResult r = FromJson(value, record);
    if (!r.ok) return r.error;
    text = ToJson(record);
    return {};
}
}  // namespace

std::string NormalizedSharedRecord(SharedRecordKind kind, const nlohmann::json& value,
                                   std::string& text) {
    switch (kind) {
        case SharedRecordKind::Gang:
            return Normalized<Gang>(value, text);
        case SharedRecordKind::WorldBoss:
            return Normalized<WorldBoss>(value, text);
        case SharedRecordKind::Deify:
            return Normalized<DeifyBase>(value, text);
        case SharedRecordKind::SuoNa:
            return Normalized<SuoNaType>(value, text);
        case SharedRecordKind::Brawl:
            return Normalized<ZhaTianBang>(value, text);
        default:
            if (!value.is_object()) return "expected an object";
            text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return {};
    }
}

std::string EmptySharedRecordJson(SharedRecordKind kind) {
    switch (kind) {
        case SharedRecordKind::Gang:
            return ToJson(Gang{});
        case SharedRecordKind::WorldBoss:
            return ToJson(WorldBoss{});
        case SharedRecordKind::Deify:
            return ToJson(DeifyBase{});
        case SharedRecordKind::SuoNa:
            return ToJson(SuoNaType{});
        case SharedRecordKind::Brawl:
            return ToJson(ZhaTianBang{});
        case SharedRecordKind::FengYun:
            return ToJson(FengYun{});
        case SharedRecordKind::NiHongBOSS:
            return ToJson(NiHongBOSS{});
        // The city boss at its first level (its level is the record creator's, and the
        // game uploads nothing while it is 0), and a raid record with no copies open (a
        // record without the list reads as a failed read).
        case SharedRecordKind::CityBoss:
            return R"({"numberlist":[],"lv":1,"cHp":1,"winNum":[],"maxHp":5000,"error":false,)"
                   R"("timer":[],"lastResetWeek":2})";
        case SharedRecordKind::TeamBoss:
            return R"({"boss":[]})";
        default:
            return "{}";
    }
}

}  // namespace server

namespace server {

std::string InitialSharedRecordJson(const FixedAccount& account) {
    if (account.kind != SharedRecordKind::Gang) return EmptySharedRecordJson(account.kind);
    Gang gang;
    const bool second = account.account == "HVCDK4310";
    gang.gangNickname = second ? "凌霄殿" : "青云阁";
    gang.gangId = second ? "1000004310" : "1000004309";
    return ToJson(gang);
}

}  // namespace server
