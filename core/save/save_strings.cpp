#include "core/save/save_strings.hpp"

#include <cstring>

#include "core/codec/encryption_code.hpp"
#include "core/json/fields.hpp"

namespace core {

namespace {

// "#" is never structural in JSON, so it can only stand inside a text (a key or a
// value), where the writer's escape \u0023 means the same character.
constexpr char kSeparator = '#';

template <class T>
std::string BuildBag(std::span<const T> list, std::span<const std::string> kept = {}) {
    // The last bag of the same kind is a good guess of this one's size.
    static thread_local std::size_t sizeHint = 0;
    std::string joined;
    joined.reserve(sizeHint + sizeHint / 8);
    {
        // Each record's JSON goes straight onto the joined text, "#" in its texts escaped.
        fields::JsonWriter writer(joined, /*escapeHash=*/true);
        for (const T& record : list) {
            writer.WriteRecord(record);
            writer.Raw(std::string_view(&kSeparator, 1));
        }
    }
    // Pieces a reader could not read go back after the records, as they were.
    for (const std::string& piece : kept) {
        joined += piece;
        joined += kSeparator;
    }
    sizeHint = joined.size();
    return EncryptionCode::CompressString(joined);
}

// At most the number of records in a bag text (memchr: the records are long).
std::size_t CountSeparators(std::string_view text) {
    std::size_t count = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const void* hit = std::memchr(p, kSeparator, static_cast<std::size_t>(end - p));
        if (hit == nullptr) break;
        ++count;
        p = static_cast<const char*>(hit) + 1;
    }
    return count;
}

// What TryDecrypt has checked of what it gives: it reads every text but a rank record's
// as UTF-8, ill-formed sequences replaced (EncryptionCode::ReadAsUtf8).
fields::TextCheck DecryptedCheck(std::string_view text) {
    return text.find(EncryptionCode::kRankMarker) == std::string_view::npos
               ? fields::TextCheck::kWellFormedUtf8
               : fields::TextCheck::kNone;
}

template <class T>
CodecResult<std::vector<T>> ReadBag(std::string_view text) {
    using R = CodecResult<std::vector<T>>;
    if (!IsAcceptedSaveString(text)) return R::Ok({});
    CodecResult<std::string> decoded = EncryptionCode::TryDecrypt(text);
    if (!decoded.ok) return R::Fail(std::move(decoded.error));
    const fields::TextCheck check = DecryptedCheck(text);
    std::vector<T> list;
    list.reserve(CountSeparators(decoded.value));
    std::string_view rest = decoded.value;
    std::size_t number = 0;
    std::size_t offset = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find(kSeparator);
        const std::string_view piece = rest.substr(0, end);
        const std::size_t pieceOffset = offset;
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        offset += piece.size() + 1;
        if (piece.empty()) continue;
        ++number;
        // Read in place: on failure the whole list is dropped.
        const JsonResult read = FromJsonNew(piece, list.emplace_back(), check);
        if (!read.ok) {
            return R::Fail("record " + std::to_string(number) + " (at byte " +
                           std::to_string(pieceOffset) + " of the decoded text): " + read.error);
        }
    }
    return R::Ok(std::move(list));
}

// The partner's reading: a piece of 9 characters or fewer is no record (the empty piece
// after the last "#", "{}"); a piece that does not read is kept as it was and reported,
// and the rest of the list reads on; `keep` drops records the list does not hold.
template <class T, class Keep>
PartnerListRead<T> ReadPartnerList(std::string_view text, Keep keep) {
    PartnerListRead<T> out;
    if (text.empty()) return out;
    CodecResult<std::string> decoded = EncryptionCode::TryDecompressString(text);
    if (!decoded.ok) {
        // Kept whole: written back after the readable pieces, it reads as one more
        // unreadable piece, so nothing of it is lost by the next save.
        out.kept.emplace_back(text);
        out.errors.push_back("the string does not decode: " + decoded.error);
        return out;
    }
    std::string_view rest = decoded.value;
    std::size_t number = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find(kSeparator);
        const std::string_view piece = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (piece.size() <= 9) continue;
        ++number;
        T record{};
        // TryDecompressString reads what it unpacks as UTF-8 (EncryptionCode::ReadAsUtf8).
        const JsonResult read = FromJsonNew(piece, record, fields::TextCheck::kWellFormedUtf8);
        if (!read.ok) {
            out.kept.emplace_back(piece);
            out.errors.push_back("piece " + std::to_string(number) + ": " + read.error);
            continue;
        }
        if (keep(record)) out.list.push_back(std::move(record));
    }
    return out;
}

}  // namespace

std::string BuildPartnerEquipmentString(std::span<const Equipment2> equipmentlist,
                                        std::span<const std::string> kept) {
    return BuildBag(equipmentlist, kept);
}

std::string BuildPartnerItemString(std::span<const Item2> itemlist,
                                   std::span<const std::string> kept) {
    return BuildBag(itemlist, kept);
}

PartnerListRead<Equipment2> ReadPartnerEquipmentString(std::string_view text) {
    // An empty worn-slot record is no piece of the bag.
    return ReadPartnerList<Equipment2>(text, [](const Equipment2& e) { return !e.area.empty(); });
}

PartnerListRead<Item2> ReadPartnerItemString(std::string_view text) {
    return ReadPartnerList<Item2>(text, [](const Item2&) { return true; });
}

std::string BuildRoleString(const Player& player) {
    return EncryptionCode::CompressString(ToJson(player));
}

std::string BuildEquipmentBagString(std::span<const Equipment> equipmentList) {
    return BuildBag(equipmentList);
}

std::string BuildItemBagString(std::span<const Item> itemList) { return BuildBag(itemList); }

SaveStrings BuildSaveStrings(const Player& player, std::span<const Equipment> equipmentList,
                             std::span<const Item> itemList) {
    return SaveStrings{BuildRoleString(player), BuildEquipmentBagString(equipmentList),
                       BuildItemBagString(itemList)};
}

bool IsAcceptedSaveString(std::string_view text) {
    return !text.empty() && text.find(EncryptionCode::kSaveStringMark) != std::string_view::npos;
}

CodecResult<std::shared_ptr<Player>> ReadRoleString(std::string_view text) {
    using R = CodecResult<std::shared_ptr<Player>>;
    if (!IsAcceptedSaveString(text)) return R::Ok(nullptr);
    CodecResult<std::string> decoded = EncryptionCode::TryDecrypt(text);
    if (!decoded.ok) return R::Fail(std::move(decoded.error));
    auto player = std::make_shared<Player>();
    const JsonResult read =
        FromJsonNew(std::string_view(decoded.value), *player, DecryptedCheck(text));
    if (!read.ok) return R::Fail(read.error);
    return R::Ok(std::move(player));
}

CodecResult<std::vector<Equipment>> ReadEquipmentBagString(std::string_view text) {
    return ReadBag<Equipment>(text);
}

CodecResult<std::vector<Item>> ReadItemBagString(std::string_view text) {
    return ReadBag<Item>(text);
}

LoadedSave ReadSaveStrings(const SaveStrings& strings) {
    LoadedSave loaded;
    auto note = [&loaded](const char* which, const std::string& error) {
        loaded.ok = false;
        if (!loaded.error.empty()) loaded.error += '\n';
        loaded.error += std::string(which) + ": " + error;
    };
    if (auto role = ReadRoleString(strings.player); role.ok) {
        loaded.player = std::move(role.value);
    } else {
        note("role string", role.error);
    }
    if (auto list = ReadEquipmentBagString(strings.equipment); list.ok) {
        loaded.equipmentList = std::move(list.value);
    } else {
        note("equipment-bag string", list.error);
    }
    if (auto list = ReadItemBagString(strings.bag); list.ok) {
        loaded.itemList = std::move(list.value);
    } else {
        note("item-bag string", list.error);
    }
    return loaded;
}

}  // namespace core
