// What merging a shared-record upload costs the server: a full guild (130 members) with
// 40 recent values to choose the upload's origin from, the origin found, the upload
// merged onto the current value and the result written as a guild record again. The
// HTTP, TLS and database work of an upload is measured by bench_server.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/records/shared_world.hpp"
#include "server/shared_merge.hpp"
#include "server/shared_records.hpp"

namespace {

constexpr int kMembers = 130, kRevisions = 40;

core::Gang FullGuild() {
    core::Gang g;
    g.gangNickname = "青云门";
    g.gangGoldCurrent = 1e6;
    for (int i = 0; i < kMembers; ++i) {
        core::GangGroup row;
        row.id = std::to_string(100000 + i);
        row.nickname = "弟子" + std::to_string(i);
        row.server = "1";
        row.contribution = i * 10;
        row.allCon = i * 100;
        row.dayHit = static_cast<float>(i) * 1.5f;
        g.gangNumberList.push_back(row);
    }
    for (int i = 0; i < 50; ++i) g.loger.push_back("第" + std::to_string(i) + "次击杀");
    return g;
}

nlohmann::json Parsed(const core::Gang& g) { return nlohmann::json::parse(core::ToJson(g)); }

void BM_MergeGuildDonation(benchmark::State& state) {
    // Revision r is the guild after r donations by r different members.
    core::Gang g = FullGuild();
    std::vector<nlohmann::json> revisions;
    for (int r = 0; r < kRevisions; ++r) {
        revisions.push_back(Parsed(g));
        g.gangGoldCurrent += 10;
        g.gangNumberList[static_cast<std::size_t>(r)].contribution += 10;
    }
    const nlohmann::json current = Parsed(g);
    // A member read revision 5 and donates.
    core::Gang local;
    core::FromJson(revisions[5], local);
    local.gangGoldCurrent += 10;
    local.gangNumberList[100].contribution += 10;
    const nlohmann::json upload = Parsed(local);
    const std::string uploader = local.gangNumberList[100].id;

    std::vector<server::BaseCandidate> candidates{{&current, {}, true}};
    for (int r = kRevisions - 1; r >= 0; --r)
        candidates.push_back({&revisions[static_cast<std::size_t>(r)],
                              r == 5 ? server::Uploaders{uploader} : server::Uploaders{}, false});
    std::string text;
    for (auto _ : state) {
        std::size_t base = server::FindBase(core::SharedRecordKind::Gang, upload, candidates);
        server::MergeResult merged = server::MergeUpload(
            core::SharedRecordKind::Gang, *candidates[base].value, upload, current, {uploader});
        server::NormalizedSharedRecord(core::SharedRecordKind::Gang, merged.merged, text);
        benchmark::DoNotOptimize(text);
    }
    core::Gang result;
    core::FromJson(std::string_view(text), result);
    if (result.gangGoldCurrent != g.gangGoldCurrent + 10 ||
        result.gangNumberList[100].contribution != 1010)
        state.SkipWithError("the donation was not merged");
    state.counters["record_bytes"] = static_cast<double>(text.size());
}

}  // namespace

BENCHMARK(BM_MergeGuildDonation)->Unit(benchmark::kMicrosecond);
