// The text codec's readers: every stored form (compressed string, legacy cipher text,
// rank record), the dispatcher over them, raw gzip and Base64. Each must turn any input
// into a value or a clear error; a value must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/codec/encryption_code.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A small cap keeps each run fast; the cap itself is one of the paths under test.
    constexpr std::size_t kCap = 1 << 20;
    auto dispatched = core::EncryptionCode::TryDecrypt(text);
    if (!dispatched.ok && dispatched.error.empty()) std::abort();
    auto unzipped = core::EncryptionCode::TryDecompressString(text, kCap);
    if (unzipped.ok && unzipped.value.size() > kCap) std::abort();
    auto raw = core::EncryptionCode::TryDecompress(text, kCap);
    if (raw.ok && raw.value.size() > kCap) std::abort();
    core::EncryptionCode::TryDecrption(text);
    core::EncryptionCode::DecryptionRank(text);
    auto decoded = core::EncryptionCode::FromBase64(text);
    if (decoded.ok &&
        core::EncryptionCode::FromBase64(core::EncryptionCode::ToBase64(decoded.value)).value !=
            decoded.value)
        std::abort();
    // Whatever a compressed string holds comes back (as UTF-8 text).
    auto round =
        core::EncryptionCode::TryDecompressString(core::EncryptionCode::CompressString(text));
    if (!round.ok || round.value != core::EncryptionCode::ReadAsUtf8(std::string(text)))
        std::abort();
    core::EncryptionCode::GetMD5(text);

    // The input as the bytes under the Base64, so gzip and the cipher are reached
    // without the fuzzer having to spell Base64.
    const std::string encoded = core::EncryptionCode::ToBase64(text);
    core::EncryptionCode::TryDecompressString(encoded, kCap);
    core::EncryptionCode::TryDecrption(encoded);
    // Two gzip members read as their contents one after the other.
    const std::string_view first = text.substr(0, text.size() / 2),
                           second = text.substr(text.size() / 2);
    auto both = core::EncryptionCode::TryDecompress(core::EncryptionCode::Compress(first) +
                                                    core::EncryptionCode::Compress(second));
    if (!both.ok || both.value != text) std::abort();
    // A compressed string with one byte changed reads or fails with a reason.
    if (!text.empty()) {
        std::string damaged = core::EncryptionCode::Compress(text);
        damaged[static_cast<unsigned char>(text[0]) % damaged.size()] ^=
            static_cast<char>(text.back() | 1);
        auto read = core::EncryptionCode::TryDecompress(damaged, kCap);
        if (!read.ok && read.error.empty()) std::abort();
    }
    return 0;
}
