/*
 * Provides two sources of random draws: one computes them from a 64-bit seed, the other replays
 * answers queued by a test. The seeded source spreads the seed over four 32-bit words, and both of
 * its ranges draw from the same stream of raw outputs, so the order and kind of draws decide what
 * follows. The scripted source takes its answers from the front of a queue, records each call, and
 * reports a draw that does not fit through a single failure path.
 */
#include "engine/services/random.hpp"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/services/log.hpp"

namespace engine {
namespace {

// k must lie between 1 and 31, since a shift by 32 bits is undefined; the callers pass 7 and 11.
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Moves the caller's state on, so two calls in a row on one seed give different words.
std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// This is 16777215, the largest value a raw output can have after its shift right by 8.
constexpr std::uint32_t kFloatSteps = (1u << 24) - 1;  // 24 bits: exact in a float

// Nine significant digits tell any two floats apart. Longer numbers are rounded: 1234567890123
// prints as 1.23456789e+12.
std::string Number(double v) {
    std::ostringstream out;
    out.precision(9);
    out << v;
    return out.str();
}

}  // namespace

SeededRandom::SeededRandom(std::uint64_t seed) { Seed(seed); }

// The cached span, threshold and reciprocal need no reset here, as they depend on the span alone
// and not on the seed.
void SeededRandom::Seed(std::uint64_t seed) {
    std::uint64_t state = seed;
    std::uint64_t a = SplitMix64(state);
    std::uint64_t b = SplitMix64(state);
    s_[0] = static_cast<std::uint32_t>(a);
    s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b);
    s_[3] = static_cast<std::uint32_t>(b >> 32);
    // An all-zero state would only ever give zeros.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

// The result and t are both taken from s_[1] before it changes. The xor steps feed on each other's
// new values, so their order is part of the sequence a seed produces.
std::uint32_t SeededRandom::NextU32() {
    const std::uint32_t result = Rotl(s_[1] * 5u, 7) * 9u;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

// An empty or reversed range returns without using up a raw output, while a rejected output uses
// up a further one.
int SeededRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Subtracting in 64 bits avoids signed overflow: the widest range, INT_MIN to INT_MAX, has a
    // span of 4294967295, which still fits.
    const std::uint32_t span =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // span_ starts at 0 and the span is at least 1 here, so the first draw always fills the cache.
    // For a span of 10 the threshold is 2^32 % 10 = 6: outputs 0 to 5 are rejected, and the
    // 4294967290 left divide evenly by 10.
    if (span != span_) {
        span_ = span;
        // Rejection of the low remainder keeps every value equally likely.
        threshold_ = (0u - span) % span;
        // ceil(2^64 / span), wrapping to 0 for a span of 1 (whose remainder is 0).
        reciprocal_ = UINT64_MAX / span + 1;
    }
    std::uint32_t r;
    do {
        r = NextU32();
    } while (r < threshold_);
    // r % span exactly, for every 32-bit r and span: the fraction r / span held in 64
    // bits, times span, has the remainder as its whole part.
    const std::uint64_t fraction = reciprocal_ * r;
    // The product above wraps at 64 bits, which drops the whole quotient. With span 10 and r = 23
    // the fraction stands for 0.3, and times 10 its whole part is 3. The second product needs 128
    // bits to keep that part.
    const auto rest =
        static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * span) >> 64);
    // The sum is made in 64 bits because rest can exceed the largest int when the range starts
    // below zero.
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + rest);
}

// Uses exactly one raw output, even when both ends are equal, and keeps its upper 24 bits.
float SeededRandom::Range(float min, float max) {
    const std::uint32_t u = NextU32() >> 8;
    // The ends are returned as given, so both are reachable whatever the rounding of
    // the arithmetic in between.
    if (u == 0) return min;
    if (u == kFloatSteps) return max;
    const double t = static_cast<double>(u) / static_cast<double>(kFloatSteps);
    // In double the difference of two large floats of opposite sign cannot overflow, as it could
    // in float.
    const double v = static_cast<double>(min) + (static_cast<double>(max) - min) * t;
    float f = static_cast<float>(v);
    // Rounding back to float could step past an end, so the result is clamped. The ends are sorted
    // first because min may be the larger one.
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    if (f < lo) f = lo;
    if (f > hi) f = hi;
    return f;
}

const char* RandomKindName(ScriptedRandom::Kind kind) {
    switch (kind) {
        case ScriptedRandom::Kind::Int:
            return "int";
        case ScriptedRandom::Kind::Float:
            return "float";
        case ScriptedRandom::Kind::Seed:
            return "seed";
    }
    return "?";
}

std::string ScriptedRandom::Call::Describe() const {
    std::string out;
    if (kind == Kind::Seed) {
        out = "Seed(" + Number(min) + ")";
        return out;
    }
    out =
        std::string("Range(") + RandomKindName(kind) + " " + Number(min) + ", " + Number(max) + ")";
    if (scripted) out += " -> " + Number(result);
    return out;
}

ScriptedRandom::ScriptedRandom(std::initializer_list<int> ints) { Ints(ints); }

ScriptedRandom& ScriptedRandom::Int(int value) {
    script_.push_back({Kind::Int, static_cast<double>(value)});
    return *this;
}

ScriptedRandom& ScriptedRandom::Ints(std::initializer_list<int> values) {
    for (int v : values) Int(v);
    return *this;
}

ScriptedRandom& ScriptedRandom::Float(float value) {
    script_.push_back({Kind::Float, static_cast<double>(value)});
    return *this;
}

ScriptedRandom& ScriptedRandom::Floats(std::initializer_list<float> values) {
    for (float v : values) Float(v);
    return *this;
}

// Returns only when a handler is installed, so each caller must still have a value to give back
// afterwards.
void ScriptedRandom::Fail(const std::string& message) {
    if (onFailure_) {
        onFailure_(message);
        return;
    }
    Log::Error(message);
    // Also straight to stderr: a test may have captured the log.
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

int ScriptedRandom::Range(int minInclusive, int maxExclusive) {
    Call call{Kind::Int, static_cast<double>(minInclusive), static_cast<double>(maxExclusive)};
    // Counted before the call is recorded, so the first is draw 1. Seed calls are in the same list
    // and count too.
    const std::size_t number = calls_.size() + 1;
    // An answer of the wrong kind stays at the front of the queue, where a later draw of its kind
    // can still take it.
    if (script_.empty() || script_.front().kind != Kind::Int) {
        call.scripted = false;
        calls_.push_back(call);
        Fail("ScriptedRandom: draw " + std::to_string(number) + " " + call.Describe() +
             (script_.empty() ? " but the script is exhausted"
                              : std::string(" but the next scripted answer is a ") +
                                    RandomKindName(script_.front().kind) + " (" +
                                    Number(script_.front().value) + ")"));
        return minInclusive;
    }
    // The queue holds doubles, which represent every 32-bit int exactly, so the cast loses
    // nothing.
    const int value = static_cast<int>(script_.front().value);
    script_.pop_front();
    call.result = value;
    calls_.push_back(call);
    // A real source can never give this answer, so the test would prove nothing.
    const bool reachable = maxExclusive <= minInclusive
                               ? value == minInclusive
                               : value >= minInclusive && value < maxExclusive;
    if (!reachable) {
        Fail("ScriptedRandom: draw " + std::to_string(number) + " " + call.Describe() +
             " but the scripted answer lies outside the range");
    }
    return value;
}

float ScriptedRandom::Range(float min, float max) {
    Call call{Kind::Float, static_cast<double>(min), static_cast<double>(max)};
    const std::size_t number = calls_.size() + 1;
    if (script_.empty() || script_.front().kind != Kind::Float) {
        call.scripted = false;
        calls_.push_back(call);
        Fail("ScriptedRandom: draw " + std::to_string(number) + " " + call.Describe() +
             (script_.empty() ? " but the script is exhausted"
                              : std::string(" but the next scripted answer is an ") +
                                    RandomKindName(script_.front().kind) + " (" +
                                    Number(script_.front().value) + ")"));
        return min;
    }
    const float value = static_cast<float>(script_.front().value);
    script_.pop_front();
    call.result = value;
    calls_.push_back(call);
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    // The negated test also catches NaN, for which both comparisons are false.
    if (!(value >= lo && value <= hi)) {
        Fail("ScriptedRandom: draw " + std::to_string(number) + " " + call.Describe() +
             " but the scripted answer lies outside the range");
    }
    return value;
}

// Only records the call: the queue is left alone, so seeding between draws does not use up an
// answer.
void ScriptedRandom::Seed(std::uint64_t seed) {
    Call call{Kind::Seed, static_cast<double>(seed), 0};
    calls_.push_back(call);
}

std::string ScriptedRandom::CallLog() const {
    std::string out;
    for (const Call& c : calls_) {
        out += c.Describe();
        out += '\n';
    }
    return out;
}

}  // namespace engine
