// The record probe is what the round-trip tests trust; check it on a record made for it.
#include <gtest/gtest.h>

#include "tests/shared_records/record_probe.hpp"

namespace {

// Covers one field kind per branch under test: bool, integer, float, text, a vector<bool> with its
// proxy elements, and a list saved with PadTo, which enters the visitors through their
// three-argument call operator.
struct Leafy {
    bool flag = true;
    int32_t n = 0;
    float f = 0.25f;  // equal to the first value the scrambler would pick for a float
    std::string s;
    std::vector<bool> bits{true, false};
    std::vector<int32_t> fixed = std::vector<int32_t>(3, 0);
    template <class V>
    void Fields(V& v) {
        v("flag", flag);
        v("n", n);
        v("f", f);
        v("s", s);
        v("bits", bits);
        v("fixed", fixed, fields::PadTo{3});
    }
};

struct Outer {
    Leafy inner;
    std::vector<Leafy> rows;
    template <class V>
    void Fields(V& v) {
        v("inner", inner);
        v("rows", rows);
    }
};

TEST(RecordProbe, FlattensWithPaths) {
    Outer o;
    o.rows.resize(1);
    std::vector<probe::Leaf> leaves = probe::Flatten(o);
    // Leaves come out in the order Fields visits them, so inner.flag, inner.n and inner.f take
    // indexes 0 to 2; the assertion stops the test before those indexes could run past the end.
    ASSERT_GE(leaves.size(), 3u);
    EXPECT_EQ(leaves[0].path, "inner.flag");
    EXPECT_EQ(leaves[0].value, "true");
    EXPECT_EQ(leaves[2].path, "inner.f");
    EXPECT_EQ(leaves[2].value, "0.25");
    bool found = false;
    for (const auto& leaf : leaves) {
        if (leaf.path == "rows[0].bits[1]") {
            found = true;
            EXPECT_EQ(leaf.value, "false");
        }
    }
    EXPECT_TRUE(found);
}

TEST(RecordProbe, ScramblerMovesEveryValueAndGrowsLists) {
    Leafy l;
    probe::Scramble(l);
    EXPECT_FALSE(l.flag);
    EXPECT_NE(l.n, 0);
    EXPECT_NE(l.f, 0.25f);
    EXPECT_FALSE(l.s.empty());
    // The first two are the old values flipped; the two added ones follow i % 2 == 0, so index 2
    // is true and index 3 false.
    EXPECT_EQ(l.bits, (std::vector<bool>{false, true, true, false}));
    // Three zeros become five elements holding 4 to 8, since n, f and s used counter values 1 to
    // 3.
    ASSERT_EQ(l.fixed.size(), 5u);
    for (int32_t x : l.fixed) EXPECT_NE(x, 0);
}

TEST(RecordProbe, FirstDifferenceNamesTheKey) {
    Outer a;
    Outer b;
    EXPECT_EQ(probe::FirstDifference(probe::Flatten(a), probe::Flatten(b)), "");
    b.inner.s = "x";
    EXPECT_EQ(probe::FirstDifference(probe::Flatten(a), probe::Flatten(b)),
              "inner.s: \"\" != \"x\"");
    Outer c;
    c.rows.resize(1);
    // A list's size leaf comes before its elements, so a longer list is reported as a changed size
    // and not as extra fields.
    EXPECT_EQ(probe::FirstDifference(probe::Flatten(a), probe::Flatten(c)),
              "rows.size: 0 != 1");
}

}  // namespace
