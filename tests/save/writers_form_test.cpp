// The writer's-form reader goes before the in-order and indexing readers. It must take the
// writer's own texts, and for every other text give what those readers give: the same
// record, or the same refusal word for word. Each row is read both ways, from a default
// record, with and without the caller's UTF-8 check where that check holds.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/text/utf8.hpp"
#include "tests/save/late_game_role.hpp"

namespace {

using core::fields::TextCheck;

// The result of one reading in a form that can be compared and printed. The single text holds
// either the record or the refusal, and ok tells which.
struct Outcome {
    bool ok = false;
    std::string text;  // the record's JSON after reading, or the refusal
};

// A refusal must match word for word, so two readers that both refuse but give different reasons
// count as different.
bool operator==(const Outcome& a, const Outcome& b) { return a.ok == b.ok && a.text == b.text; }

// Used by GoogleTest to print a failed comparison. The text is cut to 200 bytes because a whole
// role would flood the output.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << (o.ok ? "read: " : "refused: ") << o.text.substr(0, 200);
}

// The readers as they were before the writer's-form reader came first.
template <class T>
Outcome ReadWithoutWritersForm(std::string_view text) {
    // The baseline calls the in-order reader directly, leaving out the writer's-form step. The
    // callback puts the target back to its defaults, so that nothing from an abandoned attempt
    // stays in the record.
    T record{};
    core::fields::TextInput in(text);
    const core::JsonResult r =
        core::fields::ReadTextInOrder(in, record, [](T& target) { target = T{}; });
    return {r.ok, r.ok ? core::ToJson(record) : r.error};
}

// The same reading through the normal entry point, which tries the writer's form first. The
// outcome is built exactly as in ReadWithoutWritersForm, so the two can be compared directly.
template <class T>
Outcome ReadNow(std::string_view text, TextCheck check) {
    T record{};
    const core::JsonResult r = core::FromJsonNew(text, record, check);
    return {r.ok, r.ok ? core::ToJson(record) : r.error};
}

// Runs the writer's-form reader alone and returns its verdict, discarding the record. ReadNow
// cannot show this: if the fast reader declined a text, a later reader could still give the right
// record and hide it.
template <class T>
core::fields::FastRead WritersForm(std::string_view text) {
    T record{};
    core::fields::TextInput in(text);
    return core::fields::ReadWritersForm(in, record, TextCheck::kNone);
}

// Both ways, and with the UTF-8 check when the text has passed it.
template <class T>
void ExpectSameReading(const std::string& name, const std::string& text) {
    // The baseline is read once and serves both comparisons.
    const Outcome before = ReadWithoutWritersForm<T>(text);
    EXPECT_EQ(ReadNow<T>(text, TextCheck::kNone), before) << name;
    // kWellFormedUtf8 is the caller's statement that the text has already been checked, so it may
    // only be passed when that is true. Rows with a stray \xff or a cut sequence are compared
    // without it.
    if (core::IsWellFormedUtf8(text)) {
        EXPECT_EQ(ReadNow<T>(text, TextCheck::kWellFormedUtf8), before) << name;
    }
}

// Changes the first occurrence only and fails the test when there is none. Without that check, a
// change in the sample records would quietly turn a row into a copy of the unmodified text and its
// case would no longer be tested.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Each text is checked twice: the fast reader must take it by itself, and the record read through
// the normal entry must write back to the identical text. Comparing only the text is enough,
// because a refusal would put its reason there instead.
TEST(WritersForm, TakesTheWritersOwnTexts) {
    const core::Player role = savetest::MakeLateGameRole();
    const std::string roleJson = core::ToJson(role);
    EXPECT_EQ(WritersForm<core::Player>(roleJson), core::fields::FastRead::kRead);
    EXPECT_EQ(ReadNow<core::Player>(roleJson, TextCheck::kNone).text, roleJson);
    for (const core::Equipment& piece : savetest::MakeEquipmentBag(30)) {
        const std::string json = core::ToJson(piece);
        EXPECT_EQ(WritersForm<core::Equipment>(json), core::fields::FastRead::kRead) << json;
        EXPECT_EQ(ReadNow<core::Equipment>(json, TextCheck::kWellFormedUtf8).text, json);
    }
    for (const core::Item& stack : savetest::MakeItemBag(30)) {
        const std::string json = core::ToJson(stack);
        EXPECT_EQ(WritersForm<core::Item>(json), core::fields::FastRead::kRead) << json;
        EXPECT_EQ(ReadNow<core::Item>(json, TextCheck::kNone).text, json);
    }
}

// Variants of a real piece's and stack's text, each read as a piece, a stack and a role.
TEST(WritersForm, EveryOtherTextReadsAsBefore) {
    // The rows below replace exact fragments of these two texts, such as "level":604 in the piece
    // and "price":8888 in the stack. Changing what MakePiece(4) or MakeStack(4) returns means
    // updating the rows too.
    const std::string piece = core::ToJson(savetest::MakePiece(4));
    const std::string stack = core::ToJson(savetest::MakeStack(4));
    struct Row {
        const char* name;
        std::string text;
    };
    // No row says whether its text should be read or refused; the older readers decide that.
    // Several numbers sit right at a limit: 2147483648 is one above the largest 32-bit integer and
    // 9223372036854775808 one above the largest 64-bit one, while their neighbours -2147483648 and
    // 9223372036854775807 still fit. 1e39 is beyond the float range, 1e-46 is too small for any
    // float but zero, and 1e400 is beyond the double range.
    const std::vector<Row> rows = {
        {"the writer's piece", piece},
        {"the writer's stack", stack},
        {"keys reordered", R"({"level":7,"id":"9","count":3})"},
        {"a repeated key", Replaced(stack, R"("price":8888)", R"("price":1,"price":2)")},
        {"a space after a colon", Replaced(piece, R"("level":604)", R"("level": 604)")},
        {"space around the record", " " + stack + "\n"},
        {"a line break between members", Replaced(stack, R"(,"price")", ",\n\"price\"")},
        {"an escape in a text", Replaced(piece, "九幽魔尊", R"(九\"幽\\魔\/尊\n\u0023)")},
        {"a surrogate pair", Replaced(stack, R"("丹药")", R"("\ud83d\ude00")")},
        {"a lone surrogate", Replaced(stack, R"("丹药")", R"("\udc00")")},
        {"a bad escape", Replaced(stack, R"("丹药")", R"("\q")")},
        {"a control byte in a text", Replaced(stack, "丹药", "丹\x01药")},
        {"invalid UTF-8 in a text", Replaced(stack, "丹药", "丹\xff药")},
        {"a cut UTF-8 sequence", Replaced(stack, "丹药", "丹\xe8")},
        {"a key missing", Replaced(stack, R"("sale":0,)", "")},
        {"the first key missing", Replaced(stack, R"("id":"1004",)", "")},
        {"the last key missing", Replaced(stack, R"(,"lockItem":false)", "")},
        {"an unknown key", Replaced(stack, R"("sale":0,)", R"("sale":0,"zz":[1,{"a":null}],)")},
        {"an unknown key at the end", Replaced(stack, "false}", R"(false,"zz":1})")},
        {"a key in other case", Replaced(stack, R"("sale")", R"("Sale")")},
        {"an escaped key", Replaced(stack, R"("sale")", R"("\u0073ale")")},
        {"a text for a number", Replaced(piece, R"("level":604)", R"("level":"604")")},
        {"a number for a text", Replaced(stack, R"("丹药")", "5")},
        {"a number for a bool", Replaced(stack, R"("use":false)", R"("use":0)")},
        {"null for a number", Replaced(stack, R"("price":8888)", R"("price":null)")},
        {"null for a text", Replaced(stack, R"("丹药")", "null")},
        {"a fraction for a whole number",
         Replaced(stack, R"("smalltype":4)", R"("smalltype":4.5)")},
        {"a whole number as a decimal", Replaced(stack, R"("smalltype":4)", R"("smalltype":4.0)")},
        {"a whole number with an exponent",
         Replaced(stack, R"("smalltype":4)", R"("smalltype":4e2)")},
        {"a 32-bit number out of range",
         Replaced(stack, R"("smalltype":4)", R"("smalltype":2147483648)")},
        {"the lowest 32-bit number",
         Replaced(stack, R"("smalltype":4)", R"("smalltype":-2147483648)")},
        {"a 64-bit number of 19 digits",
         Replaced(piece, R"("sky":1)", R"("sky":9223372036854775807)")},
        {"a 64-bit number out of range",
         Replaced(piece, R"("sky":1)", R"("sky":9223372036854775808)")},
        {"an integer of many digits", Replaced(piece, R"("sky":1)", R"("sky":-00001)")},
        {"a leading zero", Replaced(stack, R"("price":8888)", R"("price":08888)")},
        {"a minus alone", Replaced(stack, R"("price":8888)", R"("price":-)")},
        {"a point without digits", Replaced(stack, R"("price":8888)", R"("price":8888.)")},
        {"an exponent without digits", Replaced(stack, R"("price":8888)", R"("price":8e)")},
        {"a float out of range", Replaced(stack, R"("price":8888)", R"("price":1e39)")},
        {"the largest float", Replaced(stack, R"("price":8888)", R"("price":3.4028235e38)")},
        {"a float below the smallest", Replaced(stack, R"("price":8888)", R"("price":1e-46)")},
        {"a float of many digits",
         Replaced(stack, R"("price":8888)", R"("price":0.1000000000000000055511151231257827)")},
        {"a huge exponent", Replaced(stack, R"("price":8888)", R"("price":1e99999)")},
        {"a double out of range", Replaced(piece, R"("maxHp4":9.75e+16)", R"("maxHp4":1e400)")},
        {"a double of 17 digits",
         Replaced(piece, R"("maxHp4":9.75e+16)", R"("maxHp4":0.30000000000000004)")},
        {"a double of 20 whole digits",
         Replaced(piece, R"("maxHp4":9.75e+16)", R"("maxHp4":12345678901234567890)")},
        {"negative zero", Replaced(stack, R"("price":8888)", R"("price":-0)")},
        {"a list for a text", Replaced(stack, R"("丹药")", "[]")},
        {"a bad literal", Replaced(stack, R"("use":false)", R"("use":fals)")},
        {"a trailing comma", Replaced(stack, "false}", "false,}")},
        {"a missing comma", Replaced(stack, R"(,"price")", R"("price")")},
        {"text after the record", stack + "x"},
        {"two records", stack + stack},
        {"an empty object", "{}"},
        {"not an object", "[1,2]"},
        {"empty text", ""},
    };
    // Reading every text as all three types also tests sound JSON whose keys were written for a
    // different record.
    for (const Row& row : rows) {
        ExpectSameReading<core::Item>(row.name, row.text);
        ExpectSameReading<core::Equipment>(row.name, row.text);
        ExpectSameReading<core::Player>(row.name, row.text);
    }
}

// A text cut anywhere: a save damaged by a short write or a partial download.
TEST(WritersForm, EveryTruncationReadsAsBefore) {
    const std::string piece = core::ToJson(savetest::MakePiece(3));
    // Every length from empty to one byte short of the whole is tried. A cut inside a multi-byte
    // character makes the text invalid UTF-8, and ExpectSameReading then skips the checked
    // variant.
    for (std::size_t n = 0; n < piece.size(); ++n)
        ExpectSameReading<core::Equipment>("piece cut at " + std::to_string(n), piece.substr(0, n));
    // A role: its lists and nested records cut at a few hundred places.
    const std::string role = core::ToJson(savetest::MakeLateGameRole());
    // Cuts at 0, 211, 422 and so on. A role's text is long and is read two or three times per cut,
    // so trying every byte would be slow.
    for (std::size_t n = 0; n < role.size(); n += 211)
        ExpectSameReading<core::Player>("role cut at " + std::to_string(n), role.substr(0, n));
}

// A float and a double read from the same token.
struct Floats {
    float f = 0;
    double d = 0;
    template <class V>
    void Fields(V& v) {
        // The order matters: the test writes "f" before "d", the order in which the fields are
        // listed here.
        v("f", f);
        v("d", d);
    }
};

// Numbers the writer writes, and spellings it does not, convert to the same bits.
TEST(WritersForm, NumbersConvertToTheSameBits) {
    // Many of these sit where rounding is delicate. 16777217 is 2^24 + 1, which a float cannot
    // hold but a double can; 9007199254740993 is 2^53 + 1, which a double cannot hold either. 1e22
    // is the largest power of ten that is exact in a double, and 1e23 is the first that is not.
    // 4.9e-324 gives the smallest double above zero and is far below the float range.
    std::vector<std::string> tokens = {
        "0",
        "-0",
        "-0.0",
        "7",
        "765432.5",
        "98765432",
        "16777217",
        "1e+06",
        "9.75e+16",
        "2e-04",
        "0.1",
        "3.5",
        "-1",
        "1.5e2",
        "7E0",
        "1e10",
        "1e-10",
        "1e22",
        "1e23",
        "1e-22",
        "1e-23",
        "123456789012345678",
        "999999999999999999",
        "9007199254740993",
        "1.7976931348623157e308",
        "7.038531e-26",
        "4.9e-324",
        "0.000001",
        "123.456e-5",
        "1e0001",
        "1e00001",
        "0.0000000000000000001",
    };
    // The fixed seed repeats the same tokens on every run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    for (int i = 0; i < 2000; ++i) {
        // Random bit patterns spread over all exponents, unlike random values from a range, and
        // include tiny subnormal numbers, infinities and NaNs. Whatever text the writer gives for
        // them, both readings must agree on it.
        const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        const double d = std::bit_cast<double>((uint64_t{rng()} << 32) | rng());
        std::string text;
        core::fields::AppendFloat(text, f);
        tokens.push_back(text);
        text.clear();
        core::fields::AppendDouble(text, d);
        tokens.push_back(text);
        // Plain decimals of up to eight whole digits and three decimals. The second number is not
        // padded, so 42 and 7 give "42.7".
        tokens.push_back(std::to_string(static_cast<int64_t>(rng() % 100000000)) + "." +
                         std::to_string(rng() % 1000));
    }
    for (const std::string& token : tokens) {
        // The same token goes to both fields, for example {"f":0.1,"d":0.1}. A float made by
        // narrowing an already rounded double could be off in its last bit, and this comparison
        // would show it.
        const std::string text = R"({"f":)" + token + R"(,"d":)" + token + "}";
        Floats before;
        core::fields::TextInput in(text);
        const core::JsonResult old =
            core::fields::ReadTextInOrder(in, before, [](Floats& t) { t = Floats{}; });
        Floats now;
        const core::JsonResult read = core::FromJsonNew(std::string_view(text), now);
        ASSERT_EQ(read.ok, old.ok) << token;
        EXPECT_EQ(read.error, old.error) << token;
        // Bits are compared instead of values because -0 equals 0 and a NaN does not equal itself.
        // The check also runs for refused tokens, so both ways must leave the same contents behind
        // after a refusal.
        EXPECT_EQ(std::bit_cast<uint32_t>(now.f), std::bit_cast<uint32_t>(before.f)) << token;
        EXPECT_EQ(std::bit_cast<uint64_t>(now.d), std::bit_cast<uint64_t>(before.d)) << token;
    }
}

}  // namespace
