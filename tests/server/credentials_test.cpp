#include <random>
#include <set>

#include <gtest/gtest.h>

#include "server/credentials.hpp"
#include "server/rate_limiter.hpp"
#include "server/shared_records.hpp"

namespace {

using namespace server;

const PasswordCost kCheap{1 << 10, 8, 1};

TEST(Credentials, HashVerifiesOnlyTheSamePasswordAndIsSalted) {
    std::string a = HashPassword("4852545456", kCheap);
    std::string b = HashPassword("4852545456", kCheap);
    EXPECT_NE(a, b);  // fresh salt each time
    EXPECT_TRUE(VerifyPassword("4852545456", a));
    EXPECT_TRUE(VerifyPassword("4852545456", b));
    EXPECT_FALSE(VerifyPassword("4852545457", a));
    EXPECT_FALSE(VerifyPassword("", a));
    EXPECT_EQ(a.rfind("scrypt$1024$8$1$", 0), 0u) << a;
}

TEST(Credentials, MalformedOrExtravagantHashesNeverMatch) {
    std::string good = HashPassword("pw", kCheap);
    std::string salt = good.substr(good.size() - 64 - 1 - 32, 32);
    std::string key = good.substr(good.size() - 64);
    const std::string rows[] = {
        "",
        "plain-text-password",
        "bcrypt$1024$8$1$" + salt + "$" + key,
        "scrypt$1000$8$1$" + salt + "$" + key,                             // N not a power of two
        "scrypt$" + std::to_string(1 << 24) + "$8$1$" + salt + "$" + key,  // would take 16 GiB
        "scrypt$1024$8$1$" + salt + "$" + key.substr(2),                   // short key
        "scrypt$1024$8$1$" + salt + "$" + key + "$x",
        "scrypt$1024$8$1$ZZ" + salt.substr(2) + "$" + key,
    };
    for (const std::string& row : rows) EXPECT_FALSE(VerifyPassword("pw", row)) << row;
    EXPECT_TRUE(VerifyPassword("pw", good));
}

TEST(Credentials, TokensAndOneTimePasswordsAreLongAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string t = NewToken();
        ASSERT_EQ(t.size(), 64u);  // 256 bits
        ASSERT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_TRUE(seen.insert(t).second);
        std::string otp = NewOneTimePassword();
        ASSERT_EQ(otp.size(), 20u);
        EXPECT_EQ(otp.find_first_of("0O1lI"), std::string::npos) << otp;
    }
}

TEST(Credentials, ConstantTimeEqualsComparesWholeTexts) {
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
    EXPECT_TRUE(ConstantTimeEquals("", ""));
}

TEST(RateLimiter, RefusesAtTheLimitUntilTheWindowPasses) {
    RateLimiter limiter(3, 60);
    limiter.Fail("k", 1000);
    limiter.Fail("k", 1001);
    EXPECT_FALSE(limiter.Blocked("k", 1002));  // two failures: still allowed
    limiter.Fail("k", 1002);
    EXPECT_TRUE(limiter.Blocked("k", 1003));
    EXPECT_TRUE(limiter.Blocked("k", 1059));  // window opened at 1000
    EXPECT_FALSE(limiter.Blocked("k", 1060));
    EXPECT_FALSE(limiter.Blocked("other", 1003));
}

TEST(RateLimiter, TableStaysBoundedUnderAFloodOfKeys) {
    RateLimiter limiter(1, 60, 100);
    for (int i = 0; i < 10000; ++i) limiter.Fail("addr" + std::to_string(i), 1000 + i / 50);
    EXPECT_LE(limiter.KeyCount(), 100u);
    EXPECT_TRUE(limiter.Blocked("addr9999", 1000 + 9999 / 50));  // the newest is still counted
}

TEST(SharedRecords, JsonDepthIsCountedOutsideStrings) {
    EXPECT_FALSE(JsonTooDeep(R"({"a":[[1]]})", 3));
    EXPECT_TRUE(JsonTooDeep(R"({"a":[[[1]]]})", 3));
    EXPECT_FALSE(JsonTooDeep(R"({"a":"[[[[[[\"[[[["})", 1));
    EXPECT_TRUE(JsonTooDeep(std::string(100000, '['), 64));
}

// The count steps over long texts several bytes at a time: a quote or an escape at any
// offset of such a step, and a text left open at the end, must count as byte by byte.
TEST(SharedRecords, JsonDepthOverLongTextsMatchesAByteByByteCount) {
    auto byteByByte = [](std::string_view text, std::size_t maxDepth) {
        std::size_t depth = 0;
        bool inString = false, escaped = false;
        for (char c : text) {
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"')
                inString = true;
            else if (c == '[' || c == '{') {
                if (++depth > maxDepth) return true;
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
        }
        return false;
    };
    // Hand-made: the closing quote after an escaped backslash, at each offset of a step.
    for (std::size_t k = 0; k < 20; ++k) {
        const std::string pad(k, 'x');
        const std::string closed = "\"" + pad + "\\\\\"[[[";   // "xx\\"[[[ : text closed
        const std::string escaped = "\"" + pad + "\\\"[[[\"";  // "xx\"[[[" : all text
        EXPECT_TRUE(JsonTooDeep(closed, 2)) << closed;
        EXPECT_FALSE(JsonTooDeep(escaped, 2)) << escaped;
        EXPECT_FALSE(JsonTooDeep("\"" + pad + "[[[", 2));  // open to the end
    }
    std::mt19937 rng(11);
    const char alphabet[] = {'"', '\\', '[', ']', '{', '}', 'x', 'y', 'z', '0'};
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 80, ' ');
        // Mostly plain bytes, so that long runs without a quote occur.
        for (char& c : text) c = rng() % 4 == 0 ? alphabet[rng() % 6] : alphabet[6 + rng() % 4];
        const std::size_t maxDepth = rng() % 4;
        EXPECT_EQ(JsonTooDeep(text, maxDepth), byteByByte(text, maxDepth)) << text;
    }
}

}  // namespace
