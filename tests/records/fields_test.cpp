// The field visitor's own rules, on small records made for the purpose.
#include "core/json/fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Written and read as its underlying number, so None appears as -100 in the text. The reader does
// not check for a listed enumerator: the table below has 1e1, that is 10, accepted for a colour
// field.
enum class Colour : int32_t { Red = 0, Blue = 7, None = -100 };

// Both defaults differ from what zeroing would give, so a test can tell a member the text left
// alone (1, "x") from one that was reset.
struct Inner {
    int32_t a = 1;
    std::string b = "x";
    template <class V>
    void Fields(V& v) {
        v("a", a);
        v("b", b);
    }
};

// A derived record does not get these fields by itself; its own Fields has to call this one.
struct Base {
    std::string id;
    int64_t big = 1;
    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("big", big);
    }
};

// One member for each kind of field the visitor handles, with defaults that are mostly neither
// zero nor empty, so a lost default shows up. Changing a default or adding a field changes the
// exact text that WritesKeysInDeclarationOrderRootFirst expects.
struct Sample : Base {
    bool flag = true;
    int32_t i = 3;
    float f = 0.5f;
    double d = 2.5;
    Colour colour = Colour::None;
    // This member and the next differ only in the case of one letter, and their defaults differ
    // too, so a value read into the wrong one is noticed.
    double vipscore = 0;
    double Vipscore = 20000000;
    Inner inner;
    std::vector<int32_t> list{4, 5};
    // The parentheses matter: (4, 9) makes four nines, while braces would make the two elements 4
    // and 9.
    std::vector<int32_t> fixed = std::vector<int32_t>(4, 9);
    std::vector<Inner> inners;
    std::vector<std::vector<std::string>> nested;
    // std::vector<bool> packs its elements and hands out proxies instead of bool references, so
    // reading into its elements needs its own coverage.
    std::vector<bool> switches = std::vector<bool>(3, false);
    template <class V>
    void Fields(V& v) {
        // Calling the base first is what puts "id" and "big" ahead of this record's own keys in
        // the written text.
        Base::Fields(v);
        v("flag", flag);
        v("i", i);
        v("f", f);
        v("d", d);
        v("colour", colour);
        v("vipscore", vipscore);
        v("Vipscore", Vipscore);
        v("inner", inner);
        v("list", list);
        // PadTo is a lower bound, not a cap: a shorter list in the text is filled up to 4
        // elements, and a longer one keeps all of its elements.
        v("fixed", fixed, core::fields::PadTo{4});
        v("inners", inners);
        v("nested", nested);
        v("switches", switches, core::fields::PadTo{3});
    }
};

TEST(FieldVisitor, WritesKeysInDeclarationOrderRootFirst) {
    Sample s;
    // The whole text is compared, so key order, spacing and number forms are all pinned. 20000000
    // comes out as 2e+07 because the exponent form takes 5 characters against 8 for the plain
    // digits.
    EXPECT_EQ(core::ToJson(s),
              R"({"id":"","big":1,"flag":true,"i":3,"f":0.5,"d":2.5,"colour":-100,)"
              R"("vipscore":0,"Vipscore":2e+07,"inner":{"a":1,"b":"x"},"list":[4,5],)"
              R"("fixed":[9,9,9,9],"inners":[],"nested":[],"switches":[false,false,false]})");
}

TEST(FieldVisitor, RoundTripsEveryKind) {
    Sample s;
    // Covers a multi-byte character, the two characters JSON must escape (quote and backslash), a
    // newline and a control character that has no short escape.
    s.id = "引\"号\\\n\x01";
    s.big = std::numeric_limits<int64_t>::min();
    s.flag = false;
    s.i = std::numeric_limits<int32_t>::max();
    s.f = 0.1f;
    s.d = 0.1;
    s.colour = Colour::Blue;
    s.vipscore = 1e300;
    s.Vipscore = -3;
    s.inner = {42, "内"};
    s.list = {};
    // Five elements against PadTo{4}, and below four switches against PadTo{3}, show that reading
    // does not cut a list down to its padded length.
    s.fixed = {1, 2, 3, 4, 5};
    s.inners = {{7, "a"}, {8, "b"}};
    s.nested = {{"p", "q"}, {}, {"r"}};
    s.switches = {true, false, true, true};
    // Starts from the defaults, all of which differ from the values set above, so each equality
    // below holds only if the value really travelled through the text.
    Sample back;
    core::JsonResult r = core::FromJson(core::ToJson(s), back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(back.id, s.id);
    EXPECT_EQ(back.big, s.big);
    EXPECT_EQ(back.flag, false);
    EXPECT_EQ(back.i, s.i);
    EXPECT_EQ(back.f, 0.1f);
    EXPECT_EQ(back.d, 0.1);
    EXPECT_EQ(back.colour, Colour::Blue);
    EXPECT_EQ(back.vipscore, 1e300);
    EXPECT_EQ(back.Vipscore, -3);
    EXPECT_EQ(back.inner.a, 42);
    EXPECT_EQ(back.inner.b, "内");
    EXPECT_TRUE(back.list.empty());  // an empty list in the text replaces the default
    EXPECT_EQ(back.fixed, (std::vector<int32_t>{1, 2, 3, 4, 5}));  // longer kept whole
    ASSERT_EQ(back.inners.size(), 2u);
    EXPECT_EQ(back.inners[1].b, "b");
    EXPECT_EQ(back.nested, s.nested);
    EXPECT_EQ(back.switches, s.switches);
    Sample padded;
    // Only slot 0 is given; slots 1 and 2 are filled from the default's false values.
    ASSERT_TRUE(core::FromJson(R"({"switches":[true]})", padded).ok);
    EXPECT_EQ(padded.switches, (std::vector<bool>{true, false, false}));
}

TEST(FieldVisitor, MissingKeysKeepDefaultsAndNestedDefaultsSurvive) {
    Sample s;
    ASSERT_TRUE(core::FromJson(R"({"inner":{"b":"y"},"unknown":{"deep":[1,2]}})", s).ok);
    EXPECT_EQ(s.inner.a, 1);  // read in place: the constructed default stays
    EXPECT_EQ(s.inner.b, "y");
    EXPECT_EQ(s.i, 3);
    EXPECT_EQ(s.colour, Colour::None);
    EXPECT_EQ(s.Vipscore, 20000000);
    EXPECT_EQ(s.list, (std::vector<int32_t>{4, 5}));
}

TEST(FieldVisitor, ListElementsStartFromTheirDefaults) {
    Sample s;
    // Each element starts as a newly constructed Inner before its keys are read, so the absent "a"
    // is 1 and not 0.
    ASSERT_TRUE(core::FromJson(R"({"inners":[{"b":"z"}]})", s).ok);
    ASSERT_EQ(s.inners.size(), 1u);
    EXPECT_EQ(s.inners[0].a, 1);
    EXPECT_EQ(s.inners[0].b, "z");
}

// Text, record and list fields accept null, whereas numbers and flags refuse it, as the table in
// NumberSpellingsAndRanges shows. A null inside a list still takes up a slot: [null,{"a":5}] gives
// two elements, the first a default Inner.
TEST(FieldVisitor, NullSlotsKeepDefaults) {
    Sample s;
    ASSERT_TRUE(
        core::FromJson(R"({"id":null,"inner":null,"list":null,"inners":[null,{"a":5}]})", s).ok);
    EXPECT_EQ(s.id, "");
    EXPECT_EQ(s.inner.a, 1);
    EXPECT_EQ(s.list, (std::vector<int32_t>{4, 5}));
    ASSERT_EQ(s.inners.size(), 2u);
    EXPECT_EQ(s.inners[0].b, "x");
    EXPECT_EQ(s.inners[1].a, 5);
}

TEST(FieldVisitor, CaseTwinKeysStayApart) {
    Sample s;
    // Keys match byte for byte, so "VIPSCORE" names neither member and is skipped like any unknown
    // key; its 7 must not end up in either one.
    ASSERT_TRUE(core::FromJson(R"({"vipscore":5,"Vipscore":6,"VIPSCORE":7})", s).ok);
    EXPECT_EQ(s.vipscore, 5);
    EXPECT_EQ(s.Vipscore, 6);
    Sample only;
    ASSERT_TRUE(core::FromJson(R"({"VipScore":9})", only).ok);
    EXPECT_EQ(only.vipscore, 0);
    EXPECT_EQ(only.Vipscore, 20000000);
}

TEST(FieldVisitor, FixedListIsPaddedFromItsDefault) {
    Sample s;
    // Padding comes from what the target holds at the same position, not from the constructor's
    // nines: [1] replaces slot 0, and 8, 7, 6 stay in slots 1 to 3.
    s.fixed = {9, 8, 7, 6};
    ASSERT_TRUE(core::FromJson(R"({"fixed":[1]})", s).ok);
    EXPECT_EQ(s.fixed, (std::vector<int32_t>{1, 8, 7, 6}));
    Sample shorter;
    // When the target itself is shorter than the padded length, the slots it cannot supply become
    // zero: 9 is kept and three zeros follow.
    shorter.fixed = {9};
    ASSERT_TRUE(core::FromJson(R"({"fixed":[]})", shorter).ok);
    EXPECT_EQ(shorter.fixed, (std::vector<int32_t>{9, 0, 0, 0}));
}

TEST(FieldVisitor, Int64IsExactBeyondTwoToThe53) {
    Sample s;
    // 2^53 + 1 is the first positive whole number a double cannot hold; a detour through double
    // would give 9007199254740992.
    s.big = (int64_t{1} << 53) + 1;
    Sample back;
    ASSERT_TRUE(core::FromJson(core::ToJson(s), back).ok);
    EXPECT_EQ(back.big, 9007199254740993);
    ASSERT_TRUE(core::FromJson(R"({"big":9223372036854775807})", back).ok);
    EXPECT_EQ(back.big, std::numeric_limits<int64_t>::max());
}

TEST(FieldVisitor, FloatIsWrittenShortestAndReadsBackExactly) {
    Sample s;
    s.f = 0.1f;
    // The float is written from its own shortest digits; widened to double first, it would come
    // out as 0.10000000149011612.
    EXPECT_NE(core::ToJson(s).find(R"("f":0.1,)"), std::string::npos);
    // Includes the largest finite float (3.4028235e38) and the smallest subnormal (1e-45). The
    // literal 16777217.0f is already rounded to 16777216 before it is written.
    for (float f : {0.1f, 1.0f / 3.0f, 16777217.0f, 3.4028235e38f, 1e-45f, -2.5e-38f, 1e38f}) {
        s.f = f;
        Sample back;
        ASSERT_TRUE(core::FromJson(core::ToJson(s), back).ok);
        // Compares bits, which is stricter than ==, since == treats 0 and -0 as equal.
        EXPECT_EQ(std::memcmp(&back.f, &f, sizeof f), 0) << f;
    }
}

// One row is fed to both readers. The error text starts with the path to the field, with list
// positions counted from zero, as in "inners[1].a".
struct NumberCase {
    const char* text;
    bool ok;
    const char* error;  // expected error text when !ok
};

// An integer field judges the value and not the spelling: 5, 5.0 and 5e0 all pass, 5.5 is not
// whole, and 1e38 is whole but out of range.
TEST(FieldVisitor, NumberSpellingsAndRanges) {
    const NumberCase cases[] = {
        {R"({"i":5})", true, ""},
        {R"({"i":5.0})", true, ""},
        {R"({"i":5e0})", true, ""},
        {R"({"i":-2147483648})", true, ""},
        {R"({"i":2147483648})", false, "i: number out of range of a 32-bit integer"},
        {R"({"i":1e38})", false, "i: number out of range of a 32-bit integer"},
        {R"({"i":5.5})", false, "i: expected a whole number"},
        {R"({"i":"5"})", false, "i: expected a number"},
        {R"({"big":9223372036854775808})", false, "big: number out of range of a 64-bit integer"},
        {R"({"big":1e18})", true, ""},
        {R"({"f":5})", true, ""},
        {R"({"f":1e38})", true, ""},
        {R"({"f":1e39})", false, "f: number out of range of float"},
        {R"({"d":1e38})", true, ""},
        {R"({"d":18446744073709551615})", true, ""},
        {R"({"colour":1e1})", true, ""},
        {R"({"colour":true})", false, "colour: expected a number"},
        {R"({"flag":1})", false, "flag: expected true or false"},
        {R"({"id":5})", false, "id: expected a text"},
        {R"({"id":null})", true, ""},
        {R"({"inner":null,"list":null,"inners":[null]})", true, ""},
        {R"({"i":null})", false, "i: expected a number"},
        {R"({"flag":null})", false, "flag: expected true or false"},
        {R"({"inner":[]})", false, "inner: expected an object"},
        {R"({"inner":{"a":"1"}})", false, "inner.a: expected a number"},
        {R"({"list":{}})", false, "list: expected a list"},
        {R"({"inners":[{},{"a":0.25}]})", false, "inners[1].a: expected a whole number"},
        {R"({"nested":[["a"],[1]]})", false, "nested[1][0]: expected a text"},
        {R"({"fixed":[1,true]})", false, "fixed[1]: expected a number"},
        {R"([1])", false, "expected an object"},
    };
    // The text reader and the reader of a parsed value follow the same rules.
    for (const auto& c : cases) {
        Sample s;
        core::JsonResult r = core::FromJson(c.text, s);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(r.error, c.error) << c.text;
        }
        Sample d;
        // Parsing first turns 5 into an integer and 5.0 into a double, so this reader meets
        // different stored types and must still reach the same result and the same error text.
        core::JsonResult rd = core::FromJson(nlohmann::json::parse(c.text), d);
        EXPECT_EQ(rd.ok, c.ok) << "parsed value " << c.text;
        EXPECT_EQ(rd.error, r.error) << "parsed value " << c.text;
        // Compared for refused rows as well: both records must then still hold the defaults.
        EXPECT_EQ(core::ToJson(d), core::ToJson(s)) << c.text;
    }
    Sample s;
    ASSERT_TRUE(core::FromJson(R"({"i":5.0,"f":1e38,"big":1e18,"colour":7.0})", s).ok);
    EXPECT_EQ(s.i, 5);
    EXPECT_EQ(s.f, 1e38f);
    // 1e18 is below 2^63 and is exactly representable as a double, so the exponent spelling loses
    // nothing here.
    EXPECT_EQ(s.big, 1000000000000000000);
    EXPECT_EQ(s.colour, Colour::Blue);
}

TEST(FieldVisitor, FloatTextIsConvertedOnceNotThroughDouble) {
    // This float's shortest text, read as a double and then narrowed, lands on the
    // neighbouring float; the text reader converts the text to float directly.
    const float f = 7.038531e-26f;
    Sample s;
    s.f = f;
    std::string text = core::ToJson(s);
    // Confirms the premise first: unless the writer produced exactly these digits, the read below
    // would not exercise the rounding case.
    ASSERT_NE(text.find(R"("f":7.038531e-26)"), std::string::npos) << text;
    Sample back;
    ASSERT_TRUE(core::FromJson(text, back).ok);
    EXPECT_EQ(std::memcmp(&back.f, &f, sizeof f), 0);
    EXPECT_NE(static_cast<float>(7.038531e-26), f);  // the double road would miss it
}

TEST(FieldVisitor, TextDetails) {
    Sample s;
    // Raw literals leave the escapes for the reader to decode. The pair d83d, de00 joins into
    // U+1F600, which is four UTF-8 bytes. The "}" inside a text under the unknown key must not be
    // taken for the end of an object.
    ASSERT_TRUE(core::FromJson(R"( { "\u0069" : 5 , "id" : "\ud83d\ude00\u00e9\/\b" ,)"
                               R"( "unknown" : [ { "x" : [ 1 , { } ] } , "}" ] } )",
                               s)
                    .ok);
    EXPECT_EQ(s.i, 5);  // an escaped key names the same field
    EXPECT_EQ(s.id, "\xF0\x9F\x98\x80\xC3\xA9/\b");
    ASSERT_TRUE(core::FromJson(R"({"i":1,"i":2})", s).ok);
    EXPECT_EQ(s.i, 2);  // of repeated keys the last counts, as in a parsed value
}

// Positions are zero-based byte offsets. A bad number is reported where it starts, so 01 in
// {"i":01} is at byte 5. An unterminated text is reported at its opening quote, a bad escape at
// its backslash, and a control character at its own byte.
TEST(FieldVisitor, NotJsonIsRefusedWithThePosition) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "not JSON: at byte 0: unexpected end of text"},
        {"{", "not JSON: at byte 1: expected a key"},
        {R"({"i":01})", "not JSON: at byte 5: invalid number"},
        {R"({"i":1.})", "not JSON: at byte 5: invalid number"},
        {R"({"i":.5})", "not JSON: at byte 5: unexpected character"},
        {R"({"i":-})", "not JSON: at byte 5: invalid number"},
        {R"({"i":1e})", "not JSON: at byte 5: invalid number"},
        {R"({"i":1} x)", "not JSON: at byte 8: text after the end of the value"},
        {R"({"i":1,})", "not JSON: at byte 7: expected a key"},
        {R"({"i" 1})", "not JSON: at byte 5: expected :"},
        {R"({"i":[1 2]})", "not JSON: at byte 8: expected , or ]"},
        {R"({"id":"\x"})", "not JSON: at byte 7: invalid escape"},
        {R"({"id":"\ud800"})", "not JSON: at byte 7: lone surrogate"},
        {"{\"id\":\"a\nb\"}", "not JSON: at byte 8: control character in text"},
        {"{\"id\":\"\xFF\"}", "not JSON: at byte 7: invalid UTF-8"},
        {R"({"id":"abc)", "not JSON: at byte 6: unterminated text"},
        {R"({"flag":tru})", "not JSON: at byte 8: unexpected character"},
    };
    for (const auto& [text, error] : cases) {
        Sample s;
        core::JsonResult r = core::FromJson(text, s);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.error, error) << text;
    }
    // Deep nesting under an unknown key is refused, not followed down the stack.
    std::string deep = R"({"unknown":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    Sample s;
    core::JsonResult r = core::FromJson(deep, s);
    EXPECT_FALSE(r.ok);
    // The first [ is at byte 11, so byte 522 is the 512th bracket. With the outer object counted,
    // it would open level 513; 512 levels are accepted.
    EXPECT_EQ(r.error, "not JSON: at byte 522: nested too deeply");
}

// The value parser refuses a number beyond double's range as not JSON (it used to escape
// as an exception, which the server answered as an internal error).
TEST(FieldVisitor, ValueParserRefusesNumbersBeyondDouble) {
    // The number is tried inside an object, inside a list and as the whole text, with leading
    // zeros in the exponent, a minus sign and a capital E.
    for (const char* text : {R"({"maxlv":1e001000})", R"([-1e400])", "1E99999"}) {
        nlohmann::json value;
        std::string error;
        EXPECT_FALSE(core::fields::ParseJson(text, value, error)) << text;
        // rfind with start 0 can only match at the beginning, so this is a prefix test; the rest
        // of the message is left open.
        EXPECT_EQ(error.rfind("not JSON: ", 0), 0u) << error;
    }
    // The text reader refuses the same number for a float field with the field's name.
    Sample s;
    core::JsonResult r = core::FromJson(std::string_view(R"({"f":1e001000})"), s);
    EXPECT_FALSE(r.ok);
}

// JSON has no spelling for NaN or infinity, so the writer substitutes finite numbers that the
// reader accepts again.
TEST(FieldVisitor, NanAndInfinityAreWrittenFinite) {
    Sample s;
    s.f = std::numeric_limits<float>::quiet_NaN();
    s.d = -std::numeric_limits<double>::infinity();
    s.vipscore = std::numeric_limits<double>::infinity();
    std::string text = core::ToJson(s);
    Sample back;
    core::JsonResult r = core::FromJson(text, back);
    ASSERT_TRUE(r.ok) << r.error << " in " << text;
    EXPECT_EQ(back.f, 0.0f);  // NaN is saved as 0
    EXPECT_EQ(back.d, std::numeric_limits<double>::lowest());
    EXPECT_EQ(back.vipscore, std::numeric_limits<double>::max());
    // A float infinity has to stop at float's own maximum; double's maximum in its place would be
    // refused on reading as out of range of float.
    s.f = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(core::FromJson(core::ToJson(s), back).ok);
    EXPECT_EQ(back.f, std::numeric_limits<float>::max());
}

TEST(FieldVisitor, RefusalLeavesTargetUntouched) {
    Sample s;
    s.i = 77;
    s.inner.a = 66;
    // The first fields are valid and would be written if reading were not all or nothing.
    core::JsonResult r = core::FromJson(R"({"i":1,"inner":{"a":2},"list":[1,"x"]})", s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "list[1]: expected a number");
    EXPECT_EQ(s.i, 77);
    EXPECT_EQ(s.inner.a, 66);
    // Here the text itself is broken after a valid member, and the target must be just as
    // untouched as after a bad value.
    core::JsonResult bad = core::FromJson(R"({"i":1,)", s);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error.rfind("not JSON: ", 0), 0u) << bad.error;
    EXPECT_EQ(s.i, 77);
    EXPECT_FALSE(core::FromJson("", s).ok);
}

TEST(FieldVisitor, InvalidUtf8IsWrittenReadable) {
    Sample s;
    // "b" is a separate literal because b is a hex digit and would otherwise be drawn into the
    // \x80 escape. Each of the three bad bytes is replaced by its own U+FFFD (EF BF BD), so three
    // marks come back between a and b.
    s.id = std::string("a\xFF\xC0\x80") + "b";
    Sample back;
    core::JsonResult r = core::FromJson(core::ToJson(s), back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(back.id,
              "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
}

TEST(FieldVisitor, ReadsFromParsedValueAndClonesDeeply) {
    // nlohmann turns a braced list of key and value pairs into an object, so this is
    // {"i":12,"inner":{"a":4}}. The missing "b" shows that this reader also fills nested records
    // in place.
    nlohmann::json j = {{"i", 12}, {"inner", {{"a", 4}}}};
    Sample s;
    ASSERT_TRUE(core::FromJson(j, s).ok);
    EXPECT_EQ(s.i, 12);
    EXPECT_EQ(s.inner.a, 4);
    EXPECT_EQ(s.inner.b, "x");
    s.inners = {{1, "k"}};
    Sample c = core::DepthClone(s);
    EXPECT_EQ(core::ToJson(c), core::ToJson(s));
    // Changing an element of the clone must not reach the source, which proves the list's storage
    // is not shared.
    c.inners[0].b = "changed";
    EXPECT_EQ(s.inners[0].b, "k");
}

}  // namespace
