/*
 * Turns passwords into salted scrypt texts and checks them again, and makes tokens, one-time
 * passwords and digests with OpenSSL's functions. HashPassword draws a salt, runs Scrypt and joins
 * cost, salt and key with dollar signs. CheckPassword has Parse take such a text apart, derives
 * the key again from the parsed salt and cost, and compares. Both directions share Scrypt and the
 * two size constants, so changing a size makes stored hashes fail to parse.
 */
#include "server/credentials.hpp"

#include <charconv>
#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace server {
namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kKeyBytes = 32;
// Highest cost an encoded hash may ask for; a corrupt row must not make one login
// allocate gigabytes.
constexpr uint64_t kMaxN = uint64_t{1} << 20;
constexpr uint64_t kMaxR = 32;
constexpr uint64_t kMaxP = 16;

// Takes lower-case digits only, the form ToHex writes, and refuses an odd length. On failure out
// may hold the bytes decoded so far; empty text succeeds with an empty out, so Parse checks the
// sizes itself.
bool FromHex(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    out.reserve(hex.size() / 2);
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

bool Scrypt(std::string_view password, std::string_view salt, const PasswordCost& cost,
            std::string& key) {
    key.assign(kKeyBytes, '\0');
    // Room for scrypt's 128 * r * (N + p) bytes plus OpenSSL's own slack.
    uint64_t maxmem = 128 * cost.r * (cost.N + cost.p) + (uint64_t{1} << 20);
    return EVP_PBE_scrypt(password.data(), password.size(),
                          reinterpret_cast<const unsigned char*>(salt.data()), salt.size(), cost.N,
                          cost.r, cost.p, maxmem, reinterpret_cast<unsigned char*>(key.data()),
                          key.size()) == 1;
}

struct Parsed {
    PasswordCost cost;
    std::string salt;
    std::string key;
};

std::optional<Parsed> Parse(std::string_view encoded) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t pos = encoded.find('$', start);
        parts.push_back(encoded.substr(start, pos == std::string_view::npos ? pos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    if (parts.size() != 6 || parts[0] != "scrypt") return std::nullopt;
    Parsed p;
    uint64_t* targets[3] = {&p.cost.N, &p.cost.r, &p.cost.p};
    for (int i = 0; i < 3; ++i) {
        std::string_view t = parts[1 + i];
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), *targets[i]);
        // from_chars stops at the first non-digit, so "8x" would pass as 8 without the end check.
        // An empty field or a number past 64 bits sets ec.
        if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    }
    // A power of two shares no bit with its predecessor: 32768 & 32767 is 0, while 24 & 23 is 16
    // and is refused.
    if (p.cost.N < 2 || (p.cost.N & (p.cost.N - 1)) != 0 || p.cost.N > kMaxN) return std::nullopt;
    if (p.cost.r == 0 || p.cost.r > kMaxR || p.cost.p == 0 || p.cost.p > kMaxP) return std::nullopt;
    if (!FromHex(parts[4], p.salt) || !FromHex(parts[5], p.key)) return std::nullopt;
    if (p.salt.size() != kSaltBytes || p.key.size() != kKeyBytes) return std::nullopt;
    return p;
}

}  // namespace

std::string RandomBytes(std::size_t n) {
    std::string out(n, '\0');
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("the random generator failed");
    return out;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type keeps both indexes within 0 to 15: byte 0xAF gives 10 and 15, so "af". A
    // negative char would index before the table.
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

std::string Sha256(std::string_view bytes) {
    std::string out(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
           reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string NewToken() { return ToHex(RandomBytes(32)); }

std::string NewOneTimePassword() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";  // 57 signs, no look-alikes
    constexpr unsigned kSize = sizeof(kAlphabet) - 1;
    std::string out;
    // 256 % 57 is 28, so bytes from 228 up are dropped and each sign keeps exactly four byte
    // values. A batch may then yield fewer than 20 signs, in which case the loop draws another.
    while (out.size() < 20) {
        for (unsigned char c : RandomBytes(32)) {
            // Rejection keeps every sign equally likely.
            if (c >= 256 - 256 % kSize) continue;
            out.push_back(kAlphabet[c % kSize]);
            if (out.size() == 20) break;
        }
    }
    return out;
}

// The cost must stay inside the limits Parse enforces: with a larger N the text would still be
// made, but CheckPassword would answer Mismatch even for the right password.
std::string HashPassword(std::string_view password, const PasswordCost& cost) {
    std::string salt = RandomBytes(kSaltBytes);
    std::string key;
    if (!Scrypt(password, salt, cost, key)) throw std::runtime_error("scrypt failed");
    return "scrypt$" + std::to_string(cost.N) + "$" + std::to_string(cost.r) + "$" +
           std::to_string(cost.p) + "$" + ToHex(salt) + "$" + ToHex(key);
}

PasswordCheck CheckPassword(std::string_view password, std::string_view encoded) {
    std::optional<Parsed> p = Parse(encoded);
    if (!p) return PasswordCheck::Mismatch;
    std::string key;
    // The cost was checked by Parse, so a failure here is scrypt's allocation failing.
    if (!Scrypt(password, p->salt, p->cost, key)) return PasswordCheck::Unavailable;
    return ConstantTimeEquals(key, p->key) ? PasswordCheck::Match : PasswordCheck::Mismatch;
}

// Unavailable comes out as false too, so a caller that must tell a wrong password from a lack of
// memory needs CheckPassword.
bool VerifyPassword(std::string_view password, std::string_view encoded) {
    return CheckPassword(password, encoded) == PasswordCheck::Match;
}

// The default cost gives 128 * 8 * (32768 + 3) = 33,557,504 bytes; the 1 MiB of slack that Scrypt
// allows on top is not counted.
std::size_t ScryptBytes(const PasswordCost& cost) {
    return static_cast<std::size_t>(128 * cost.r * (cost.N + cost.p));
}

std::optional<PasswordCost> HashCost(std::string_view encoded) {
    std::optional<Parsed> p = Parse(encoded);
    if (!p) return std::nullopt;
    return p->cost;
}

}  // namespace server
