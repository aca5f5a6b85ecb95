// Text codecs shared by the game and the role server: gzip plus Base64 for save
// strings, server payloads and packed resources; lower-case hex MD5; the reading
// dispatcher for the three historical stored forms (rank record, compressed string,
// legacy DES cipher text); and the two Unix-time conversions.
//
// Two forms of every operation that can fail:
// - the plain form (`DecompressString`, `Decrypt`, ...) returns the text and throws
//   EncryptionCodeError on failure, for callers that handle the failure around a
//   whole step;
// - the checked form (`TryDecompressString`, `TryDecrypt`, ...) never throws and returns
//   a CodecResult whose error says what was wrong and where (byte or character offset).
//   Code running inside the frame loop uses the checked form: an empty text and a
//   corrupt one are then always told apart.
//
// Decompression is capped at kMaxDecompressedBytes (64 MiB) of output. A late-game
// role with full bags is a few MB of JSON at most; the cap leaves a wide margin and
// keeps a gzip bomb in a server record from exhausting memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ratio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace core {

// A value, or the reason it could not be produced.
template <class T>
struct CodecResult {
    bool ok = false;
    T value{};
    std::string error;

    static CodecResult Ok(T v) { return CodecResult{true, std::move(v), {}}; }
    static CodecResult Fail(std::string e) { return CodecResult{false, T{}, std::move(e)}; }
    explicit operator bool() const { return ok; }
};

// Failure of a plain-form codec operation; what() is the same text the checked form
// would have put into CodecResult::error.
class EncryptionCodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Key and initialisation vector of the legacy DES cipher text. The defaults are the
// shipped configuration; a caller holding strings ciphered under other values passes
// its own. Each must be exactly 8 bytes.
struct LegacyCipherSettings {
    std::string key = "MarbleJw";
    std::string iv = "Vexal9Pu";
};

// A date-time with the 100 ns resolution of the stored date-times, on the local wall
// clock (no time zone attached).
using DateTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
using LocalDateTime = std::chrono::local_time<DateTimeTicks>;

class EncryptionCode {
public:
    EncryptionCode() = delete;

    // Output limit of every decompression.
    static constexpr std::size_t kMaxDecompressedBytes = std::size_t{64} * 1024 * 1024;
    // Base64 of a gzip header with no flags and modification time 0: every string
    // CompressString writes starts with it.
    static constexpr std::string_view kCompressedPrefix = "H4sIAAAAAAA";
    // The shorter openings of that prefix the readers look for: a compressed record
    // anywhere in a cloud reply or an upload holds kCompressedMark ("H4sIAA"); a save
    // string is accepted on load when it holds kSaveStringMark ("H4sIAAAA").
    static constexpr std::string_view kCompressedMark = kCompressedPrefix.substr(0, 6);
    static constexpr std::string_view kSaveStringMark = kCompressedPrefix.substr(0, 8);
    // A compact rank record holds this opening of its first key.
    static constexpr std::string_view kRankMarker = "{\"id\":\"";

    // Base64 (standard alphabet, "=" padding, no line breaks) of the gzip of the text.
    static std::string CompressString(std::string_view text);
    // Base64-decodes, gunzips and reads the result as UTF-8. "" gives "".
    static std::string DecompressString(std::string_view text);
    static CodecResult<std::string> TryDecompressString(
        std::string_view text, std::size_t maxBytes = kMaxDecompressedBytes);

    // One gzip member, header without flags and mtime 0, packing at least as small as
    // zlib's default level; any gzip reader reads it.
    static std::string Compress(std::string_view bytes);
    // The content of the gzip member(s) in bytes; stops with an error past maxBytes.
    static std::string Decompress(std::string_view bytes);
    static CodecResult<std::string> TryDecompress(std::string_view bytes,
                                                  std::size_t maxBytes = kMaxDecompressedBytes);

    // MD5 of the bytes as 32 lower-case hex digits.
    static std::string GetMD5(std::string_view sDataIn);

    // The reading dispatcher, first match wins: "" gives ""; a text holding kRankMarker
    // is a rank record (DecryptionRank); a text holding kCompressedPrefix is a
    // compressed string (DecompressString); anything else is legacy cipher text
    // (Decrption).
    static std::string Decrypt(std::string_view zippedString,
                               const LegacyCipherSettings& legacy = {});
    static CodecResult<std::string> TryDecrypt(std::string_view zippedString,
                                               const LegacyCipherSettings& legacy = {});

    // Expands the short quoted tokens of a compact rank record ("a" -> "nickname", ...,
    // "m" -> "丐帮") everywhere in the text, keys and values alike. Never fails.
    static std::string DecryptionRank(std::string_view str);

    // Legacy decryption: Base64, then DES-CBC with PKCS #7 padding, read as UTF-8.
    static std::string Decrption(std::string_view zippedString,
                                 const LegacyCipherSettings& legacy = {});
    static CodecResult<std::string> TryDecrption(std::string_view zippedString,
                                                 const LegacyCipherSettings& legacy = {});

    // 1970-01-01 00:00:00 UTC plus timeStamp seconds, on the wall clock of a zone that
    // is utcOffset ahead of UTC (the game clock runs at UTC+8). Years 1 to 9999 only:
    // the plain form throws outside them.
    static std::chrono::local_seconds GetDateTime(std::int64_t timeStamp,
                                                  std::chrono::seconds utcOffset);
    static CodecResult<std::chrono::local_seconds> TryGetDateTime(std::int64_t timeStamp,
                                                                  std::chrono::seconds utcOffset);
    // Seconds from 1970-01-01 00:00:00 to the date-time, no zone conversion on either
    // side, rounded to the nearest second with halves going to the even neighbour.
    static std::int64_t GetDateTime(LocalDateTime dateTime);

    // The Base64 halves on their own. Decoding skips the whitespace characters space,
    // tab, CR and LF, as the stored strings' original reader did, and refuses anything
    // else outside the alphabet, misplaced padding and a length that is not whole.
    static std::string ToBase64(std::string_view bytes);
    static CodecResult<std::string> FromBase64(std::string_view text);

    // Bytes read as UTF-8 text: every ill-formed sequence becomes U+FFFD, the rest is
    // unchanged, so decoded texts are always valid UTF-8.
    static std::string ReadAsUtf8(std::string bytes);
    // Whether ReadAsUtf8 leaves the bytes as they are.
    static bool IsWellFormedUtf8(std::string_view bytes);
};

}  // namespace core
