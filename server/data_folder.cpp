/*
 * Prepares what the server keeps on disk: a private folder, a TLS pair and the passwords of the
 * fixed accounts. FixedPasswords reads the JSON file, asks NewFixedPassword for each writable
 * account it lacks and, only when it added one, replaces the file through WritePrivate. Passwords
 * already present are kept, and a file that does not parse raises an error instead of being
 * overwritten. Ensure has to come first, since WritePrivate does not create the folder.
 */
#include "server/data_folder.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/wire/fixed_accounts.hpp"
#include "server/certificate.hpp"
#include "server/credentials.hpp"

namespace server {
namespace {

// The alphabet must hold 1 to 256 signs: with none the remainder divides by zero, with more no
// byte passes the test below. For 26 capitals 256 % 26 is 22, so bytes from 234 up are dropped and
// each letter keeps nine byte values.
std::string RandomFrom(std::string_view alphabet, std::size_t count) {
    std::string out;
    const unsigned size = static_cast<unsigned>(alphabet.size());
    while (out.size() < count) {
        for (unsigned char c : RandomBytes(64)) {
            if (c >= 256 - 256 % size) continue;
            out.push_back(alphabet[c % size]);
            if (out.size() == count) break;
        }
    }
    return out;
}

constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";

// Writes a sibling .tmp file and renames it over the target, so a reader finds the old text or the
// new one, never a half. The sibling shares the folder because a rename cannot cross file systems.
void WritePrivate(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(file.string() + ": cannot create");
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error(file.string() + ": short write");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        throw std::runtime_error(file.string() + ": cannot flush");
    std::filesystem::rename(tmp, file);
}

}  // namespace

std::string NewFixedPassword(const std::string& account) {
    if (account == "HVCDK4309" || account == "HVCDK4310")
        return RandomFrom(kCapitals, 8) + "_" + RandomFrom(kDigits, 4);
    if (account == "YHYFGEKU3") return RandomFrom(kCapitals, 12);
    if (account == "48207316X9City2" || account == "30918427X208813") return RandomFrom(kDigits, 8);
    if (account == "DeifyRank") return RandomFrom(kLetters, 13);
    if (account == "SuoNa") return RandomFrom(kLetters, 9);
    return RandomFrom(kLetters, 12);
}

void DataFolder::Ensure() const {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error(dir.string() + ": " + ec.message());
    // Applied to a folder that already existed too, since create_directories leaves such a
    // folder's mode alone.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
}

bool DataFolder::EnsureCertificate(const std::string& host) const {
    // One file alone counts as missing and both are made anew, since a certificate works only with
    // the key that belongs to it.
    if (std::filesystem::exists(Certificate()) && std::filesystem::exists(Key())) return false;
    std::vector<std::string> ips{"127.0.0.1", "::1"};
    std::vector<std::string> names{"localhost"};
    if (host != "127.0.0.1" && host != "::1" && host != "localhost" && !host.empty() &&
        host != "0.0.0.0" && host != "::") {
        bool numeric = host.find_first_not_of("0123456789.:abcdefABCDEF") == std::string::npos;
        (numeric ? ips : names).push_back(host);
    }
    GenerateSelfSignedCertificate(Certificate(), Key(), ips, names);
    return true;
}

std::map<std::string, std::string> DataFolder::FixedPasswords() const {
    std::map<std::string, std::string> passwords;
    const std::filesystem::path file = FixedAccountsFile();
    if (std::filesystem::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in.good() && !in.eof()) throw std::runtime_error(file.string() + ": cannot read");
        // The false argument turns a syntax error into a discarded value instead of an exception,
        // so the message below can name the file. An empty file ends there as well.
        nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
            throw std::runtime_error(file.string() + ": not a JSON object of account: password");
        for (auto it = parsed.begin(); it != parsed.end(); ++it) {
            if (!it.value().is_string() || it.value().get<std::string>().empty())
                throw std::runtime_error(file.string() + ": " + it.key() +
                                         ": expected a password text");
            passwords[it.key()] = it.value().get<std::string>();
        }
    }
    bool added = false;
    for (const core::FixedAccount& f : core::FixedAccounts()) {
        if (!f.writable) continue;
        std::string name(f.account);
        if (passwords.count(name)) continue;
        passwords[name] = NewFixedPassword(name);
        added = true;
    }
    if (added) {
        nlohmann::json out = nlohmann::json::object();
        // The whole map goes back, so entries for accounts that FixedAccounts does not list
        // survive the rewrite.
        for (const auto& [k, v] : passwords) out[k] = v;
        WritePrivate(file, out.dump(2) + "\n");
    }
    return passwords;
}

}  // namespace server
