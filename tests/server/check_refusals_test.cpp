// The refusals of the upload check, word for word. The check's walk is tuned for speed
// again and again; what a client is told about a refused save must not move with it.
// The messages below and the digest of the mutation sweep were taken from the check as
// it stood before its fast walk, and every walk since must give the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "core/records/player.hpp"
#include "core/save/save_strings.hpp"
#include "server/memory_budget.hpp"
#include "server/record_check.hpp"
#include "server/save_check.hpp"

namespace {

// Selects at run time the record type that Check gives to the template, so one table or one random
// draw can mix the three.
enum class Kind { Item, Equipment, Player };

// An empty result means the text was accepted; otherwise it is the whole message, which the tests
// compare exactly.
std::string Check(Kind kind, std::string_view text) {
    switch (kind) {
        case Kind::Item:
            return server::recordcheck::CheckRecordText<core::Item>(text);
        case Kind::Equipment:
            return server::recordcheck::CheckRecordText<core::Equipment>(text);
        case Kind::Player:
            return server::recordcheck::CheckRecordText<core::Player>(text);
    }
    // Reached only by a value outside the enum. No recorded refusal is "?", so such a case could
    // not pass unnoticed.
    return "?";
}

// The values are search keys for the edits below, such as "count":374, and their lengths fix the
// recorded byte offsets: an id of six digits would move the nickName text from byte 37 to 38. The
// text is also a base of the mutation sweep, so a change here moves that digest too.
std::string WrittenItem() {
    core::Item item;
    item.id = "10319";
    item.nickName = "妖丹";
    item.count = 374;
    item.smalltype = -12;
    return core::ToJson(item);
}

// Only id and nickName are set, so the rest of the text comes from the defaults of
// core::Equipment. No offset in the edge table refers to this text, but the mutation digest
// depends on it.
std::string WrittenEquipment() {
    core::Equipment e;
    e.id = "20417";
    e.nickName = "青锋剑";
    return core::ToJson(e);
}

// The quote in the third entry has to be escaped in JSON, so the written text holds a backslash as
// well as multi-byte characters.
std::string WrittenPlayer() {
    auto player = std::make_unique<core::Player>();
    player->vl = {"灵石12", "妖丹7", "a\"b"};
    return core::ToJson(*player);
}

// text with the first `find` replaced by `replace` (find must be there).
std::string Edit(std::string text, std::string_view find, std::string_view replace) {
    const std::size_t at = text.find(find);
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a string. On a miss the test is marked failed and the text goes on unedited.
    EXPECT_NE(at, std::string::npos) << find;
    if (at != std::string::npos) text.replace(at, find.size(), replace);
    return text;
}

uint64_t Fnv(uint64_t h, std::string_view s) {
    // The bytes are read as unsigned char because a negative char would be sign-extended and flip
    // the upper bits of h. The product wraps modulo 2^64, which unsigned arithmetic defines, so
    // the digest is the same on each platform.
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    // This step runs for an empty message too, so an accepted text also changes the digest, and
    // its place among the refusals counts.
    return (h ^ 0xFF) * 1099511628211ull;  // a separator, so "ab"+"c" differs from "a"+"bc"
}

struct Case {
    Kind kind;
    std::string text;
    std::string refusal;  // "" when accepted
};

// The table fixes rules as well as wording. A syntax error wins over a wrong kind met earlier: vl
// opened with a brace reports the missing colon, not the expected list. A repeated key is checked
// again, so a bad id after a good one is refused. Missing and unknown keys pass, and null passes
// for a text but not for true or false. Range depends on the field: 1e40 is refused for the float
// count, while 1e99999 under an unknown key passes.
TEST(CheckRefusals, EdgeInputsGiveTheirRecordedMessages) {
    const std::string item = WrittenItem();
    const std::string equipment = WrittenEquipment();
    const std::string player = WrittenPlayer();
    // 600 levels exceed the 512 that the recorded offsets allow. Alone, the text is refused at
    // byte 512, which is the 513th bracket. Under the key x the object already takes one level and
    // the first bracket stands at byte 266, so the 512th bracket, at 266 + 511 = 777, is refused.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    // Offsets count bytes from zero, not characters. The nickName text starts at byte 37, so a bad
    // sequence there is reported at 37, and the control byte after one letter at 38. A malformed
    // number is reported at its first byte, 90 for count, wherever in it the error lies. The item
    // is 262 bytes long: without its last byte it ends too soon at 261, while the cut at 131,
    // inside a text, is reported at 129.
    const Case cases[] = {
        // Wrong kinds, first field, last field, nested.
        {Kind::Item, Edit(item, R"("id":"10319")", R"("id":10319)"), "id: expected a text"},
        {Kind::Item, Edit(item, R"("lockItem":false)", R"("lockItem":"no")"),
         "lockItem: expected true or false"},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":[374])"), "count: expected a number"},
        {Kind::Item, Edit(item, R"("use":false)", R"("use":{})"), "use: expected true or false"},
        {Kind::Equipment, Edit(equipment, R"("id":"20417")", R"("id":{"a":1})"),
         "id: expected a text"},
        {Kind::Player, Edit(player, R"("vl":[)", R"("vl":[5,)"), "vl[0]: expected a text"},
        {Kind::Player, Edit(player, R"("vl":[)", R"("vl":{)"),
         "not JSON: at byte 7895: expected :"},
        {Kind::Player, R"({"vl":"x"})", "vl: expected a list"},
        // Missing, extra, repeated and reordered keys.
        {Kind::Item, "{}", ""},
        {Kind::Item, Edit(item, R"(,"sale":0)", ""), ""},
        {Kind::Item,
         Edit(item, R"("lockItem":false})", R"("lockItem":false,"extra":[1,{"a":null}]})"), ""},
        {Kind::Item, Edit(item, R"({"id")", R"({"zz":"\u00e9","id")"), ""},
        {Kind::Item, Edit(item, R"("lockItem":false})", R"("lockItem":false,"id":5})"),
         "id: expected a text"},
        {Kind::Item, Edit(item, R"("lockItem":false})", R"("lockItem":false,"id":"again"})"), ""},
        {Kind::Item,
         Edit(item, R"("gemid":"","nickName":"妖丹")", R"("nickName":"妖丹","gemid":"")"), ""},
        {Kind::Item, Edit(item, R"("gemid":"",)", R"("gemid":0,)"), "gemid: expected a text"},
        {Kind::Item, Edit(item, R"("id":)", R"("\u0069d":)"), ""},
        {Kind::Item, Edit(item, R"("id":)", R"("\u0069d":5,"id":)"), "id: expected a text"},
        // Bad UTF-8, in a value and in a key, and control bytes.
        {Kind::Item, Edit(item, "妖丹", "\xff"), "not JSON: at byte 37: invalid UTF-8"},
        {Kind::Item, Edit(item, "妖丹", "\xe4\xb8"), "not JSON: at byte 37: invalid UTF-8"},
        {Kind::Item, Edit(item, "妖丹", "\xed\xa0\x80"), "not JSON: at byte 37: invalid UTF-8"},
        {Kind::Item, Edit(item, "妖丹", "\xc0\xaf"), "not JSON: at byte 37: invalid UTF-8"},
        {Kind::Item, Edit(item, "妖丹", "\xf4\x90\x80\x80"), "not JSON: at byte 37: invalid UTF-8"},
        {Kind::Item, Edit(item, R"("gemid")", "\"gem\xffid\""),
         "not JSON: at byte 18: invalid UTF-8"},
        {Kind::Item, Edit(item, "妖丹", "a\x01z"),
         "not JSON: at byte 38: control character in text"},
        {Kind::Item, Edit(item, "妖丹", "\\ud800"), "not JSON: at byte 37: lone surrogate"},
        {Kind::Item, Edit(item, "妖丹", "\\ud83d\\ude00"), ""},
        {Kind::Item, Edit(item, "妖丹", "\\x41"), "not JSON: at byte 37: invalid escape"},
        {Kind::Item, Edit(item, "妖丹", "\\u12"), "not JSON: at byte 37: invalid \\u escape"},
        {Kind::Item, Edit(item, R"("lockItem":false})", "\"lockItem\":false,\"\xff\":1}"),
         "not JSON: at byte 263: invalid UTF-8"},
        // Deep nesting, inside an unknown key and as the whole text.
        {Kind::Item, Edit(item, R"("lockItem":false})", R"("lockItem":false,"x":)" + deep + "}"),
         "not JSON: at byte 777: nested too deeply"},
        {Kind::Item, deep, "not JSON: at byte 512: nested too deeply"},
        {Kind::Item,
         Edit(item, R"("lockItem":false})", R"("lockItem":false,"x":[[[[[[[[[[1]]]]]]]]]]})"), ""},
        // Numbers: huge, tiny, of every spelling, for whole and float fields.
        {Kind::Item, Edit(item, R"("smalltype":-12)", R"("smalltype":99999999999999999999999)"),
         "smalltype: number out of range of a 32-bit integer"},
        {Kind::Item, Edit(item, R"("smalltype":-12)", R"("smalltype":2147483648)"),
         "smalltype: number out of range of a 32-bit integer"},
        {Kind::Item, Edit(item, R"("smalltype":-12)", R"("smalltype":-2147483648)"), ""},
        {Kind::Item, Edit(item, R"("smalltype":-12)", R"("smalltype":1e3)"), ""},
        {Kind::Item, Edit(item, R"("smalltype":-12)", R"("smalltype":1.0)"), ""},
        {Kind::Item, Edit(item, R"("smalltype":-12)", R"("smalltype":-0)"), ""},
        {Kind::Item, Edit(item, R"("smalltype":-12)", R"("smalltype":012)"),
         "not JSON: at byte 219: invalid number"},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":1e40)"),
         "count: number out of range of float"},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":1e-50)"), ""},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":1e400)"),
         "count: number out of range of float"},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":3.4028235e38)"), ""},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":16777217)"), ""},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":0.1)"), ""},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":-)"),
         "not JSON: at byte 90: invalid number"},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":1.)"),
         "not JSON: at byte 90: invalid number"},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":.5)"),
         "not JSON: at byte 90: unexpected character"},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":NaN)"),
         "not JSON: at byte 90: unexpected character"},
        {Kind::Item, Edit(item, R"("count":374)", R"("count":1e)"),
         "not JSON: at byte 90: invalid number"},
        {Kind::Item, Edit(item, R"("lockItem":false})", R"("lockItem":false,"big":1e99999})"), ""},
        {Kind::Player, Edit(player, R"("vl":[)", R"("vl":[1e400,)"), "vl[0]: expected a text"},
        // Literals.
        {Kind::Item, Edit(item, R"("use":false)", R"("use":null)"), "use: expected true or false"},
        {Kind::Item, Edit(item, R"("use":false)", R"("use":nul)"),
         "not JSON: at byte 109: unexpected character"},
        {Kind::Item, Edit(item, R"("use":false)", R"("use":True)"),
         "not JSON: at byte 109: unexpected character"},
        {Kind::Item, Edit(item, R"("use":false)", R"("use":falsey)"),
         "not JSON: at byte 114: expected , or }"},
        {Kind::Item, Edit(item, R"("id":"10319")", R"("id":null)"), ""},
        {Kind::Player, Edit(player, R"("vl":[)", R"("vl":[null,)"), ""},
        // Truncated anywhere, and what may follow the record.
        {Kind::Item, item.substr(0, item.size() - 1),
         "not JSON: at byte 261: unexpected end of text"},
        {Kind::Item, item.substr(0, item.size() / 2), "not JSON: at byte 129: unterminated text"},
        {Kind::Item, item.substr(0, 1), "not JSON: at byte 1: expected a key"},
        {Kind::Item, "", "not JSON: at byte 0: unexpected end of text"},
        {Kind::Player, player.substr(0, player.size() - 3), "not JSON: at byte 32810: expected :"},
        {Kind::Item, item + " x", "not JSON: at byte 263: text after the end of the value"},
        {Kind::Item, item + "{}", "not JSON: at byte 262: text after the end of the value"},
        {Kind::Item, "[" + item + "]", "expected an object"},
        {Kind::Item, "\"x\"", "expected an object"},
        {Kind::Item, "null", "expected an object"},
        {Kind::Item, Edit(item, R"("use":false,)", R"("use":false,,)"),
         "not JSON: at byte 115: expected a key"},
        {Kind::Item, Edit(item, R"("lockItem":false})", R"("lockItem":false,})"),
         "not JSON: at byte 262: expected a key"},
        {Kind::Item, Edit(item, R"("use":false)", R"("use" false)"),
         "not JSON: at byte 109: expected :"},
        {Kind::Item, Edit(item, R"("use":false)", R"(use:false)"),
         "not JSON: at byte 103: expected a key"},
        {Kind::Item, Edit(item, R"("use":false)", R"('use':false)"),
         "not JSON: at byte 103: expected a key"},
        // Whitespace of every kind where JSON allows it, and where it does not.
        {Kind::Item, " \t\r\n" + item + " \t\r\n", ""},
        {Kind::Item, Edit(item, R"("use":false)", "\"use\" \t:\r\n false "), ""},
        {Kind::Item, Edit(item, R"({"id")", "{\n  \"id\""), ""},
        {Kind::Item,
         Edit(item, R"("use":false)",
              "\"use\":\x0b"
              "false"),
         "not JSON: at byte 109: unexpected character"},
        {Kind::Item,
         Edit(item, R"("use":false)",
              "\"use\":\xc2\xa0"
              "false"),
         "not JSON: at byte 109: unexpected character"},
        {Kind::Item, Edit(item, R"("use":false)", R"("use":fa lse)"),
         "not JSON: at byte 109: unexpected character"},
        {Kind::Player, Edit(player, R"("vl":[)", "\"vl\":[ \n"), ""},
        {Kind::Item, "\xef\xbb\xbf" + item, "not JSON: at byte 0: unexpected character"},
        // As written.
        {Kind::Item, item, ""},
        {Kind::Equipment, equipment, ""},
        {Kind::Player, player, ""},
    };
    for (const Case& c : cases) {
        // A mismatch does not stop the loop, so one run shows each case that moved. Only the first
        // 300 bytes are printed, since a player's text runs past 32,000.
        EXPECT_EQ(Check(c.kind, c.text), c.refusal) << c.text.substr(0, 300);
    }
}

// Texts a few edits away from the writer's, drawn from a seeded source: the digest of
// every message they get (and how many pass) is what the check gave before its fast walk.
TEST(CheckRefusals, MutatedTextsGiveTheRecordedMessages) {
    // The bases and the kinds share one order, because a single draw indexes both and a text must
    // be checked as the type it was written from.
    const std::string bases[] = {WrittenItem(), WrittenEquipment(), WrittenPlayer()};
    const Kind kinds[] = {Kind::Item, Kind::Equipment, Kind::Player};
    // A draw modulo the number of pieces picks one, so adding, removing or moving a piece changes
    // the texts and the digest. Among them are lone bytes that break UTF-8, a number one above the
    // 32-bit integer maximum and one too large for a float.
    const std::string_view pieces[] = {
        "{",    "}",    "[",       "]",  ",",  ":",          "\"",   "\\",   " ",    "\n",
        "0",    "-",    "9",       ".",  "e",  "1e99",       "null", "true", "\"\"", "\xff",
        "\xe4", "\x01", "\\u00e9", "{}", "[]", "2147483648", "-0",   "丹"};
    // The standard fixes the output of mt19937 for a given seed but not that of its distributions,
    // so the draws are reduced with % to give the same texts with each standard library. An added,
    // dropped or reordered draw changes the texts after it.
    std::mt19937 rng(20260601);
    uint64_t digest = 1469598103934665603ull;
    int accepted = 0, cases = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::size_t which = rng() % 3;
        std::string text = bases[which];
        const int edits = 1 + static_cast<int>(rng() % 3);
        // An edit can shorten the text, and the modulo below would divide by zero on an empty one.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            // The position is drawn in its own statement, before the kind of edit and its
            // argument, which keeps the order of the draws fixed.
            const std::size_t at = rng() % text.size();
            switch (rng() % 4) {
                case 0:  // drop a few bytes
                    // erase stops at the end of the text, so a count reaching past it is harmless.
                    // One to three bytes can split a multi-byte character, which gives the check
                    // broken UTF-8.
                    text.erase(at, 1 + rng() % 3);
                    break;
                case 1:  // insert a piece
                    text.insert(at, pieces[rng() % std::size(pieces)]);
                    break;
                case 2:  // replace a byte by a piece
                    text.replace(at, 1, pieces[rng() % std::size(pieces)]);
                    break;
                default: {  // repeat a span
                    const std::size_t n = 1 + rng() % 40;
                    // substr makes a copy first, so the text can be inserted into itself, and it
                    // shortens a span that would pass the end. With "abcd", at 1 and n 2, the
                    // result is "abcbcd".
                    text.insert(at, text.substr(at, n));
                    break;
                }
            }
        }
        const std::string refusal = Check(kinds[which], text);
        accepted += refusal.empty();
        ++cases;
        digest = Fnv(digest, refusal);
    }
    EXPECT_EQ(cases, 3000);
    // The count separates two kinds of change. If it moves, some text has changed between accepted
    // and refused; if only the digest moves, look first for a message with a new wording or
    // offset.
    EXPECT_EQ(accepted, 769);
    EXPECT_EQ(digest, 1526776917644525084u);
}

// A whole save string, inflated and checked as an upload's is: the bag's record number
// and byte, the gzip refusals and a role string cut short.
TEST(CheckRefusals, SaveStringsGiveTheirRecordedMessages) {
    server::UploadLimits limits;
    // 64 MiB, twice the 32 MiB content limit named in the gzip refusal below. The cases run one
    // after another against this one budget.
    server::MemoryBudget budget(64 << 20);
    std::vector<core::Equipment> pieces(3);
    pieces[0].id = "20001";
    pieces[1].id = "20002";
    pieces[2].id = "20003";
    const std::string bag = core::BuildEquipmentBagString(pieces);
    const std::string bagText = core::EncryptionCode::DecompressString(bag);
    // The bag is inflated, spoiled in its second record and compressed again, so the fault lies in
    // the record and not in the compression. The edit relies on id 20002 occurring in that record
    // as written.
    const std::string brokenBag =
        core::EncryptionCode::CompressString(Edit(bagText, R"("id":"20002")", R"("id":20002)"));
    const std::string role = core::EncryptionCode::CompressString(WrittenPlayer());
    // Cut before compressing, so the string inflates normally and the JSON inside ends early. The
    // refusal therefore names byte 200, the length of the cut text.
    const std::string cutRole =
        core::EncryptionCode::CompressString(WrittenPlayer().substr(0, 200));
    struct SaveCase {
        const char* field;
        std::string value;
        std::string refusal;
    };
    // Record numbers start at one and skip empty pieces, while byte offsets start at zero in the
    // inflated text. In the playerData3 case the separators stand at 0, 3 and 4 and the second
    // record opens at 5, hence "record 2 (at byte 5)". Gzip keeps the content length in its last
    // bytes, so with the end of bag cut off other bytes are read as that length; the recorded
    // 3051772930 depends on the exact compressed bytes of bag.
    const SaveCase cases[] = {
        {"playerData2", bag, ""},
        {"playerData2", brokenBag, "playerData2: record 2 (at byte 1213): id: expected a text"},
        {"playerData1", role, ""},
        {"playerData1", cutRole, "playerData1: not JSON: at byte 200: unexpected end of text"},
        {"playerData1", "plain text", "playerData1: not a compressed save string"},
        {"playerData1", bag.substr(0, bag.size() - 8),
         "playerData1: gzip: the content of 3051772930 bytes exceeds the limit of 33554432 bytes"},
        {"playerData3", core::EncryptionCode::CompressString("#{}##{\"count\":\"x\"}#"),
         "playerData3: record 2 (at byte 5): count: expected a number"},
    };
    for (const SaveCase& c : cases) {
        const server::SaveCheck check =
            server::CheckOwnSaveString(c.field, c.value, limits, budget);
        // The refusals recorded here concern the content of the string, so a busy answer is a
        // failure of its own.
        EXPECT_FALSE(check.busy);
        EXPECT_EQ(check.ok, c.refusal.empty()) << c.field;
        EXPECT_EQ(check.error, c.refusal) << c.field;
    }
}

}  // namespace

// Bags of records (walked two at a time when they pass), with a record spoiled at every
// place, empty pieces between records and odd counts: each refusal names the record the
// reading would, word for word as before, whether the text is padded for the fast walk
// or not.
TEST(CheckRefusals, BagsGiveTheRecordedMessages) {
    // The five records differ in id and count but share the defaults that the spoils search for,
    // so each spoil can be applied to any of them.
    std::vector<std::string> records;
    for (int i = 0; i < 5; ++i) {
        core::Item item;
        item.id = std::to_string(10300 + i);
        item.nickName = "灵石";
        item.count = static_cast<float>(i * 7);
        records.push_back(core::ToJson(item));
    }
    const std::pair<std::string_view, std::string_view> spoils[] = {
        {R"("count":)", R"("count":"x",)"},              // a wrong kind
        {R"("use":false)", R"("use":false,)"},           // not JSON
        {R"("use":false)", R"("use":false,"extra":1)"},  // passes, by the walk
        {R"("gemid":"")", R"("gemid":"\n")"},            // passes, by the walk
    };
    uint64_t digest = 1469598103934665603ull;
    int refused = 0, cases = 0;
    // When spoiled equals count no index matches it and the bag stays whole. Those rounds still
    // run once for each spoil, which repeats the same bags but counts in the totals below.
    for (std::size_t count = 1; count <= 5; ++count)
        for (std::size_t spoiled = 0; spoiled <= count; ++spoiled)  // count: none spoiled
            for (std::size_t how = 0; how < std::size(spoils); ++how)
                for (int gaps = 0; gaps < 3; ++gaps) {
                    // For two records A and B the three layouts are A#B#, A##B# and ##A#B. With a
                    // single record there is no place for the middle gap, so layouts 0 and 1 give
                    // the same bag.
                    std::string bag;
                    for (std::size_t i = 0; i < count; ++i) {
                        std::string r = records[i];
                        if (i == spoiled) r = Edit(r, spoils[how].first, spoils[how].second);
                        if (gaps == 1 && i == 1) bag += "#";  // an empty piece
                        if (gaps == 2 && i == 0) bag += "##";
                        bag += r + "#";
                    }
                    if (gaps == 2) bag.pop_back();  // no closing separator
                    std::string padded = bag + std::string(server::recordcheck::kFastPadding, '\0');
                    // The view ends where the bag ends, so the zero bytes can be read past its end
                    // but are not part of the text. It points into padded, which has to outlive
                    // the call.
                    const std::string_view view(padded.data(), bag.size());
                    const std::string fast =
                        server::CheckBagText(server::SaveStringKind::ItemBag, view, true);
                    // The padded and the plain call must agree for each bag, so it is enough to
                    // put one of the two results into the digest.
                    EXPECT_EQ(fast, server::CheckBagText(server::SaveStringKind::ItemBag, bag))
                        << bag;
                    refused += !fast.empty();
                    ++cases;
                    digest = Fnv(digest, fast);
                }
    // For each count there are count + 1 choices of spoiled: 2 + 3 + 4 + 5 + 6 = 20, times 4
    // spoils and 3 layouts gives 240.
    EXPECT_EQ(cases, 240);
    // Two of the four spoils are refused, and only when they hit a record: 1 + 2 + 3 + 4 + 5 = 15
    // places, times 2 spoils and 3 layouts gives 90.
    EXPECT_EQ(refused, 90);
    // The messages are folded in loop order, so reordering the loops or the spoils changes this
    // value even if each refusal stays the same.
    EXPECT_EQ(digest, 12816897334442209077u);
}
