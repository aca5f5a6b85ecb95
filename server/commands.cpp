/*
 * Turns the command-line words into either a running server or one operator action on the stored
 * accounts. `RunCommand` parses the words, prepares the data folder and passes both to `Serve` or
 * `Operator`, which open the storage through the same options and put a `RoleService` on top.
 * `Serve` then blocks until SIGINT or SIGTERM, while `Operator` makes one service call and prints
 * its result. The exit code is 0 for success, 2 for arguments refused by the checks here, and 1
 * for a failed action or an exception.
 */
#include "server/commands.hpp"

#include <charconv>
#include <csignal>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include <pthread.h>

#include "server/clock.hpp"
#include "server/data_folder.hpp"
#include "server/http_server.hpp"
#include "server/postgres_storage.hpp"
#include "server/role_service.hpp"
#include "server/sqlite_storage.hpp"

namespace server {
namespace {

constexpr const char* kUsage =
    "usage: xiuxian-server [serve] --data DIR [--host ADDR] [--port N] [--cert FILE --key FILE]\n"
    "                      [--plain-http] [--threads N] [--newest-area N] [--newest-version V]\n"
    "                      [--access-log] [--database postgresql://...] [--start-time T]\n"
    "       xiuxian-server notice      --data DIR --area N --version V --text-file FILE\n"
    "                                  [--values-file JSON]\n"
    "       xiuxian-server maintenance --data DIR on|off [--versions LIST]\n"
    "       xiuxian-server event       --data DIR world-boss|brawl open|closed\n"
    "       xiuxian-server credits     --data DIR --role-id N [--add K]\n"
    "       xiuxian-server impersonate --data DIR --role-id N\n"
    "       xiuxian-server history     --data DIR --account NAME --area N\n"
    "       xiuxian-server rollback    --data DIR --account NAME --area N [--entry ID]\n"
    "       xiuxian-server accounts    --data DIR [--area N]\n"
    "       xiuxian-server ban         --data DIR --role-id N [--off]\n"
    "Every command takes --database CONNINFO: the accounts are then kept in that PostgreSQL\n"
    "database (shared by every server given it) instead of the SQLite files in DIR.\n"
    "--start-time T (tests only) starts the server's clock at Unix time T (seconds, UTC)\n"
    "instead of the system clock's; it runs on from there.\n";

// Options that take a value, and flags that do not.
const char* const kValued[] = {"--data",     "--host",       "--port",        "--cert",
                               "--key",      "--threads",    "--newest-area", "--newest-version",
                               "--area",     "--version",    "--text-file",   "--versions",
                               "--role-id",  "--add",        "--account",     "--entry",
                               "--database", "--start-time", "--values-file"};
const char* const kFlags[] = {"--plain-http", "--access-log", "--off"};

// Keys keep their leading dashes, as in `values["--port"]`. A flag counts as set when its key is
// present; the stored bool is not what the commands test.
struct Parsed {
    std::string command = "serve";
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    std::vector<std::string> positional;
};

// The command is recognised only as the first word. "ban --data d --role-id 7 --off" gives the
// command ban, two values and one flag, but "--data d ban" leaves the command at serve and puts
// ban among the positionals. Options are not matched to commands here, so a known option that the
// chosen command does not use passes without an error.
bool Parse(const std::vector<std::string>& args, Parsed& p, std::string& error) {
    std::size_t i = 0;
    if (!args.empty() && args[0].rfind("--", 0) != 0) p.command = args[i++];
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool valued = false, flag = false;
        for (const char* v : kValued) valued |= a == v;
        for (const char* f : kFlags) flag |= a == f;
        if (valued) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // The next word is taken whatever it looks like, so "--add -3" stores "-3". A repeated
            // option keeps its last value.
            p.values[a] = args[++i];
        } else if (flag) {
            p.flags[a] = true;
        } else if (a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        } else {
            p.positional.push_back(a);
        }
    }
    return true;
}

// Reads an option as a whole number of type `I`. A missing key is an error here, so callers with
// an optional setting check for the key first and keep their default. Use `out` only after a true
// result, because "12x" stores 12 before it is refused.
template <class I>
bool Number(const Parsed& p, const std::string& key, I& out, std::string& error) {
    auto it = p.values.find(key);
    if (it == p.values.end()) {
        error = key + " is required";
        return false;
    }
    const std::string& t = it->second;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // Both tests are needed: `ec` catches text with no number at the start, such as "" or "+5",
    // and values too large for `I`, while the pointer test catches leftovers, such as the x in
    // "12x".
    if (ec != std::errc() || ptr != t.data() + t.size()) {
        error = key + ": expected a whole number, got \"" + t + "\"";
        return false;
    }
    return true;
}

// The storage the options name: the PostgreSQL database of --database, else the SQLite
// files of the data folder.
std::unique_ptr<Storage> OpenStorage(const Parsed& p, const DataFolder& folder) {
    auto it = p.values.find("--database");
    if (it == p.values.end()) return std::make_unique<SqliteStorage>(folder.Database());
    // The value is never echoed: it may hold the database's password.
    if (!PostgresStorage::IsConnectionString(it->second))
        throw std::invalid_argument(
            "--database takes a PostgreSQL connection string (postgresql://... or key=value)");
    // Exceptions from here reach the handler in `RunCommand`, so a bad connection string ends with
    // exit code 1, not 2.
    return std::make_unique<PostgresStorage>(it->second);
}

// Checks the options before opening the storage, so a refused option leaves the stored accounts
// untouched. After that it starts the server and keeps the calling thread until a stop signal
// arrives.
int Serve(const Parsed& p, const DataFolder& folder, std::ostream& out, std::ostream& err) {
    HttpOptions http;
    if (p.values.count("--host")) http.host = p.values.at("--host");
    std::string error;
    if (p.values.count("--port") && !Number(p, "--port", http.port, error)) {
        err << error << "\n";
        return 2;
    }
    // Port 0 is let through; the port printed at startup is the one `Start` returns, not the one
    // asked for here.
    if (http.port < 0 || http.port > 65535) {
        err << "--port must be 0 to 65535\n";
        return 2;
    }
    if (p.values.count("--threads") && !Number(p, "--threads", http.threads, error)) {
        err << error << "\n";
        return 2;
    }
    http.tls = !p.flags.count("--plain-http");
    // Must come after the host is settled, because the test covers the default host as well as one
    // given with --host. Unencrypted traffic is thus confined to the machine itself.
    if (!http.tls && !IsLoopbackHost(http.host)) {
        err << "--plain-http is only allowed on a loopback address\n";
        return 2;
    }
    http.accessLog = p.flags.count("--access-log") > 0;
    SeedSettings seed;
    if (p.values.count("--newest-area") && !Number(p, "--newest-area", seed.newestArea, error)) {
        err << error << "\n";
        return 2;
    }
    if (seed.newestArea < 1) {
        err << "--newest-area must be 1 or more\n";
        return 2;
    }
    if (p.values.count("--newest-version")) seed.newestVersion = p.values.at("--newest-version");
    // `CheckVersionText` returns an empty string for an acceptable version and the reason
    // otherwise. The check runs on the default too, not just on a value from the command line.
    if (std::string e = CheckVersionText(seed.newestVersion); !e.empty()) {
        err << "--newest-version: " << e << "\n";
        return 2;
    }
    bool ownCert = p.values.count("--cert") || p.values.count("--key");
    // `ownCert` is true when either option is present, so --cert alone gets here and is refused.
    // With neither, the pair in the data folder is used.
    if (ownCert && !(p.values.count("--cert") && p.values.count("--key"))) {
        err << "--cert and --key go together\n";
        return 2;
    }

    // The system clock unless a test names the instant the server's day starts from.
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    if (p.values.count("--start-time")) {
        int64_t start = 0;
        if (!Number(p, "--start-time", start, error)) {
            err << error << "\n";
            return 2;
        }
        // An accepted start lies between 0 and 2147483647. Zero is a valid instant, since the
        // presence of the option, not its value, decides which clock is used.
        if (start < 0 || start > std::numeric_limits<int32_t>::max()) {
            err << "--start-time must be 0 to " << std::numeric_limits<int32_t>::max() << "\n";
            return 2;
        }
        clock = std::make_unique<StartedClock>(start);
    }

    // Locals are destroyed in reverse order, so the server goes first, then the service, then the
    // storage and the clock they work with. Keep these declarations in this order.
    std::unique_ptr<Storage> storage = OpenStorage(p, folder);
    RoleService service(*storage, *clock, ServiceSettings{});
    // Seeding comes before the server starts, so the first request already finds the seeded data.
    service.Seed(seed, folder.FixedPasswords());
    if (http.tls) {
        if (ownCert) {
            http.certFile = p.values.at("--cert");
            http.keyFile = p.values.at("--key");
        } else {
            // A true result means a new pair was made, and the user is told where the certificate
            // is. The paths are set below in either case.
            if (folder.EnsureCertificate(http.host))
                out << "generated " << folder.Certificate().string()
                    << " (give it to the game with --ca)\n";
            http.certFile = folder.Certificate();
            http.keyFile = folder.Key();
        }
    }

    // Signals go to one waiting thread, never into the request threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must run before the server starts: new threads inherit the mask of the thread that creates
    // them, and `sigwait` needs the signals blocked. A signal that arrives during startup stays
    // pending and is picked up by the wait below.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    TuneProcessMemory();
    HttpServer server(service, http);
    int port = server.Start();
    out << "xiuxian-server listening on " << (http.tls ? "https" : "http") << "://"
        << (http.host.find(':') != std::string::npos ? "[" + http.host + "]" : http.host) << ":"
        << port << "/\n"
        << std::flush;
    int sig = 0;
    sigwait(&signals, &sig);
    out << "stopping\n";
    server.Stop();
    return 0;
}

// Each branch checks its own arguments and then makes a single service call that fills `result`;
// the shared end prints it and picks the exit code. A branch that finds a mistake returns before
// its service call.
int Operator(const Parsed& p, const DataFolder& folder, std::ostream& out, std::ostream& err) {
    std::unique_ptr<Storage> storage = OpenStorage(p, folder);
    // Operator commands run on the system clock; --start-time is read only by `Serve`.
    SystemClock clock;
    RoleService service(*storage, clock, ServiceSettings{});
    std::string error;
    RoleService::OperatorResult result;
    const std::string& c = p.command;
    // Returns the exit code as well as printing, so a branch can leave with `return usage(...)`.
    auto usage = [&](const std::string& why) {
        err << c << ": " << why << "\n" << kUsage;
        return 2;
    };
    if (c == "notice") {
        int32_t area = 0;
        if (!Number(p, "--area", area, error)) return usage(error);
        if (!p.values.count("--version") || !p.values.count("--text-file"))
            return usage("--version and --text-file are required");
        std::ifstream in(p.values.at("--text-file"), std::ios::binary);
        if (!in) {
            err << p.values.at("--text-file") << ": cannot open\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string notice = text.str();
        // Drops the line ends that editors leave at the end of a file: "Hello\r\n\n" becomes
        // "Hello". Line breaks inside the text stay.
        while (!notice.empty() && (notice.back() == '\n' || notice.back() == '\r'))
            notice.pop_back();
        // Stays empty without --values-file, which the service can tell apart from a file with no
        // content, passed on as an empty string. Unlike the notice, this text is not trimmed.
        std::optional<std::string> values;
        if (p.values.count("--values-file")) {
            std::ifstream vin(p.values.at("--values-file"), std::ios::binary);
            if (!vin) {
                err << p.values.at("--values-file") << ": cannot open\n";
                return 1;
            }
            std::stringstream v;
            v << vin.rdbuf();
            values = v.str();
        }
        result = service.SetNotice(area, notice, p.values.at("--version"), values);
    } else if (c == "maintenance") {
        if (p.positional.size() != 1 || (p.positional[0] != "on" && p.positional[0] != "off"))
            return usage("say on or off");
        std::optional<std::string> versions;
        if (p.values.count("--versions")) versions = p.values.at("--versions");
        result = service.SetMaintenance(p.positional[0] == "on", versions);
    } else if (c == "event") {
        if (p.positional.size() != 2 ||
            (p.positional[0] != "world-boss" && p.positional[0] != "brawl") ||
            (p.positional[1] != "open" && p.positional[1] != "closed"))
            return usage("say world-boss or brawl, then open or closed");
        // The check above leaves two possible words in each place, so one comparison settles each:
        // what is not world-boss is brawl, and what is not closed is open. The flag passed means
        // closed, so "open" sends false.
        result = service.SetEventClosed(p.positional[0] == "world-boss"
                                            ? core::SharedRecordKind::WorldBoss
                                            : core::SharedRecordKind::Brawl,
                                        p.positional[1] == "closed");
    } else if (c == "credits") {
        int64_t role = 0;
        // Used when --add is absent. `Number` accepts a minus sign, so a negative amount reaches
        // `GrantCredits` as given.
        int add = 1;
        if (!Number(p, "--role-id", role, error)) return usage(error);
        if (p.values.count("--add") && !Number(p, "--add", add, error)) return usage(error);
        result = service.GrantCredits(role, add);
    } else if (c == "impersonate") {
        int64_t role = 0;
        if (!Number(p, "--role-id", role, error)) return usage(error);
        result = service.Impersonate(role);
    } else if (c == "history" || c == "rollback") {
        // Both commands name a stored role by account and area, so these checks are shared;
        // --entry is looked at for rollback only.
        int32_t area = 0;
        if (!p.values.count("--account")) return usage("--account is required");
        if (!Number(p, "--area", area, error)) return usage(error);
        if (c == "history") {
            result = service.ListHistory(p.values.at("--account"), area);
        } else {
            // Left empty when no entry is named, so that `RollBack` can tell "none given" from an
            // entry whose id is 0.
            std::optional<int64_t> entry;
            if (p.values.count("--entry")) {
                int64_t id = 0;
                if (!Number(p, "--entry", id, error)) return usage(error);
                entry = id;
            }
            result = service.RollBack(p.values.at("--account"), area, entry);
        }
    } else if (c == "accounts") {
        // No --area passes an empty value rather than area 0; a malformed number is still refused.
        std::optional<int32_t> area;
        if (p.values.count("--area")) {
            int32_t a = 0;
            if (!Number(p, "--area", a, error)) return usage(error);
            area = a;
        }
        result = service.ListAccounts(area);
    } else if (c == "ban") {
        int64_t role = 0;
        if (!Number(p, "--role-id", role, error)) return usage(error);
        // Without --off the role is banned; with it the same call receives false and lifts the
        // ban.
        result = service.SetBanned(role, !p.flags.count("--off"));
    } else {
        // `RunCommand` sends whatever is not help or serve to `Operator`, so a mistyped command
        // name ends up here.
        return usage("unknown command");
    }
    (result.ok ? out : err) << result.text;
    // Ends the output with one newline where the service's text lacks it; an empty text prints
    // nothing at all. Successful results go to `out` and failed ones to `err`, so a script can
    // separate them.
    if (!result.text.empty() && result.text.back() != '\n') (result.ok ? out : err) << "\n";
    return result.ok ? 0 : 1;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Parsed p;
    std::string error;
    if (!Parse(args, p, error)) {
        err << error << "\n" << kUsage;
        return 2;
    }
    // Answered before --data is demanded, so help works without a data folder.
    if (p.command == "help" || p.command == "--help") {
        out << kUsage;
        return 0;
    }
    if (!p.values.count("--data")) {
        err << "--data DIR is required\n" << kUsage;
        return 2;
    }
    // Exceptions from the folder, the storage, the certificate or the service end here as one line
    // on `err` and exit code 1, instead of ending the process abruptly.
    try {
        DataFolder folder{p.values.at("--data")};
        // Runs ahead of both paths, since each takes its files from this folder; --data is
        // required even when --database keeps the accounts elsewhere.
        folder.Ensure();
        if (p.command == "serve") return Serve(p, folder, out, err);
        return Operator(p, folder, out, err);
    } catch (const std::exception& e) {
        err << "xiuxian-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server
