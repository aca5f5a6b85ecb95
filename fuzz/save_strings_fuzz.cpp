// The three save strings. The input is taken both as a stored string as it is (so the
// acceptance test, Base64 and gzip are reached) and as the JSON inside a well-formed
// string (so the record readers are reached without the fuzzer having to learn gzip).
// A string that reads must write back to a string that reads to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/codec/encryption_code.hpp"
#include "core/save/save_strings.hpp"

namespace {

void CheckRoundTrip(const core::LoadedSave& loaded) {
    if (!loaded.ok) {
        if (loaded.error.empty()) std::abort();
        return;
    }
    const std::string role = loaded.player ? core::BuildRoleString(*loaded.player) : std::string();
    const std::string equipment = core::BuildEquipmentBagString(loaded.equipmentList);
    const std::string bag = core::BuildItemBagString(loaded.itemList);
    core::LoadedSave again = core::ReadSaveStrings(core::SaveStrings{role, equipment, bag});
    if (!again.ok) std::abort();
    if (loaded.player && (!again.player || core::BuildRoleString(*again.player) != role))
        std::abort();
    if (core::BuildEquipmentBagString(again.equipmentList) != equipment) std::abort();
    if (core::BuildItemBagString(again.itemList) != bag) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip(core::ReadSaveStrings(core::SaveStrings{text, text, text}));
    const std::string packed = core::EncryptionCode::CompressString(text);
    CheckRoundTrip(core::ReadSaveStrings(core::SaveStrings{packed, packed, packed}));
    return 0;
}
