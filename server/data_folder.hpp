// The server's data folder: the database, the TLS pair and the passwords of the fixed
// accounts. What is missing is created on first start; what exists is kept.
//
//   DIR/roles.sqlite3        the main database (WAL: also DIR/roles.sqlite3-wal, -shm)
//   DIR/roles-saves<k>.sqlite3  the save databases beside it (see sqlite_storage.hpp)
//   DIR/cert.pem, key.pem    the generated self-signed certificate and its key (0600)
//   DIR/fixed-accounts.json  {"account": "password", ...} of the fixed accounts (0600);
//                            the game's configuration carries the same passwords
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace server {

struct DataFolder {
    std::filesystem::path dir;

    std::filesystem::path Database() const { return dir / "roles.sqlite3"; }
    std::filesystem::path Certificate() const { return dir / "cert.pem"; }
    std::filesystem::path Key() const { return dir / "key.pem"; }
    std::filesystem::path FixedAccountsFile() const { return dir / "fixed-accounts.json"; }

    // Creates the folder (0700) when missing. Throws naming the folder on failure.
    void Ensure() const;
    // Generates cert.pem and key.pem unless both exist; the names are the loopback
    // addresses, "localhost" and the listening host. Returns whether it generated them.
    bool EnsureCertificate(const std::string& host) const;
    // Reads fixed-accounts.json, adding a random password of the expected form for
    // every fixed account it lacks (and writing the file back when it added any).
    // Throws naming the file and the reason when it does not read.
    std::map<std::string, std::string> FixedPasswords() const;
};

// A random password in the form the game's configuration expects for that account.
std::string NewFixedPassword(const std::string& account);

}  // namespace server
