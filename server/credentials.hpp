// Secrets of the role server: salted slow password hashes, random tokens and one-time
// passwords, digests and constant-time comparison. Everything here uses OpenSSL's
// generators and primitives; nothing is home-made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// scrypt cost. The default follows the common guidance for interactive logins
// (N = 2^15, r = 8, p = 3, 32 MiB per hash); tests pass a cheap cost.
struct PasswordCost {
    uint64_t N = uint64_t{1} << 15;
    uint64_t r = 8;
    uint64_t p = 3;
};

// n bytes from OpenSSL's CSPRNG; throws std::runtime_error when it cannot deliver,
// since handing out a predictable token would be worse than failing the request.
std::string RandomBytes(std::size_t n);

// Lower-case hex of bytes.
std::string ToHex(std::string_view bytes);

// SHA-256 of bytes (raw 32 bytes).
std::string Sha256(std::string_view bytes);

// Equal length and equal bytes, in time independent of where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// A login token: 256 random bits as 64 hex digits.
std::string NewToken();

// A one-time password for the operator's impersonation: 20 characters of letters and
// digits (about 119 bits).
std::string NewOneTimePassword();

// "scrypt$N$r$p$<salt hex>$<key hex>" with a fresh 16-byte salt.
std::string HashPassword(std::string_view password, const PasswordCost& cost);

// Whether password matches the encoded hash. A malformed encoding never matches.
// Unavailable: the hash could not be computed (scrypt could not have its memory), which
// says nothing of the password.
enum class PasswordCheck { Match, Mismatch, Unavailable };
PasswordCheck CheckPassword(std::string_view password, std::string_view encoded);
bool VerifyPassword(std::string_view password, std::string_view encoded);

// The memory one scrypt of this cost takes (its 128 * r * (N + p) bytes).
std::size_t ScryptBytes(const PasswordCost& cost);

// The cost an encoded hash was made with, or nothing when it is malformed.
std::optional<PasswordCost> HashCost(std::string_view encoded);

}  // namespace server
