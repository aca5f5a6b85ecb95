// The save strings of a late-game role with full bags: built (JSON, gzip, Base64) and
// read back (Base64, gunzip, JSON), beside zlib's own deflate and inflate of the same
// JSON bytes, which is the floor any save format with compression has to pay.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/save/save_strings.hpp"
#include "tests/save/late_game_role.hpp"

namespace {

// Bag capacities of a late role: 500 stacks after start-up plus expansions, and a
// piece bag grown well past its first 100.
constexpr int kPieces = 300;
constexpr int kStacks = 505;

struct Fixture {
    core::Player role = savetest::MakeLateGameRole();
    std::vector<core::Equipment> pieces = savetest::MakeEquipmentBag(kPieces);
    std::vector<core::Item> stacks = savetest::MakeItemBag(kStacks);
    core::SaveStrings strings = core::BuildSaveStrings(role, pieces, stacks);
    std::vector<std::string> json = JsonTexts();

    std::vector<std::string> JsonTexts() const {
        std::vector<std::string> out{core::ToJson(role), "", ""};
        for (const core::Equipment& e : pieces) out[1] += core::ToJson(e) + "#";
        for (const core::Item& i : stacks) out[2] += core::ToJson(i) + "#";
        return out;
    }
    std::size_t JsonBytes() const { return json[0].size() + json[1].size() + json[2].size(); }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

std::string Deflate(const std::string& in) {
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, in.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string Inflate(const std::string& in, std::size_t size) {
    z_stream zs{};
    inflateInit2(&zs, 15 + 16);
    std::string out(size, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return out;
}

void ZlibRoundTrip(const Fixture& f) {
    for (const std::string& text : f.json) {
        std::string packed = Deflate(text);
        benchmark::DoNotOptimize(Inflate(packed, text.size()));
    }
}

void SaveRoundTrip(const Fixture& f) {
    core::SaveStrings strings = core::BuildSaveStrings(f.role, f.pieces, f.stacks);
    core::LoadedSave loaded = core::ReadSaveStrings(strings);
    if (!loaded.ok) throw std::runtime_error(loaded.error);
    benchmark::DoNotOptimize(loaded);
}

void BM_BuildSaveStrings(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(core::BuildSaveStrings(f.role, f.pieces, f.stacks));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.JsonBytes()));
}
BENCHMARK(BM_BuildSaveStrings)->Unit(benchmark::kMillisecond);

void BM_ReadSaveStrings(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        core::LoadedSave loaded = core::ReadSaveStrings(f.strings);
        if (!loaded.ok) state.SkipWithError(loaded.error.c_str());
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.JsonBytes()));
}
BENCHMARK(BM_ReadSaveStrings)->Unit(benchmark::kMillisecond);

// Where the time goes: the JSON writer and reader alone, no compression.
void BM_JsonOnly(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        core::Player role;
        benchmark::DoNotOptimize(core::FromJson(std::string_view(core::ToJson(f.role)), role));
        for (const core::Equipment& e : f.pieces) {
            core::Equipment copy;
            benchmark::DoNotOptimize(core::FromJson(std::string_view(core::ToJson(e)), copy));
        }
        for (const core::Item& i : f.stacks) {
            core::Item copy;
            benchmark::DoNotOptimize(core::FromJson(std::string_view(core::ToJson(i)), copy));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.JsonBytes()));
}
BENCHMARK(BM_JsonOnly)->Unit(benchmark::kMillisecond);

// The codec alone (gzip, Base64, UTF-8 check) on the same JSON texts.
void BM_CodecOnly(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        for (const std::string& text : f.json) {
            benchmark::DoNotOptimize(core::EncryptionCode::TryDecompressString(
                core::EncryptionCode::CompressString(text)));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.JsonBytes()));
}
BENCHMARK(BM_CodecOnly)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflateInflate(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) ZlibRoundTrip(f);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.JsonBytes()));
}
BENCHMARK(BM_ZlibDeflateInflate)->Unit(benchmark::kMillisecond);

// Both round trips timed side by side; the counter "ratio" is save / zlib (goal: 0.7 or
// less), "gz_ratio" the size of our gzip members over zlib's at its default level (goal:
// 1.0 or less). "pack_ratio" is our packing alone (the gzip members the saved bytes are,
// without JSON, Base64 or unpacking) over the same zlib round trip: the part of "ratio"
// no speed of the JSON or the other codecs can remove.
void BM_SaveVersusZlib(benchmark::State& state) {
    const Fixture& f = Data();
    using Clock = std::chrono::steady_clock;
    Clock::duration save{}, zlib{}, pack{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SaveRoundTrip(f);
        const auto t1 = Clock::now();
        ZlibRoundTrip(f);
        const auto t2 = Clock::now();
        for (const std::string& text : f.json)
            benchmark::DoNotOptimize(core::EncryptionCode::Compress(text));
        const auto t3 = Clock::now();
        save += t1 - t0;
        zlib += t2 - t1;
        pack += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = std::chrono::duration<double, std::milli>(save).count() / n;
    state.counters["zlib_ms"] = std::chrono::duration<double, std::milli>(zlib).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(save).count() / std::chrono::duration<double>(zlib).count();
    state.counters["pack_ratio"] =
        std::chrono::duration<double>(pack).count() / std::chrono::duration<double>(zlib).count();
    state.counters["json_kb"] = static_cast<double>(f.JsonBytes()) / 1024.0;
    double ours = 0, theirs = 0;
    for (const std::string& text : f.json) {
        ours += static_cast<double>(core::EncryptionCode::Compress(text).size());
        theirs += static_cast<double>(Deflate(text).size());
    }
    state.counters["gz_ratio"] = ours / theirs;
    state.counters["saved_kb"] =
        static_cast<double>(f.strings.player.size() + f.strings.equipment.size() +
                            f.strings.bag.size()) /
        1024.0;
}
BENCHMARK(BM_SaveVersusZlib)->Unit(benchmark::kMillisecond);

}  // namespace
