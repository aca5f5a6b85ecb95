/*
 * Pins down two sources of random numbers that share the Range() calls. SeededRandom is held to
 * exact outputs, to the limits of its integer and float ranges, and to the rule that turns raw
 * 32-bit outputs into integers. ScriptedRandom answers from a queue filled beforehand, logs the
 * draws, and passes any mismatch between script and draw to a failure handler, which aborts unless
 * it is replaced. Fixed seeds make the statistical checks give the same result on each run.
 */
#include "engine/services/random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

namespace engine {
namespace {

// Saves, replays and golden tests depend on these exact draws: a change of generator
// or of the range mapping must show up here, not as a mysteriously different fight.
TEST(SeededRandom, GoldenFirstOutputs) {
    SeededRandom r0(0);
    EXPECT_EQ(r0.NextU32(), 0xdec9045du);
    EXPECT_EQ(r0.NextU32(), 0x9a089d75u);
    EXPECT_EQ(r0.NextU32(), 0xab77d362u);
    EXPECT_EQ(r0.NextU32(), 0xc3e16405u);

    SeededRandom r42(42);
    EXPECT_EQ(r42.NextU32(), 0x69e85a2au);
    EXPECT_EQ(r42.NextU32(), 0xf843fad0u);
}

TEST(SeededRandom, GoldenRanges) {
    SeededRandom ints(42);
    std::vector<int> got;
    for (int i = 0; i < 8; ++i) got.push_back(ints.Range(0, 100));
    // These follow from the raw outputs pinned above for seed 42: 0x69e85a2a is 1776835114, whose
    // remainder by 100 is 14, and 0xf843fad0 is 4165204688, which gives 88.
    EXPECT_EQ(got, (std::vector<int>{14, 88, 35, 70, 33, 22, 71, 31}));

    SeededRandom floats(7);
    EXPECT_EQ(floats.Range(0.0f, 1.0f), 0.4193505346775055f);
    EXPECT_EQ(floats.Range(0.0f, 1.0f), 0.3618946969509125f);
    EXPECT_EQ(floats.Range(0.0f, 1.0f), 0.6968157887458801f);
    EXPECT_EQ(floats.Range(0.0f, 1.0f), 0.8356246948242188f);
}

TEST(SeededRandom, ReseedingRepeatsTheSequence) {
    SeededRandom a(123);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(a.Range(-1000, 1000));
    // Seeding a generator that has already drawn must discard its position, or this loop would
    // compare draws 51 to 100 with the first 50.
    a.Seed(123);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(a.Range(-1000, 1000), first[i]) << "draw " << i;
    SeededRandom b(124);
    int same = 0;
    for (int i = 0; i < 50; ++i) same += b.Range(-1000, 1000) == first[i] ? 1 : 0;
    // Unrelated sequences may still agree by chance: with 2000 possible values, 50 draws give
    // about 0.025 matches on average, so a limit of 5 leaves ample room.
    EXPECT_LT(same, 5) << "another seed should give another sequence";
}

// The game relies on Range(0, n) never giving n (array indices), and on both ends of a
// float range being possible (a 100% roll with Range(0f, 1f) <= 1f).
TEST(SeededRandom, IntegerUpperEndExcludedAndEveryValueReached) {
    SeededRandom r(5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(3, 9);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 9);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7, 8}));
}

TEST(SeededRandom, EmptyAndReversedIntegerRangesGiveTheMinimum) {
    SeededRandom r(1);
    EXPECT_EQ(r.Range(5, 5), 5);
    // A reversed range answers with its first argument, not with the smaller of the two. The two
    // lines below hold a single value each, because the upper end is excluded.
    EXPECT_EQ(r.Range(5, 4), 5);
    EXPECT_EQ(r.Range(0, 1), 0);
    EXPECT_EQ(r.Range(-3, -2), -3);
}

TEST(SeededRandom, FullIntegerSpanDoesNotOverflow) {
    SeededRandom r(9);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The width here is 4294967295, which does not fit an int, so computing max - min in int
        // would overflow.
        const int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

// An integer draw is the raw output past the rejection threshold, by remainder: the same
// whatever spans came before it (a draw remembers its last span's divisor).
TEST(SeededRandom, IntegerDrawsAreTheRemainderOfTheRawOutputs) {
    struct Span {
        int min, max;
    };
    // The order matters: 1000000 comes back after other spans, so a divisor kept from the previous
    // draw would show. The list also holds a power of two (1 << 30, nothing rejected), a span of
    // one, the widest span, and 2000000001, which rejects about 7% of raw outputs.
    const Span spans[] = {{0, 1000000},
                          {0, 100000},
                          {0, 1000000},
                          {1, 101},
                          {0, 2},
                          {0, 3},
                          {-7, 0},
                          {0, 1 << 30},
                          {0, 1000000},
                          {0, 10000},
                          {INT_MIN, INT_MAX},
                          {0, 2000000001},
                          {0, 1},
                          {1, 26}};
    // Both generators must consume raw outputs in step. One rejection too many or too few in
    // Range() would shift the comparisons that follow, not just the current one.
    SeededRandom drawn(77), raw(77);
    for (int round = 0; round < 300; ++round) {
        for (const Span& s : spans) {
            // The subtraction runs in 64 bits because INT_MAX - INT_MIN overflows int; the result
            // still fits 32 unsigned bits.
            const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(s.max) - s.min);
            // Unsigned wraparound makes this 2^32 modulo span. For span 100 it is 4294967196 % 100
            // = 96, so outputs 0 to 95 are dropped and the 4294967200 left divide evenly among 100
            // values, without bias.
            const std::uint32_t threshold = (0u - span) % span;
            std::uint32_t r;
            do {
                r = raw.NextU32();
            } while (r < threshold);
            // Added in 64 bits, since the remainder may exceed INT_MAX. For -7..0 the span is 7,
            // and a remainder of 3 gives -4.
            const auto expected = static_cast<int>(static_cast<std::int64_t>(s.min) + r % span);
            ASSERT_EQ(drawn.Range(s.min, s.max), expected)
                << "round " << round << ", span " << s.min << ".." << s.max;
        }
    }
}

TEST(SeededRandom, FloatRangeStaysInsideAndReachesBothEnds) {
    // A 24-bit draw has 2^24 outcomes; each end is one of them, so a long seeded run
    // must meet both.
    SeededRandom r(2024);
    bool low = false, high = false;
    // 2^24 is about 16.8 million, so 60 million draws would meet a given end three to four times
    // on average. The loop stops as soon as both have been seen.
    for (int i = 0; i < 60'000'000 && !(low && high); ++i) {
        const float v = r.Range(0.25f, 0.75f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LE(v, 0.75f);
        // Exact comparison works because 0.25 and 0.75 are both exact in binary.
        low |= v == 0.25f;
        high |= v == 0.75f;
    }
    EXPECT_TRUE(low) << "the lower end was never drawn";
    EXPECT_TRUE(high) << "the upper end was never drawn";
}

TEST(SeededRandom, FloatRangeEdgeArguments) {
    SeededRandom r(3);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 1000; ++i) {
        const float v = r.Range(1.0f, -1.0f);  // reversed: still between the two
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
    }
}

// ---- ScriptedRandom ----

TEST(ScriptedRandom, AnswersInOrderAndRecordsEveryCall) {
    ScriptedRandom r;
    // The three calls feed one queue, so ints and floats are handed out in the order they were
    // scripted: 3, 0.5, 0, 9.
    r.Int(3).Float(0.5f).Ints({0, 9});
    EXPECT_EQ(r.Range(0, 10), 3);
    EXPECT_EQ(r.Range(0.0f, 1.0f), 0.5f);
    EXPECT_EQ(r.Range(0, 1), 0);
    EXPECT_EQ(r.Range(0, 10), 9);
    EXPECT_EQ(r.Remaining(), 0u);
    ASSERT_EQ(r.Calls().size(), 4u);
    EXPECT_EQ(r.Calls()[1].kind, ScriptedRandom::Kind::Float);
    EXPECT_EQ(r.CallLog(),
              "Range(int 0, 10) -> 3\n"
              "Range(float 0, 1) -> 0.5\n"
              "Range(int 0, 1) -> 0\n"
              "Range(int 0, 10) -> 9\n");
}

TEST(ScriptedRandom, MisuseIsReportedWithTheCall) {
    struct Case {
        const char* name;
        void (*script)(ScriptedRandom&);
        void (*draw)(ScriptedRandom&);
        const char* message;
    };
    // Draw numbers in the messages count from 1. In the first case Range(0, 5) uses up the only
    // answer, so it is draw 2 that fails.
    const Case cases[] = {
        {"exhausted", [](ScriptedRandom& r) { r.Int(1); },
         [](ScriptedRandom& r) {
             r.Range(0, 5);
             r.Range(0, 7);
         },
         "ScriptedRandom: draw 2 Range(int 0, 7) but the script is exhausted"},
        {"float asked, int scripted", [](ScriptedRandom& r) { r.Int(4); },
         [](ScriptedRandom& r) { r.Range(0.0f, 2.0f); },
         "ScriptedRandom: draw 1 Range(float 0, 2) but the next scripted answer is an int (4)"},
        {"int asked, float scripted", [](ScriptedRandom& r) { r.Float(0.5f); },
         [](ScriptedRandom& r) { r.Range(1, 3); },
         "ScriptedRandom: draw 1 Range(int 1, 3) but the next scripted answer is a float (0.5)"},
        {"int answer at the excluded end", [](ScriptedRandom& r) { r.Int(10); },
         [](ScriptedRandom& r) { r.Range(0, 10); },
         "ScriptedRandom: draw 1 Range(int 0, 10) -> 10 but the scripted answer lies outside "
         "the range"},
        {"float answer beyond the end", [](ScriptedRandom& r) { r.Float(1.5f); },
         [](ScriptedRandom& r) { r.Range(0.0f, 1.0f); },
         "ScriptedRandom: draw 1 Range(float 0, 1) -> 1.5 but the scripted answer lies outside "
         "the range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRandom r;
        std::vector<std::string> failures;
        // Replacing the handler keeps the process alive after a misuse. It has to be in place
        // before the draw, as the default one aborts.
        r.SetFailureHandler([&](const std::string& m) { failures.push_back(m); });
        c.script(r);
        c.draw(r);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], c.message);
    }
}

TEST(ScriptedRandom, MisuseAbortsByDefault) {
    // In this style the child process runs the test binary afresh instead of carrying on from a
    // fork, which is more dependable when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ScriptedRandom r;
            r.Range(0, 3);
        },
        "draw 1 Range\\(int 0, 3\\) but the script is exhausted");
}

TEST(ScriptedRandom, EmptyRangeAcceptsOnlyTheMinimum) {
    ScriptedRandom r;
    int failures = 0;
    r.SetFailureHandler([&](const std::string&) { ++failures; });
    r.Ints({5, 6});
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(failures, 0);
    // The next answer is 6. An empty range admits just its minimum, matching what SeededRandom
    // returns for it, so this draw is reported where the 5 before it was not.
    r.Range(5, 5);
    EXPECT_EQ(failures, 1);
}

}  // namespace
}  // namespace engine
