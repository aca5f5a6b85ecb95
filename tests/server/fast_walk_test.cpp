// The upload check's fast walk against the key-table walk: the fast walk may only pass
// sooner what the walk passes, and a bag's refusal must be the walk's word for word,
// whichever record of the bag is spoiled and however it is spoiled. Also the two small
// scans it rests on (the UTF-8 of a text, the equal bytes of two records) against their
// plain forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "core/text/utf8.hpp"
#include "server/memory_budget.hpp"
#include "server/record_check.hpp"
#include "server/save_check.hpp"

namespace {

namespace rc = server::recordcheck;

uint64_t Fnv(uint64_t h, std::string_view s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return (h ^ 0xFF) * 1099511628211ull;
}

TEST(FastWalk, TextUtf8AgreesWithTheWideCheck) {
    const std::string_view table[] = {
        "",
        "plain",
        "青锋剑",
        "\xc2\x80",          // the first two-byte character
        "\xc1\xbf",          // overlong
        "\xe0\x9f\xbf",      // overlong three bytes
        "\xe0\xa0\x80",      // the first three-byte character
        "\xed\x9f\xbf",      // just below the surrogates
        "\xed\xa0\x80",      // a surrogate
        "\xef\xbf\xbf",      // U+FFFF
        "\xf0\x8f\xbf\xbf",  // overlong four bytes
        "\xf0\x90\x80\x80",  // the first four-byte character
        "\xf4\x8f\xbf\xbf",  // U+10FFFF
        "\xf4\x90\x80\x80",  // past U+10FFFF
        "\xf5\x80\x80\x80",
        "\xe4\xb8",  // cut
        "a\xe4",     // cut at the end
        "\x80",      // a lone continuation byte
        "\xff",
        "\xe4\xb8\xad\xe4\xb8",
    };
    for (std::string_view t : table)
        EXPECT_EQ(rc::WellFormedUtf8Span(t.data(), t.data() + t.size()), core::IsWellFormedUtf8(t))
            << testing::PrintToString(std::string(t));
    // Short runs of the bytes where the rules turn.
    const unsigned char bytes[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                   0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED,
                                   0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    std::mt19937 rng(7);
    int wellFormed = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string t;
        const int n = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i) t += static_cast<char>(bytes[rng() % std::size(bytes)]);
        const bool expected = core::IsWellFormedUtf8(t);
        wellFormed += expected;
        ASSERT_EQ(rc::WellFormedUtf8Span(t.data(), t.data() + t.size()), expected)
            << testing::PrintToString(t);
    }
    EXPECT_GT(wellFormed, 200);  // the sweep reaches both answers
}

TEST(FastWalk, SameBytesFindsTheFirstDifference) {
    std::mt19937 rng(11);
    for (std::size_t n = 0; n <= 100; ++n)
        for (std::size_t at = 0; at <= n; ++at) {
            std::string a(n + 64, 'x');
            for (char& c : a) c = static_cast<char>('a' + rng() % 3);
            std::string b = a;
            if (at < n) b[at] = static_cast<char>(b[at] ^ (1 << (rng() % 8)));
            ASSERT_EQ(rc::SameBytes(a.data(), b.data(), n), at) << n << " " << at;
        }
}

// A bag as the game writes one: records separated by "#".
std::string Join(const std::vector<std::string>& records) {
    std::string bag;
    for (const std::string& r : records) bag += r + "#";
    return bag;
}

// What the key-table walk alone says of a bag, in the check's words.
template <class T>
std::string WalkBag(std::string_view text) {
    std::size_t number = 0, offset = 0;
    while (offset < text.size()) {
        std::size_t end = text.find('#', offset);
        if (end == std::string_view::npos) end = text.size();
        if (end > offset) {
            ++number;
            const std::string e = rc::WalkRecordText<T>(text.substr(offset, end - offset));
            if (!e.empty())
                return "record " + std::to_string(number) + " (at byte " + std::to_string(offset) +
                       "): " + e;
        }
        offset = end + 1;
    }
    return {};
}

std::vector<std::string> ItemRecords() {
    std::vector<std::string> out;
    const char* names[] = {"灵石", "妖丹", "龙鳞", "pill"};
    for (int i = 0; i < 6; ++i) {
        core::Item item;
        item.id = std::to_string(10300 + i * 37);
        item.nickName = names[i % 4];
        item.count = static_cast<float>(i * 13);
        item.use = i % 2 == 0;
        item.price = i == 3 ? 2.5f : 100.0f;
        out.push_back(core::ToJson(item));
    }
    return out;
}

std::vector<std::string> EquipmentRecords() {
    std::vector<std::string> out;
    const char* names[] = {"青锋剑", "玄铁甲", "紫霞冠"};
    for (int i = 0; i < 4; ++i) {
        core::Equipment e;
        e.id = std::to_string(20417 + i);
        e.nickName = names[i % 3];
        e.level = static_cast<float>(1 + i * 20);
        e.baseAttack = i == 2 ? 1234.5f : 0.0f;
        e.durability = static_cast<float>(100 - i);
        out.push_back(core::ToJson(e));
    }
    return out;
}

// Bags of records that differ here and there, one record spoiled by a few seeded edits:
// the padded check (the fast walk beside the record before) gives the walk's refusal,
// and an upload of the bag the refusal the walk gives of the text as the game reads it.
// The digest of the uploads' refusals is what the check gave before the walk beside a
// model.
TEST(FastWalk, SpoiledBagsGiveTheWalksRefusal) {
    const std::vector<std::string> bases[] = {ItemRecords(), EquipmentRecords()};
    const std::string_view pieces[] = {"{",
                                       "}",
                                       "[",
                                       "]",
                                       ",",
                                       ":",
                                       "\"",
                                       "\\",
                                       " ",
                                       "0",
                                       "-",
                                       "9",
                                       ".",
                                       "e",
                                       "1e99",
                                       "null",
                                       "true",
                                       "\"\"",
                                       "\xff",
                                       "\xe4",
                                       "\x01",
                                       "\\u00e9",
                                       "2147483648",
                                       "丹",
                                       "#",
                                       "\xed\xa0\x80",
                                       "\xf4\x90\x80\x80",
                                       "\xc0\xaf",
                                       "12345678901234567"};
    server::UploadLimits limits;
    server::MemoryBudget budget(64 << 20);
    std::mt19937 rng(20261228);
    uint64_t digest = 1469598103934665603ull;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::size_t kind = rng() % 2;
        std::vector<std::string> records = bases[kind];
        std::string& r = records[rng() % records.size()];
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits && !r.empty(); ++e) {
            const std::size_t at = rng() % r.size();
            switch (rng() % 4) {
                case 0:
                    r.erase(at, 1 + rng() % 3);
                    break;
                case 1:
                    r.insert(at, pieces[rng() % std::size(pieces)]);
                    break;
                case 2:
                    r.replace(at, 1, pieces[rng() % std::size(pieces)]);
                    break;
                default:
                    r.insert(at, r.substr(at, 1 + rng() % 40));
                    break;
            }
        }
        const std::string bag = Join(records);
        const bool equipment = kind == 1;
        auto walk = [equipment](std::string_view text) {
            return equipment ? WalkBag<core::Equipment>(text) : WalkBag<core::Item>(text);
        };
        // The bag checked on its own, padded as the upload check pads it: the walk's answer
        // whatever its bytes.
        std::string padded = bag + std::string(rc::kFastPadding, '\0');
        const std::string_view view(padded.data(), bag.size());
        const std::string walked = walk(bag);
        ASSERT_EQ(server::CheckBagText(equipment ? server::SaveStringKind::EquipmentBag
                                                 : server::SaveStringKind::ItemBag,
                                       view, true),
                  walked)
            << bag;
        // The same bag uploaded: a bag that is not well-formed UTF-8 is refused as the game
        // reads it (its bad bytes turned into U+FFFD).
        const char* field = equipment ? "playerData2" : "playerData3";
        const server::SaveCheck upload = server::CheckOwnSaveString(
            field, core::EncryptionCode::CompressString(bag), limits, budget);
        const std::string refusal = walked.empty() || core::IsWellFormedUtf8(bag)
                                        ? walked
                                        : walk(core::EncryptionCode::ReadAsUtf8(bag));
        const std::string expected = refusal.empty() ? "" : std::string(field) + ": " + refusal;
        ASSERT_EQ(upload.error, expected) << bag;
        refused += !upload.ok;
        digest = Fnv(digest, upload.error);
    }
    EXPECT_EQ(refused, 2155);
    EXPECT_EQ(digest, 11127614889883387516u);
}

}  // namespace
