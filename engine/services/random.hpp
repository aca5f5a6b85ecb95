#pragma once
// The random source of the game rules. One injected instance serves every draw, so a
// seeded run is reproducible and a test can script the draws it needs.
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

class Random {
public:
    virtual ~Random() = default;
    // An integer from minInclusive up to but not including maxExclusive; minInclusive
    // when maxExclusive <= minInclusive.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
    // A float from min to max, both ends included (min when they are equal).
    virtual float Range(float min, float max) = 0;
    virtual void Seed(std::uint64_t seed) = 0;
};

// xoshiro128** seeded through splitmix64. Only integer arithmetic and one IEEE
// division, so a seed gives the same draws on every compiler and library (the
// standard distributions do not).
class SeededRandom : public Random {
public:
    explicit SeededRandom(std::uint64_t seed = 0);
    int Range(int minInclusive, int maxExclusive) override;
    float Range(float min, float max) override;
    void Seed(std::uint64_t seed) override;

    // The next raw 32-bit output.
    std::uint32_t NextU32();

private:
    std::uint32_t s_[4];
    // The span of the last integer draw, its rejection threshold and the reciprocal
    // that takes the remainder by it in two multiplications: a run of draws mostly
    // keeps one span, and a division is several times their cost.
    std::uint32_t span_ = 0;
    std::uint32_t threshold_ = 0;
    std::uint64_t reciprocal_ = 0;
};

// Scripted answers for tests, returned in call order. A draw when the script is
// exhausted, or of the other kind than the next answer, is a fault of the test or of
// the code under test: it is reported with the call and, by default, aborts the run
// so it cannot pass unnoticed; so is an answer the range could never give. Every call
// is recorded.
class ScriptedRandom : public Random {
public:
    enum class Kind { Int, Float, Seed };
    struct Call {
        Kind kind;
        double min = 0;  // the arguments (the seed for Seed)
        double max = 0;
        double result = 0;
        bool scripted = true;  // false when the call found no fitting answer
        std::string Describe() const;
    };
    using FailureHandler = std::function<void(const std::string& message)>;

    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<int> ints);

    ScriptedRandom& Int(int value);
    ScriptedRandom& Ints(std::initializer_list<int> values);
    ScriptedRandom& Float(float value);
    ScriptedRandom& Floats(std::initializer_list<float> values);

    int Range(int minInclusive, int maxExclusive) override;
    float Range(float min, float max) override;
    void Seed(std::uint64_t seed) override;

    const std::vector<Call>& Calls() const { return calls_; }
    std::size_t Remaining() const { return script_.size(); }
    // One line per call ("Range(int 0, 10) -> 3"), for assertions on the order of draws.
    std::string CallLog() const;

    // Replaces the abort; the failing draw then returns its minimum.
    void SetFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

private:
    struct Answer {
        Kind kind;
        double value;
    };
    void Fail(const std::string& message);

    std::deque<Answer> script_;
    std::vector<Call> calls_;
    FailureHandler onFailure_;
};

const char* RandomKindName(ScriptedRandom::Kind kind);

}  // namespace engine
