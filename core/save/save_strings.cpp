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
std::string BuildBag(std::span<const T> list) {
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

template <class T>
CodecResult<std::vector<T>> ReadBag(std::string_view text) {
    using R = CodecResult<std::vector<T>>;
    if (!IsAcceptedSaveString(text)) return R::Ok({});
    CodecResult<std::string> decoded = EncryptionCode::TryDecrypt(text);
    if (!decoded.ok) return R::Fail(std::move(decoded.error));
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
        const JsonResult read = FromJsonNew(piece, list.emplace_back());
        if (!read.ok) {
            return R::Fail("record " + std::to_string(number) + " (at byte " +
                           std::to_string(pieceOffset) + " of the decoded text): " + read.error);
        }
    }
    return R::Ok(std::move(list));
}

}  // namespace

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
    const JsonResult read = FromJsonNew(std::string_view(decoded.value), *player);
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
