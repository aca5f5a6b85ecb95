// The role server's request handlers, below the HTTP layer: the input is the endpoint
// name, a line break, and the request body. The service runs on a database in a fresh
// temporary folder (the storage reads through connections of its own, which cannot
// share an in-memory database), seeded as a fresh server is, with one registered player; "@TOKEN@"
// in a body stands for that player's live token and "@TOKEN<n>@" for the token of the n-th fixed
// account (logged in at start), so the handlers behind the token check and the shared records'
// uploads are reached too.
// Every request gets a reply; the HTTP layer turns an exception into the internal-error
// reply, so an exception is an answer here as well, but never a crash. Every reply is
// a JSON record (a banned account's login excepted, which is empty) and no reply
// carries a password.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/wire/fixed_accounts.hpp"
#include "core/wire/wire_records.hpp"
#include "server/clock.hpp"
#include "server/role_service.hpp"
#include "server/sqlite_storage.hpp"

namespace {

std::filesystem::path FreshDatabase() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("xiuxian-server-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir / "roles.db";
}

// The database's folder, removed once the storage has closed it.
struct Folder {
    std::filesystem::path file = FreshDatabase();
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(file.parent_path(), ignored);
    }
};

struct Server {
    Folder folder;
    server::ManualClock clock{1767225600};
    // Durability is not under test here, and an fsync per request would slow the fuzzer.
    server::SqliteStorage storage{folder.file, 2, /*fullSync=*/false};
    std::unique_ptr<server::RoleService> service;
    std::string token;
    std::vector<std::string> fixedTokens;  // by index in FixedAccounts(); empty if not writable

    Server() {
        server::ServiceSettings settings;
        settings.passwordCost = server::PasswordCost{1 << 10, 8, 1};
        // The fuzzer fails logins and uploads by the thousand; the limits are tested
        // elsewhere.
        for (server::ThrottleRule* rule :
             {&settings.accountThrottle, &settings.addressThrottle, &settings.deviceThrottle})
            rule->freeFailures = 1 << 30;
        settings.sharedUploadBurstPerPlayer = 1e12;
        settings.sharedUploadBurstPerRecord = 1e12;
        service = std::make_unique<server::RoleService>(storage, clock, settings);
        std::map<std::string, std::string> fixed;
        for (const core::FixedAccount& f : core::FixedAccounts())
            if (f.writable) fixed[std::string(f.account)] = "fixed-" + std::string(f.account);
        service->Seed(server::SeedSettings{}, fixed);
        core::PlayerData p;
        p.account = "fuzzer";
        p.password = "pw123456";
        p.areaId = 1;
        p.nick_name = "2.2.80Android";
        service->Handle("role", core::ToJson(p), "127.0.0.1");
        core::PGData login;
        if (!core::FromJson(
                 std::string_view(service->Handle("login", core::ToJson(p), "127.0.0.1")), login)
                 .ok ||
            login.code != 200)
            std::abort();
        token = login.token;
        for (const core::FixedAccount& f : core::FixedAccounts()) {
            std::string fixedToken;
            if (f.writable) {
                core::PlayerData a;
                a.account = std::string(f.account);
                a.password = fixed[a.account];
                a.areaId = f.area;
                core::PGData reply;
                if (!core::FromJson(
                         std::string_view(service->Handle("login", core::ToJson(a), "127.0.0.1")),
                         reply)
                         .ok ||
                    reply.code != 200)
                    std::abort();
                fixedToken = reply.token;
            }
            fixedTokens.push_back(fixedToken);
        }
    }

    // The body with every token placeholder replaced.
    std::string Tokens(std::string_view body) const {
        std::string out;
        for (std::size_t at = 0;;) {
            const std::size_t mark = body.find("@TOKEN", at);
            if (mark == std::string_view::npos) return out.append(body.substr(at));
            out.append(body.substr(at, mark - at));
            std::size_t end = mark + 6, index = 0;
            bool numbered = false;
            while (end < body.size() && body[end] >= '0' && body[end] <= '9' && index < 1000) {
                index = index * 10 + static_cast<std::size_t>(body[end++] - '0');
                numbered = true;
            }
            if (end < body.size() && body[end] == '@') {
                out += !numbered                    ? token
                       : index < fixedTokens.size() ? fixedTokens[index]
                                                    : std::string();
                at = end + 1;
            } else {
                out += "@TOKEN";
                at = mark + 6;
            }
        }
    }
};

// Every "password" key anywhere in the value holds the empty text.
bool PasswordsBlank(const nlohmann::json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "password" &&
                !(it.value().is_string() && it.value().get<std::string>().empty()))
                return false;
            if (!PasswordsBlank(it.value())) return false;
        }
    } else if (j.is_array()) {
        for (const auto& e : j)
            if (!PasswordsBlank(e)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Server server;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    if (cut == std::string_view::npos) return 0;
    const std::string_view endpoint = input.substr(0, cut);
    const std::string body = server.Tokens(input.substr(cut + 1));
    std::string reply;
    try {
        reply = server.service->Handle(endpoint, body, "10.0.0.1");
    } catch (const std::exception&) {
        return 0;
    }
    // XIUXIAN_FUZZ_SHOW=1 prints each reply, for looking into an input by hand.
    static const bool show = std::getenv("XIUXIAN_FUZZ_SHOW") != nullptr;
    if (show)
        std::fprintf(stderr, "%.*s -> %s\n", static_cast<int>(endpoint.size()), endpoint.data(),
                     reply.c_str());
    // Only a banned account's login gets an empty body.
    if (reply.empty() && endpoint != "login") std::abort();
    if (!reply.empty()) {
        const nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, false);
        if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) std::abort();
        if (!PasswordsBlank(parsed)) std::abort();
    }
    server.clock.Advance(1);
    return 0;
}
