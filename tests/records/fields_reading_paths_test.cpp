// The text reader has two paths: an in-order one that reads a text whose keys come in
// declaration order in one pass, and the indexing one it hands over to on anything else.
// These tests hold both to the same record, and the writer's and reader's number short
// cuts to the library conversions they stand in for.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/json/fields.hpp"

namespace {

struct Part {
    int32_t a = 1;
    std::string b = "x";
    template <class V>
    void Fields(V& v) {
        v("a", a);
        v("b", b);
    }
};

struct Root {
    std::string id = "r";
    bool flag = false;
    int32_t i = 3;
    int64_t big = 1;
    float f = 0.5f;
    double d = 2.5;
    Part part;
    std::vector<Part> parts;
    std::vector<int32_t> fixed = std::vector<int32_t>(3, 9);
    std::vector<std::string> names;
    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("flag", flag);
        v("i", i);
        v("big", big);
        v("f", f);
        v("d", d);
        v("part", part);
        v("parts", parts);
        v("fixed", fixed, core::fields::PadTo{3});
        v("names", names);
    }
};

Root Filled() {
    Root r;
    r.id = "玩家#1 \"引号\"";
    r.flag = true;
    r.i = -77;
    r.big = 9007199254740993;
    r.f = 7.038531e-26f;
    r.d = 1e300;
    r.part = {5, "五"};
    r.parts = {{1, "a"}, {2, "b"}};
    r.fixed = {1, 2, 3, 4};
    r.names = {"甲", "", "丙\n"};
    return r;
}

// The same text with its keys in another order (nlohmann's objects keep keys sorted),
// numbers written by the field writer itself so nothing goes through double.
std::string Reordered(const std::string& text) { return nlohmann::json::parse(text).dump(); }

// A key the reader meets out of declaration order, repeated, unknown or escaped must
// give what the indexing reader gives; each row's text is read from a default Root.
struct OrderCase {
    const char* name;
    const char* text;
    const char* expected;  // ToJson of the result
};

TEST(FieldReadingPaths, KeysInAnyOrderGiveTheSameRecord) {
    const std::string inOrder = core::ToJson(Filled());
    const std::string sorted = Reordered(inOrder);
    ASSERT_NE(sorted, inOrder);  // the sorted text really is out of order
    Root a, b;
    ASSERT_TRUE(core::FromJson(std::string_view(inOrder), a).ok);
    ASSERT_TRUE(core::FromJson(std::string_view(sorted), b).ok);
    EXPECT_EQ(core::ToJson(a), inOrder);
    EXPECT_EQ(core::ToJson(b), inOrder);
}

TEST(FieldReadingPaths, EveryOrderRuleHolds) {
    const OrderCase rows[] = {
        {"missing keys skipped in order", R"({"id":"q","d":4})",
         R"({"id":"q","flag":false,"i":3,"big":1,"f":0.5,"d":4,"part":{"a":1,"b":"x"},"parts":[],"fixed":[9,9,9],"names":[]})"},
        {"unknown keys between known ones", R"({"zz":[1,{"i":9}],"i":8,"Id":"no","d":4})",
         R"({"id":"r","flag":false,"i":8,"big":1,"f":0.5,"d":4,"part":{"a":1,"b":"x"},"parts":[],"fixed":[9,9,9],"names":[]})"},
        {"a key after its successor", R"({"d":4,"i":8})",
         R"({"id":"r","flag":false,"i":8,"big":1,"f":0.5,"d":4,"part":{"a":1,"b":"x"},"parts":[],"fixed":[9,9,9],"names":[]})"},
        {"repeated key: the last counts", R"({"i":1,"d":4,"i":2})",
         R"({"id":"r","flag":false,"i":2,"big":1,"f":0.5,"d":4,"part":{"a":1,"b":"x"},"parts":[],"fixed":[9,9,9],"names":[]})"},
        {"repeated record: only the last is read in place",
         R"({"part":{"a":7,"b":"y"},"part":{"a":8}})",
         R"({"id":"r","flag":false,"i":3,"big":1,"f":0.5,"d":2.5,"part":{"a":8,"b":"x"},"parts":[],"fixed":[9,9,9],"names":[]})"},
        {"a bad value under a repeated key that is not the last", R"({"i":"bad","i":6})",
         R"({"id":"r","flag":false,"i":6,"big":1,"f":0.5,"d":2.5,"part":{"a":1,"b":"x"},"parts":[],"fixed":[9,9,9],"names":[]})"},
        {"escaped key", R"({"\u0069":5,"d":4})",
         R"({"id":"r","flag":false,"i":5,"big":1,"f":0.5,"d":4,"part":{"a":1,"b":"x"},"parts":[],"fixed":[9,9,9],"names":[]})"},
        {"out of order inside a list element", R"({"parts":[{"b":"p","a":2},{"a":3}]})",
         R"({"id":"r","flag":false,"i":3,"big":1,"f":0.5,"d":2.5,"part":{"a":1,"b":"x"},"parts":[{"a":2,"b":"p"},{"a":3,"b":"x"}],"fixed":[9,9,9],"names":[]})"},
        {"nulls and spaces", " { \"id\" : null , \"part\" : null , \"fixed\" : [ 1 ] } ",
         R"({"id":"","flag":false,"i":3,"big":1,"f":0.5,"d":2.5,"part":{"a":1,"b":"x"},"parts":[],"fixed":[1,9,9],"names":[]})"},
    };
    for (const OrderCase& row : rows) {
        Root r;
        core::JsonResult read = core::FromJson(std::string_view(row.text), r);
        ASSERT_TRUE(read.ok) << row.name << ": " << read.error;
        EXPECT_EQ(core::ToJson(r), row.expected) << row.name;
        Root fresh;
        ASSERT_TRUE(core::FromJsonNew(std::string_view(row.text), fresh).ok) << row.name;
        EXPECT_EQ(core::ToJson(fresh), row.expected) << row.name;
    }
}

TEST(FieldReadingPaths, RefusalsNameTheFieldAndLeaveTheTargetUntouched) {
    const std::pair<const char*, const char*> rows[] = {
        // the in-order reader had read id and i before it met the bad value
        {R"({"id":"z","i":4,"part":{"a":1.5}})", "part.a: expected a whole number"},
        {R"({"i":1,"i":"two"})", "i: expected a number"},
        {R"({"parts":[{"a":1},{"a":true}]})", "parts[1].a: expected a number"},
        {R"({"f":1e39})", "f: number out of range of float"},
    };
    for (auto [text, error] : rows) {
        Root r = Filled();
        const std::string before = core::ToJson(r);
        core::JsonResult read = core::FromJson(std::string_view(text), r);
        EXPECT_FALSE(read.ok) << text;
        EXPECT_EQ(read.error, error) << text;
        EXPECT_EQ(core::ToJson(r), before) << text;
    }
}

// A field the record reaches through something outside itself is read like any other.
int32_t gOutside = 0;
struct ReachesOutside {
    int32_t a = 0;
    template <class V>
    void Fields(V& v) {
        v("a", a);
        v("outside", gOutside);
    }
};

// The same key declared twice reads the one member into both fields, as before.
struct TwiceDeclared {
    int32_t first = 0;
    int32_t second = 0;
    template <class V>
    void Fields(V& v) {
        v("n", first);
        v("n", second);
    }
};

TEST(FieldReadingPaths, UnusualRecordsAreStillRead) {
    ReachesOutside r;
    ASSERT_TRUE(core::FromJson(std::string_view(R"({"a":3,"outside":4})"), r).ok);
    EXPECT_EQ(r.a, 3);
    EXPECT_EQ(gOutside, 4);
    EXPECT_TRUE(core::fields::FieldTableOf<ReachesOutside>().usable);

    TwiceDeclared t;
    ASSERT_TRUE(core::FromJson(std::string_view(R"({"n":6})"), t).ok);
    EXPECT_EQ(t.first, 6);
    EXPECT_EQ(t.second, 6);
    EXPECT_FALSE(core::fields::FieldTableOf<TwiceDeclared>().usable);
    EXPECT_TRUE(core::fields::FieldTableOf<Root>().usable);
}

TEST(FieldReadingPaths, WriterEscapesHashOnlyWhenAskedAndJoinsRecords) {
    Root r;
    r.id = "#a#";
    std::string out = "head|";
    {
        core::fields::JsonWriter w(out, /*escapeHash=*/true);
        w.WriteRecord(r.part);
        w.Raw("#");
        w.WriteRecord(r);
        w.Raw("#");
    }
    EXPECT_EQ(out.substr(0, 5), "head|");
    EXPECT_EQ(out.substr(5, 18), R"({"a":1,"b":"x"}#{")");
    EXPECT_NE(out.find(R"("id":"\u0023a\u0023")"), std::string::npos);
    EXPECT_EQ(out.back(), '#');
    EXPECT_EQ(core::ToJson(r).find("\\u0023"), std::string::npos);
    Root back;
    const std::size_t start = out.find("#{") + 1;
    ASSERT_TRUE(
        core::FromJson(std::string_view(out).substr(start, out.size() - start - 1), back).ok);
    EXPECT_EQ(back.id, "#a#");
}

// The reference: Validate, then the indexing reader alone, all or nothing.
template <class T>
core::JsonResult IndexingRead(std::string_view text, T& record) {
    core::fields::TextInput in(text);
    std::string error;
    if (!in.Validate(error)) return {false, error};
    const std::size_t pos = in.SkipSpace(0);
    if (in.At(pos) != '{') return {false, "expected an object"};
    T copy(record);
    std::vector<core::fields::Member> members;
    in.IndexObject(pos, members);
    core::fields::TextReader reader(in, members, nullptr, error);
    copy.Fields(reader);
    if (!error.empty()) return {false, error};
    record = std::move(copy);
    return {};
}

// Texts made from a saved record by reordering, repeating, dropping and adding members,
// values of other kinds, spaces and single damaged bytes: FromJson must give exactly what
// the indexing reader gives, result or error, every time.
TEST(FieldReadingPaths, AgreesWithTheIndexingReaderOnAlteredTexts) {
    const nlohmann::ordered_json saved = nlohmann::ordered_json::parse(core::ToJson(Filled()));
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto& [key, value] : saved.items()) members.emplace_back(key, value.dump());
    const std::vector<std::string> otherValues = {"\"x\"",
                                                  "1.5",
                                                  "null",
                                                  "[]",
                                                  "{}",
                                                  "true",
                                                  "1e400",
                                                  "-0",
                                                  "123456789012",
                                                  "[1,\"a\"]",
                                                  "{\"a\":\"\\u0041\",\"b\":[]}",
                                                  "\"\\ud83d\\ude00\"",
                                                  "3",
                                                  "-7",
                                                  "2.5e-3",
                                                  "[{\"a\":2}]"};
    std::mt19937 random(20240601);
    auto pick = [&random](std::size_t n) {
        return static_cast<std::size_t>(
            std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    int agreed = 0;
    for (int round = 0; round < 6000; ++round) {
        std::vector<std::pair<std::string, std::string>> list = members;
        const std::size_t edits = 1 + pick(3);
        for (std::size_t e = 0; e < edits; ++e) {
            switch (pick(6)) {
                case 0:  // two members trade places
                    std::swap(list[pick(list.size())], list[pick(list.size())]);
                    break;
                case 1:  // a member repeated further on
                    list.insert(list.begin() + static_cast<std::ptrdiff_t>(pick(list.size() + 1)),
                                list[pick(list.size())]);
                    break;
                case 2:  // a member dropped
                    if (list.size() > 1)
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(pick(list.size())));
                    break;
                case 3:  // a key the record lacks
                    list.insert(list.begin() + static_cast<std::ptrdiff_t>(pick(list.size() + 1)),
                                {pick(2) ? "zz" : "I", otherValues[pick(otherValues.size())]});
                    break;
                default:  // a value of another kind
                    list[pick(list.size())].second = otherValues[pick(otherValues.size())];
                    break;
            }
        }
        std::string text = pick(2) ? "{" : " { ";
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) text += pick(4) ? "," : " , ";
            text += nlohmann::json(list[i].first).dump() + (pick(4) ? ":" : " : ") + list[i].second;
        }
        text += "}";
        if (pick(4) == 0) {  // one damaged byte
            const std::size_t at = pick(text.size());
            const char bytes[] = {'"', '\\', ',', ':', '}', ']', '{', '0', 'x', '\x80', '\n', ' '};
            switch (pick(3)) {
                case 0:
                    text[at] = bytes[pick(sizeof bytes)];
                    break;
                case 1:
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes[pick(sizeof bytes)]);
                    break;
                default:
                    text.erase(at, 1);
                    break;
            }
        }
        Root mine = Filled(), reference = Filled();
        mine.part.a = reference.part.a = round;
        const core::JsonResult a = core::FromJson(std::string_view(text), mine);
        const core::JsonResult b = IndexingRead(std::string_view(text), reference);
        ASSERT_EQ(a.ok, b.ok) << text << "\n" << a.error << " / " << b.error;
        ASSERT_EQ(a.error, b.error) << text;
        ASSERT_EQ(core::ToJson(mine), core::ToJson(reference)) << text;
        Root fresh;
        const core::JsonResult c = core::FromJsonNew(std::string_view(text), fresh);
        ASSERT_EQ(c.error, b.error) << text;
        if (c.ok) {
            Root expected;
            ASSERT_TRUE(IndexingRead(std::string_view(text), expected).ok);
            ASSERT_EQ(core::ToJson(fresh), core::ToJson(expected)) << text;
        }
        agreed += a.ok ? 1 : 0;
    }
    // Both outcomes must have been exercised many times.
    EXPECT_GT(agreed, 600);
    EXPECT_LT(agreed, 5400);
}

// The writer prints small whole numbers itself; it must print what to_chars prints,
// which picks the shorter of the fixed and exponent forms.
template <class F>
std::string LibraryText(F value) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

template <class F>
std::string WriterText(F value) {
    std::string out;
    if constexpr (std::is_same_v<F, float>)
        core::fields::AppendFloat(out, value);
    else
        core::fields::AppendDouble(out, value);
    return out;
}

TEST(FieldReadingPaths, WholeNumbersAreWrittenAsToCharsWritesThem) {
    for (int32_t n = -100001; n <= 100001; ++n) {
        const auto f = static_cast<float>(n);
        ASSERT_EQ(WriterText(f), LibraryText(f)) << n;
        const auto d = static_cast<double>(n);
        ASSERT_EQ(WriterText(d), LibraryText(d)) << n;
    }
    for (float f : {-0.0f, 0.5f, -99999.5f, 99999.9921875f, 1e5f, 123456.0f, 1e6f, 16777216.0f}) {
        EXPECT_EQ(WriterText(f), LibraryText(f)) << f;
        EXPECT_EQ(WriterText(static_cast<double>(f)), LibraryText(static_cast<double>(f))) << f;
    }
    EXPECT_EQ(WriterText(-0.0f), "-0");
    EXPECT_EQ(WriterText(1e5f), "1e+05");
    EXPECT_EQ(WriterText(10000.0f), "10000");
}

// Up to 2^24 (float) and 2^53 (double) the writer spells whole numbers itself, choosing
// between the digits in full and the exponent form as to_chars does.
TEST(FieldReadingPaths, LargeWholeNumbersAreWrittenAsToCharsWritesThem) {
    for (int64_t n = 100000; n <= 16777216; n += 7) {
        for (const float f : {static_cast<float>(n), -static_cast<float>(n)})
            ASSERT_EQ(WriterText(f), LibraryText(f)) << n;
    }
    // Round numbers, where the exponent form wins or ties, at every power of ten.
    for (int64_t power = 100000; power <= 1000000000000000; power *= 10) {
        for (int64_t lead = 1; lead <= 999; ++lead) {
            for (const int64_t n : {lead * power, lead * power + 1, lead * power - 1}) {
                if (n >= int64_t{1} << 53) continue;
                ASSERT_EQ(WriterText(static_cast<double>(n)), LibraryText(static_cast<double>(n)))
                    << n;
                ASSERT_EQ(WriterText(-static_cast<double>(n)), LibraryText(-static_cast<double>(n)))
                    << n;
                if (n <= 16777216) {
                    ASSERT_EQ(WriterText(static_cast<float>(n)), LibraryText(static_cast<float>(n)))
                        << n;
                }
            }
        }
    }
    for (const double d : {9007199254740991.0, 9007199254740992.0, 4503599627370497.0,
                           1250000000000100.0, 1e15, 1.2e15, 12e15})
        EXPECT_EQ(WriterText(d), LibraryText(d)) << d;
    EXPECT_EQ(WriterText(1e6f), "1e+06");
    EXPECT_EQ(WriterText(1200000.0f), "1200000");
    EXPECT_EQ(WriterText(1234567.0f), "1234567");
    EXPECT_EQ(WriterText(1e15), "1e+15");
}

// The reader converts short digit strings itself; it must land on what from_chars gives.
template <class F>
F LibraryValue(const std::string& text) {
    F value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

template <class F>
::testing::AssertionResult SameAsLibrary(const std::string& text) {
    F mine{};
    const char* why = nullptr;
    bool ok;
    if constexpr (std::is_same_v<F, float>)
        ok = core::fields::FloatFromText(text, mine, why);
    else
        ok = core::fields::DoubleFromText(text, mine, why);
    if (!ok) return ::testing::AssertionFailure() << text << " refused";
    const F library = LibraryValue<F>(text);
    if (std::memcmp(&mine, &library, sizeof mine) != 0)
        return ::testing::AssertionFailure() << text << " gives " << mine << ", not " << library;
    return ::testing::AssertionSuccess();
}

TEST(FieldReadingPaths, WholeNumberTextsReadAsFromCharsReadsThem) {
    // Every whole number of up to six digits, both signs, then wider ones in steps.
    for (int64_t n = 0; n < 1000000; ++n) {
        const std::string text = std::to_string(n);
        ASSERT_TRUE(SameAsLibrary<float>(text));
        ASSERT_TRUE(SameAsLibrary<float>("-" + text));
        ASSERT_TRUE(SameAsLibrary<double>(text));
    }
    for (int64_t n = 1000000; n < 100000000; n += 997) {
        ASSERT_TRUE(SameAsLibrary<float>(std::to_string(n)));
        ASSERT_TRUE(SameAsLibrary<double>("-" + std::to_string(n)));
    }
    // The edges of exactness: 2^24 + 1 rounds as a float, 2^53 + 1 as a double.
    for (const char* text : {"9999999", "16777216", "16777217", "99999999", "-16777217"})
        EXPECT_TRUE(SameAsLibrary<float>(text)) << text;
    for (const char* text : {"999999999999999", "9007199254740992", "9007199254740993",
                             "-9007199254740993", "123456789012345678901234567890"})
        EXPECT_TRUE(SameAsLibrary<double>(text)) << text;
    EXPECT_TRUE(SameAsLibrary<float>("-0"));
    EXPECT_TRUE(SameAsLibrary<double>("-0"));
}

// The in-order reader takes whole numbers from its own digit scan; through a record they
// must still land on from_chars' value, and integer fields on the exact integer.
TEST(FieldReadingPaths, WholeNumbersReadThroughARecordAsFromChars) {
    auto same = [](const std::string& text) {
        Root r;
        const std::string json =
            "{\"i\":0,\"big\":" + text + ",\"f\":" + text + ",\"d\":" + text + "}";
        core::JsonResult read = core::FromJson(std::string_view(json), r);
        if (!read.ok) return ::testing::AssertionFailure() << json << ": " << read.error;
        const float f = LibraryValue<float>(text);
        const double d = LibraryValue<double>(text);
        const auto big = LibraryValue<int64_t>(text);
        if (std::memcmp(&r.f, &f, sizeof f) != 0 || std::memcmp(&r.d, &d, sizeof d) != 0 ||
            r.big != big)
            return ::testing::AssertionFailure()
                   << text << " reads as " << r.f << " " << r.d << " " << r.big;
        return ::testing::AssertionSuccess();
    };
    for (int64_t n = 0; n < 200000; ++n) {
        ASSERT_TRUE(same(std::to_string(n)));
        ASSERT_TRUE(same(std::to_string(-n)));
    }
    for (const char* text : {"-0", "9999999", "16777217", "999999999999999", "9007199254740993",
                             "999999999999999999", "-999999999999999999"})
        EXPECT_TRUE(same(text)) << text;
    // Past 18 digits the int64 field still refuses what it cannot hold.
    Root r;
    EXPECT_EQ(core::FromJson(std::string_view(R"({"big":9223372036854775808})"), r).error,
              "big: number out of range of a 64-bit integer");
    EXPECT_TRUE(core::FromJson(std::string_view(R"({"big":-9223372036854775808})"), r).ok);
    EXPECT_EQ(r.big, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(core::FromJson(std::string_view(R"({"i":2147483648})"), r).error,
              "i: number out of range of a 32-bit integer");
}

}  // namespace
