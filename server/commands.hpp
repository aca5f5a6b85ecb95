// The command line of xiuxian-server: serving, and the operator's commands, which work
// on the same data folder while the server runs (the database is in WAL mode).
//
//   xiuxian-server [serve] --data DIR [--host ADDR] [--port N] [--cert FILE --key FILE]
//                  [--plain-http] [--threads N] [--newest-area N] [--newest-version V]
//                  [--access-log]
//   xiuxian-server notice      --data DIR --area N --version V --text-file FILE
//   xiuxian-server maintenance --data DIR on|off [--versions "-2.2.80-..."]
//   xiuxian-server credits     --data DIR --role-id N [--add K]
//   xiuxian-server impersonate --data DIR --role-id N
//   xiuxian-server history     --data DIR --account NAME --area N
//   xiuxian-server rollback    --data DIR --account NAME --area N [--entry ID]
//   xiuxian-server accounts    --data DIR [--area N]
//   xiuxian-server ban         --data DIR --role-id N [--off]
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace server {

// Runs one command; returns the process exit status (0 success, 1 failure, 2 usage).
// "serve" blocks until SIGINT or SIGTERM.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace server
