// The server executable in a process of its own (see ServerProcess in harness.hpp):
// built into the server's tests only, which know where the executable is.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/server/harness.hpp"

namespace servertest {

ServerProcess::ServerProcess(const std::string& conninfo, const std::filesystem::path& dataDir,
                             const std::vector<std::string>& extra) {
    std::filesystem::create_directories(dataDir);
    {
        nlohmann::json passwords = nlohmann::json::object();
        for (const auto& [account, password] : TestFixedPasswords()) passwords[account] = password;
        std::ofstream(dataDir / "fixed-accounts.json") << passwords.dump();
    }
    std::vector<std::string> args{XIUXIAN_SERVER_BINARY, "serve",        "--data",
                                  dataDir.string(),      "--plain-http", "--host",
                                  "127.0.0.1",           "--port",       "0"};
    if (!conninfo.empty()) args.insert(args.end(), {"--database", conninfo});
    args.insert(args.end(), extra.begin(), extra.end());
    child_ = std::make_unique<testsupport::ServerChild>(args);
}

int ServerProcess::Port() const { return child_->Port(); }

void ServerProcess::Kill() { child_->Kill(); }

ServerProcess::~ServerProcess() {
    // A stop that hangs is a fault of its own, not this test's to wait out.
    if (!child_->Stop()) ADD_FAILURE() << "the server process did not stop on SIGTERM";
}

}  // namespace servertest
