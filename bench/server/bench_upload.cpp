// CPU of the role server's handling of one late-game cloud save ("/update"), without
// HTTP or TLS: RoleService called directly over a SqliteStorage in a temporary folder.
// BM_UploadHandler keeps the database out of the figure (its save is taken and
// dropped), so what it shows is the handler's own work: reading the body, the token,
// and the check of the three save strings. BM_UploadStored writes every save as the
// server does (synchronous=NORMAL, so the figure is CPU and not the disk's flushes).
//
// Each run checks that the reply is the acknowledgement and, for the stored one, that
// the role's save reads back as uploaded.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/wire/wire_records.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/save/save_strings.hpp"
#include "server/clock.hpp"
#include "server/data_folder.hpp"
#include "server/forwarding_storage.hpp"
#include "server/role_service.hpp"
#include "server/sqlite_storage.hpp"
#include "bench/server/late_game_save.hpp"
#include "bench/server/temp_dir.hpp"

namespace {

// The storage with its own saves optionally taken and dropped: everything else goes
// through to the real one.
class Storage final : public server::ForwardingStorage {
public:
    Storage(server::Storage& real, bool keepSaves)
        : ForwardingStorage(real), keepSaves_(keepSaves) {}
    long saves = 0;

    bool SaveOwn(int64_t roleId, const server::OwnSave& save) override {
        ++saves;
        return !keepSaves_ || real_.SaveOwn(roleId, save);
    }

private:
    bool keepSaves_;
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void Upload(benchmark::State& state, bool keepSaves) {
    TempDir dir;
    server::DataFolder folder{dir.path};
    server::SqliteStorage sqlite(folder.Database(), 2, /*fullSync=*/false);
    Storage storage(sqlite, keepSaves);
    server::SystemClock clock;
    server::ServiceSettings settings;
    settings.passwordCost.N = 1 << 10;  // the login below is setup, not what is measured
    server::RoleService service(storage, clock, settings);
    const std::string peer = "127.0.0.1";

    core::PlayerData login;
    login.account = "bench1X";
    login.password = "48505254561";
    login.areaId = 1;
    service.Handle("role", core::ToJson(login), peer);
    core::PGData logged;
    if (!core::FromJson(std::string_view(service.Handle("login", core::ToJson(login), peer)),
                        logged)
             .ok ||
        logged.code != 200) {
        state.SkipWithError("login failed");
        return;
    }
    std::size_t jsonBytes = 0, packedBytes = 0;
    const core::PGSave save = LateGameSave(7, jsonBytes, packedBytes);
    core::UpRole up;
    up.update = core::ToJson(save);
    up.account = login.account;
    up.token = logged.token;
    const std::string body = core::ToJson(up);

    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        const std::string reply = service.Handle("update", body, peer);
        core::PCode code;
        if (!core::FromJson(std::string_view(reply), code).ok || code.code != "200") {
            state.SkipWithError(reply.substr(0, 200).c_str());
            break;
        }
    }
    const double cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    if (keepSaves) {
        std::optional<server::RoleRecord> stored = sqlite.FindRole(login.account, login.areaId);
        if (!stored || stored->playerData1 != save.playerData1 ||
            stored->playerData2 != save.playerData2 || stored->playerData3 != save.playerData3)
            state.SkipWithError("the stored save differs from the upload");
    }
    if (storage.saves != static_cast<long>(state.iterations()))
        state.SkipWithError("not every upload reached the storage");
    state.counters["body_kb"] = static_cast<double>(body.size()) / 1000.0;
    state.counters["save_json_kb"] = static_cast<double>(jsonBytes) / 1000.0;
    // The process's CPU (the storage's threads included) per upload, in microseconds.
    // ratio_over_goal: that CPU over the goal of 350 microseconds per late-game upload.
    if (state.iterations() > 0) {
        const double perUpload = cpuSeconds * 1e6 / static_cast<double>(state.iterations());
        state.counters["cpu_us_per_upload"] = perUpload;
        state.counters["ratio_over_goal"] = perUpload / 350.0;
    }
}

// The handler alone: the save reaches the storage and is dropped there.
void BM_UploadHandler(benchmark::State& state) { Upload(state, false); }
// The same with the save written to the database.
void BM_UploadStored(benchmark::State& state) { Upload(state, true); }

}  // namespace

BENCHMARK(BM_UploadHandler)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadStored)->Unit(benchmark::kMicrosecond);
