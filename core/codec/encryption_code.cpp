#include "core/codec/encryption_code.hpp"

#include <libdeflate.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "core/text/utf8.hpp"

namespace core {

namespace {

// ---------------------------------------------------------------------------------
// Base64

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

bool IsBase64Space(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string DescribeChar(unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (c >= 0x21 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
}

// ---------------------------------------------------------------------------------
// UTF-8

// Length of the well-formed sequence at p (1 to 4), or 0 when ill-formed; then bad is
// the length of its maximal well-formed prefix (at least 1), which is replaced by one
// U+FFFD as the Unicode standard recommends.
std::size_t SequenceLength(const unsigned char* p, std::size_t n, std::size_t& bad) {
    const unsigned char c0 = p[0];
    if (c0 < 0x80) return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        need = 1;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        need = 2;
        if (c0 == 0xE0) lo = 0xA0;
        if (c0 == 0xED) hi = 0x9F;  // no UTF-16 surrogates
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        need = 3;
        if (c0 == 0xF0) lo = 0x90;
        if (c0 == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
    } else {
        bad = 1;
        return 0;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if (i >= n) {
            bad = i;
            return 0;
        }
        const unsigned char c = p[i];
        const unsigned char l = i == 1 ? lo : 0x80;
        const unsigned char h = i == 1 ? hi : 0xBF;
        if (c < l || c > h) {
            bad = i;
            return 0;
        }
    }
    return need + 1;
}

// Index of the first ill-formed byte, or n when all is well-formed.
std::size_t FirstInvalidUtf8(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time: the JSON of a save is mostly ASCII. A word
        // with a high bit still tells how many plain bytes lead it.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            const std::uint64_t high = word & 0x8080808080808080ull;
            if (high != 0) {
                i += static_cast<std::size_t>(std::countr_zero(high)) / 8;
                break;
            }
            i += 8;
        }
        if (i >= n) break;
        const unsigned char c0 = p[i];
        if (c0 < 0x80) {
            ++i;
            continue;
        }
        // The rest is mostly Chinese: three bytes whose lead admits any two continuation
        // bytes (not E0, which has a floor, nor ED, which borders the surrogates).
        if (i + 3 <= n && c0 >= 0xE1 && c0 <= 0xEF && c0 != 0xED && (p[i + 1] & 0xC0) == 0x80 &&
            (p[i + 2] & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        std::size_t bad = 0;
        const std::size_t len = SequenceLength(p + i, n - i, bad);
        if (len == 0) return i;
        i += len;
    }
    return n;
}

// ---------------------------------------------------------------------------------
// gzip

std::string ZlibMessage(const z_stream& zs, int code) {
    if (zs.msg != nullptr) return zs.msg;
    switch (code) {
        case Z_MEM_ERROR:
            return "out of memory";
        case Z_BUF_ERROR:
            return "data ends before the end of the stream";
        case Z_DATA_ERROR:
            return "invalid data";
        case Z_STREAM_ERROR:
            return "invalid stream state";
        default:
            return "zlib error " + std::to_string(code);
    }
}

// ---------------------------------------------------------------------------------
// gzip through the whole-buffer compressor and decompressor

constexpr std::size_t kGzipHeaderBytes = 10;
constexpr std::size_t kGzipTrailerBytes = 8;  // CRC-32 and the content size mod 2^32
constexpr unsigned char kGzipHeaderCrcFlag = 0x02;
// On save texts this level packs a few per cent smaller than zlib's default level did,
// and about a tenth faster than the next one up.
constexpr int kCompressionLevel = 5;
// Below about a kilobyte zlib's output is the smaller one (by three bytes or so).
constexpr std::size_t kShortTextBytes = 1024;
// Deflate can at best turn two bits into a match of 258 bytes, so a member of n bytes
// holds no more than 1032 n bytes: a stated size beyond that is a lie not worth
// allocating for.
constexpr std::size_t kMaxDeflateRatio = 1032;

std::size_t MaxInflatedBytes(std::size_t memberBytes) {
    return memberBytes > std::numeric_limits<std::size_t>::max() / kMaxDeflateRatio
               ? std::numeric_limits<std::size_t>::max()
               : memberBytes * kMaxDeflateRatio;
}

std::uint32_t ReadLe32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
           (std::uint32_t{b[3]} << 24);
}

// One compressor and one decompressor per thread (the role server reads and writes on
// several): setting them up costs more than packing a small text.
struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_compressor* Compressor() {
    thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor;
    if (!compressor) compressor.reset(libdeflate_alloc_compressor(kCompressionLevel));
    if (!compressor) throw std::bad_alloc();
    return compressor.get();
}

libdeflate_decompressor* Decompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor;
    if (!decompressor) decompressor.reset(libdeflate_alloc_decompressor());
    if (!decompressor) throw std::bad_alloc();
    return decompressor.get();
}

// ---------------------------------------------------------------------------------
// DES through OpenSSL 3: DES lives in the "legacy" provider, which is not loaded by
// default. It is loaded into a library context of its own, together with the default
// provider, so the rest of the process keeps OpenSSL's ordinary configuration.

class LegacyCipherLibrary {
public:
    LegacyCipherLibrary() {
        context_ = OSSL_LIB_CTX_new();
        if (context_ == nullptr) {
            error_ = "OpenSSL could not create a library context";
            return;
        }
        default_ = OSSL_PROVIDER_load(context_, "default");
        legacy_ = OSSL_PROVIDER_load(context_, "legacy");
        if (default_ == nullptr || legacy_ == nullptr) {
            error_ = std::string("the OpenSSL \"") + (legacy_ == nullptr ? "legacy" : "default") +
                     "\" provider is not available, so legacy DES strings cannot be read" +
                     OpenSslReason();
            return;
        }
        cipher_ = EVP_CIPHER_fetch(context_, "DES-CBC", nullptr);
        if (cipher_ == nullptr) error_ = "OpenSSL offers no DES-CBC cipher" + OpenSslReason();
    }
    ~LegacyCipherLibrary() {
        EVP_CIPHER_free(cipher_);
        if (legacy_ != nullptr) OSSL_PROVIDER_unload(legacy_);
        if (default_ != nullptr) OSSL_PROVIDER_unload(default_);
        OSSL_LIB_CTX_free(context_);
    }
    LegacyCipherLibrary(const LegacyCipherLibrary&) = delete;
    LegacyCipherLibrary& operator=(const LegacyCipherLibrary&) = delete;

    const EVP_CIPHER* cipher() const { return cipher_; }
    const std::string& error() const { return error_; }

    static std::string OpenSslReason() {
        const unsigned long code = ERR_get_error();
        ERR_clear_error();
        if (code == 0) return "";
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        return std::string(" (") + text + ")";
    }

private:
    OSSL_LIB_CTX* context_ = nullptr;
    OSSL_PROVIDER* default_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
    EVP_CIPHER* cipher_ = nullptr;
    std::string error_;
};

const LegacyCipherLibrary& Legacy() {
    static const LegacyCipherLibrary library;
    return library;
}

// ---------------------------------------------------------------------------------
// Rank records

struct RankToken {
    std::string_view shortToken;
    std::string_view longToken;
};
constexpr RankToken kRankTokens[] = {
    {"\"a\"", "\"nickname\""},    {"\"b\"", "\"artstr\""},       {"\"c\"", "\"pvpScore\""},
    {"\"d\"", "\"answerScore\""}, {"\"e\"", "\"endlessScore\""}, {"\"f\"", "\"level\""},
    {"\"g\"", "\"iconpath\""},    {"\"h\"", "\"少林\""},         {"\"i\"", "\"星宿\""},
    {"\"j\"", "\"天山\""},        {"\"k\"", "\"明教\""},         {"\"l\"", "\"慕容\""},
    {"\"m\"", "\"丐帮\""},
};

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t pos = text.find(from);
    if (pos == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (pos != std::string::npos) {
        out.append(text, start, pos - start);
        out.append(to);
        start = pos + from.size();
        pos = text.find(from, start);
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

// Seconds from 1970-01-01 00:00:00 to 0001-01-01 00:00:00 and to 9999-12-31 23:59:59.
constexpr std::int64_t kFirstSecond = -62135596800;
constexpr std::int64_t kLastSecond = 253402300799;

template <class T>
T OrThrow(CodecResult<T> result) {
    if (!result.ok) throw EncryptionCodeError(result.error);
    return std::move(result.value);
}

}  // namespace

// -------------------------------------------------------------------------------------
// Base64

std::string EncryptionCode::ToBase64(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::string out((n + 2) / 3 * 4, '=');
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v =
            (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    if (n - i == 1) {
        const std::uint32_t v = std::uint32_t{p[i]} << 16;
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
    } else if (n - i == 2) {
        const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
    }
    return out;
}

CodecResult<std::string> EncryptionCode::FromBase64(std::string_view text) {
    using R = CodecResult<std::string>;
    // Every four alphabet characters give at most three bytes.
    std::string out(text.size() / 4 * 3, '\0');
    char* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    // The bulk: whole groups of four alphabet characters. The first space, padding or
    // stray character hands over to the careful reader below, at a group boundary.
    for (; i + 4 <= text.size(); i += 4) {
        const int a = kDecode[in[i]], b = kDecode[in[i + 1]], c = kDecode[in[i + 2]],
                  d = kDecode[in[i + 3]];
        if ((a | b | c | d) < 0) break;
        const auto v = static_cast<std::uint32_t>((a << 18) | (b << 12) | (c << 6) | d);
        o[0] = static_cast<char>(v >> 16);
        o[1] = static_cast<char>((v >> 8) & 0xFF);
        o[2] = static_cast<char>(v & 0xFF);
        o += 3;
    }
    std::uint32_t acc = 0;
    int count = 0;       // characters of the current group of four
    int padding = 0;     // "=" seen in the current group
    bool ended = false;  // a padded group has closed the data
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsBase64Space(c)) continue;
        if (ended)
            return R::Fail("Base64: " + DescribeChar(c) + " at character " + std::to_string(i) +
                           " follows the closing padding");
        if (c == '=') {
            if (count < 2)
                return R::Fail("Base64: padding '=' at character " + std::to_string(i) +
                               " stands too early in its group of four");
            ++padding;
            acc <<= 6;
        } else {
            const int v = kDecode[c];
            if (v < 0)
                return R::Fail("Base64: invalid " + DescribeChar(c) + " at character " +
                               std::to_string(i));
            if (padding > 0)
                return R::Fail("Base64: " + DescribeChar(c) + " at character " + std::to_string(i) +
                               " follows padding '='");
            acc = (acc << 6) | static_cast<std::uint32_t>(v);
        }
        if (++count == 4) {
            *o++ = static_cast<char>(acc >> 16);
            if (padding < 2) *o++ = static_cast<char>((acc >> 8) & 0xFF);
            if (padding < 1) *o++ = static_cast<char>(acc & 0xFF);
            ended = padding > 0;
            count = 0;
            padding = 0;
            acc = 0;
        }
    }
    if (count != 0)
        return R::Fail("Base64: the text ends inside a group of four characters (truncated?)");
    out.resize(static_cast<std::size_t>(o - out.data()));
    return R::Ok(std::move(out));
}

// -------------------------------------------------------------------------------------
// UTF-8

bool EncryptionCode::IsWellFormedUtf8(std::string_view bytes) {
    return core::IsWellFormedUtf8(bytes);
}

std::string EncryptionCode::ReadAsUtf8(std::string bytes) {
    // The usual case, checked many bytes at a time; the byte-wise walk below finds where
    // an ill-formed text goes wrong.
    if (core::IsWellFormedUtf8(bytes)) return bytes;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = FirstInvalidUtf8(p, n);
    if (i == n) return bytes;
    std::string out(bytes, 0, i);
    out.reserve(n + 16);
    while (i < n) {
        std::size_t bad = 0;
        const std::size_t len = SequenceLength(p + i, n - i, bad);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(bytes, i, len);
            i += len;
        }
    }
    return out;
}

// -------------------------------------------------------------------------------------
// gzip

namespace {

// The streaming reader: slower than the whole-buffer one, but it names what is wrong
// and where, so it reads every input the fast reader refuses and gives the diagnosis.
CodecResult<std::string> InflateWithZlib(std::string_view bytes, std::size_t maxBytes) {
    using R = CodecResult<std::string>;
    z_stream zs{};
    int code = inflateInit2(&zs, 15 + 16);  // gzip members only
    if (code != Z_OK) return R::Fail("gzip: " + ZlibMessage(zs, code));
    std::string out;
    // JSON usually packs to a tenth or less; start there and grow geometrically.
    out.resize(std::min<std::size_t>(maxBytes + 1, std::max<std::size_t>(bytes.size() * 8, 4096)));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    std::size_t produced = 0;
    std::string failure;
    for (;;) {
        if (zs.avail_in == 0 && inLeft > 0) {
            zs.avail_in = static_cast<uInt>(std::min<std::size_t>(inLeft, 1u << 30));
            inLeft -= zs.avail_in;
        }
        if (produced == out.size()) {
            if (out.size() > maxBytes) {
                failure =
                    "gzip: the content exceeds the limit of " + std::to_string(maxBytes) + " bytes";
                break;
            }
            out.resize(std::min<std::size_t>(maxBytes + 1, out.size() * 2));
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        const std::size_t room = std::min<std::size_t>(out.size() - produced, 1u << 30);
        zs.avail_out = static_cast<uInt>(room);
        code = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        const std::size_t consumed = bytes.size() - inLeft - zs.avail_in;
        if (code == Z_STREAM_END) {
            if (produced > maxBytes) {
                failure =
                    "gzip: the content exceeds the limit of " + std::to_string(maxBytes) + " bytes";
                break;
            }
            if (consumed == bytes.size()) break;
            // Concatenated members read as one content; anything else after a member is
            // damage and is refused below by the header check of the next member.
            inflateReset(&zs);
            continue;
        }
        if (code == Z_OK) continue;
        if (code == Z_BUF_ERROR && zs.avail_out == 0) continue;  // needs more room
        if (code == Z_BUF_ERROR && zs.avail_in == 0 && inLeft == 0) {
            failure = "gzip: the data ends at byte " + std::to_string(consumed) +
                      " before the end of the member (truncated)";
        } else {
            failure = "gzip: " + ZlibMessage(zs, code) + " near byte " + std::to_string(consumed);
        }
        break;
    }
    inflateEnd(&zs);
    if (!failure.empty()) return R::Fail(std::move(failure));
    out.resize(produced);
    return R::Ok(std::move(out));
}

// Short texts: zlib frames them a few bytes tighter, and at this size the speed of
// either is lost in the set-up.
std::string DeflateWithZlib(std::string_view bytes) {
    z_stream zs{};
    // 15 + 16: a gzip wrapper. Without a header record zlib writes no flags and an mtime
    // of 0.
    int code = deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    if (code == Z_MEM_ERROR) throw std::bad_alloc();
    if (code != Z_OK) throw EncryptionCodeError("gzip: " + ZlibMessage(zs, code));
    std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    std::size_t inLeft = bytes.size();
    // The bound covers one call, but avail_in is 32-bit: feed huge inputs in slices.
    do {
        const uInt slice = static_cast<uInt>(std::min<std::size_t>(inLeft, 1u << 30));
        zs.avail_in = slice;
        inLeft -= slice;
        zs.avail_out = static_cast<uInt>(
            std::min<std::size_t>(out.size() - zs.total_out, std::numeric_limits<uInt>::max()));
        code = deflate(&zs, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    } while (inLeft > 0 && code == Z_OK);
    const std::string message = ZlibMessage(zs, code);
    const std::size_t written = zs.total_out;
    deflateEnd(&zs);
    if (code == Z_MEM_ERROR) throw std::bad_alloc();
    if (code != Z_STREAM_END) throw EncryptionCodeError("gzip: " + message);
    out.resize(written);
    return out;
}

}  // namespace

std::string EncryptionCode::Compress(std::string_view bytes) {
    if (bytes.size() < kShortTextBytes) return DeflateWithZlib(bytes);
    libdeflate_compressor* compressor = Compressor();
    std::string out(libdeflate_gzip_compress_bound(compressor, bytes.size()), '\0');
    const std::size_t written =
        libdeflate_gzip_compress(compressor, bytes.data(), bytes.size(), out.data(), out.size());
    if (written < kGzipHeaderBytes + kGzipTrailerBytes)
        throw EncryptionCodeError("gzip: the compressed data did not fit its own bound");
    // No flags and mtime 0 give every result the fixed Base64 opening kCompressedPrefix.
    // The operating-system byte says Unix, as every string written before did, so a
    // content packs to the same header whichever build wrote it.
    out[8] = '\0';  // XFL: the default level
    out[9] = '\3';  // OS: Unix
    out.resize(written);
    return out;
}

CodecResult<std::string> EncryptionCode::TryDecompress(std::string_view bytes,
                                                       std::size_t maxBytes) {
    using R = CodecResult<std::string>;
    if (bytes.empty()) return R::Fail("gzip: no data (an empty text is not a gzip member)");
    libdeflate_decompressor* decompressor = Decompressor();
    // The size the last member states, mod 2^32: exact for the usual single member, a
    // first guess for others. It comes from outside, so it only sizes the buffer; the
    // limit and the member's own check decide.
    const std::uint32_t stated = bytes.size() >= 4 ? ReadLe32(bytes.data() + bytes.size() - 4) : 0;
    std::string out;
    std::size_t produced = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view member = bytes.substr(at);
        // Short or odd members (a header checksum, which the fast reader skips unchecked)
        // and anything the fast reader refuses go to the streaming reader, whose result
        // and message stand.
        if (member.size() < kGzipHeaderBytes + kGzipTrailerBytes ||
            (static_cast<unsigned char>(member[3]) & kGzipHeaderCrcFlag) != 0)
            return InflateWithZlib(bytes, maxBytes);
        const std::size_t left = maxBytes - produced;
        std::size_t room =
            std::min({static_cast<std::size_t>(stated), left, MaxInflatedBytes(member.size())});
        for (;;) {
            if (out.size() < produced + room) out.resize(produced + room);
            std::size_t used = 0;
            std::size_t made = 0;
            const libdeflate_result result =
                libdeflate_gzip_decompress_ex(decompressor, member.data(), member.size(),
                                              out.data() + produced, room, &used, &made);
            if (result == LIBDEFLATE_SUCCESS) {
                produced += made;
                at += used;
                break;
            }
            if (result != LIBDEFLATE_INSUFFICIENT_SPACE) return InflateWithZlib(bytes, maxBytes);
            if (room >= left) {
                return R::Fail("gzip: the content exceeds the limit of " +
                               std::to_string(maxBytes) + " bytes");
            }
            // A stated size that was too small (a later member's, or a wrong one).
            room = room > left / 2 ? left : std::max<std::size_t>(room * 2, 4096);
            room = std::min(room, left);
        }
    }
    out.resize(produced);
    return R::Ok(std::move(out));
}

std::string EncryptionCode::Decompress(std::string_view bytes) {
    return OrThrow(TryDecompress(bytes));
}

std::string EncryptionCode::CompressString(std::string_view text) {
    return ToBase64(Compress(text));
}

CodecResult<std::string> EncryptionCode::TryDecompressString(std::string_view text,
                                                             std::size_t maxBytes) {
    using R = CodecResult<std::string>;
    if (text.empty()) return R::Ok("");
    CodecResult<std::string> raw = FromBase64(text);
    if (!raw.ok) return raw;
    CodecResult<std::string> content = TryDecompress(raw.value, maxBytes);
    if (!content.ok) return content;
    return R::Ok(ReadAsUtf8(std::move(content.value)));
}

std::string EncryptionCode::DecompressString(std::string_view text) {
    return OrThrow(TryDecompressString(text));
}

// -------------------------------------------------------------------------------------
// MD5

std::string EncryptionCode::GetMD5(std::string_view sDataIn) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(sDataIn.data(), sDataIn.size(), digest, &length, EVP_md5(), nullptr) != 1 ||
        length != 16) {
        throw EncryptionCodeError("MD5 is not available from OpenSSL" +
                                  LegacyCipherLibrary::OpenSslReason());
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(32, '0');
    for (unsigned int i = 0; i < 16; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    return out;
}

// -------------------------------------------------------------------------------------
// Legacy DES

CodecResult<std::string> EncryptionCode::TryDecrption(std::string_view zippedString,
                                                      const LegacyCipherSettings& legacy) {
    using R = CodecResult<std::string>;
    if (legacy.key.size() != 8 || legacy.iv.size() != 8) {
        return R::Fail(
            "DES: the legacy key and initialisation vector must be 8 bytes each (they are " +
            std::to_string(legacy.key.size()) + " and " + std::to_string(legacy.iv.size()) + ")");
    }
    CodecResult<std::string> raw = FromBase64(zippedString);
    if (!raw.ok) return raw;
    const std::string& cipherText = raw.value;
    if (cipherText.empty() || cipherText.size() % 8 != 0) {
        return R::Fail("DES: the cipher text is " + std::to_string(cipherText.size()) +
                       " bytes, not a whole number of 8-byte blocks");
    }
    const LegacyCipherLibrary& library = Legacy();
    if (library.cipher() == nullptr) return R::Fail("DES: " + library.error());

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) throw std::bad_alloc();
    std::string plain(cipherText.size() + 8, '\0');
    int part = 0;
    int total = 0;
    bool good =
        EVP_DecryptInit_ex2(ctx, library.cipher(),
                            reinterpret_cast<const unsigned char*>(legacy.key.data()),
                            reinterpret_cast<const unsigned char*>(legacy.iv.data()), nullptr) == 1;
    good = good && EVP_CIPHER_CTX_set_padding(ctx, 1) == 1;
    good = good && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &part,
                                     reinterpret_cast<const unsigned char*>(cipherText.data()),
                                     static_cast<int>(cipherText.size())) == 1;
    total = part;
    const bool finalGood =
        good && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + total,
                                    &part) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!good)
        return R::Fail("DES: the cipher could not run" + LegacyCipherLibrary::OpenSslReason());
    if (!finalGood) {
        ERR_clear_error();
        return R::Fail("DES: wrong padding after deciphering (damaged text or another key)");
    }
    total += part;
    plain.resize(static_cast<std::size_t>(total));
    return R::Ok(ReadAsUtf8(std::move(plain)));
}

std::string EncryptionCode::Decrption(std::string_view zippedString,
                                      const LegacyCipherSettings& legacy) {
    return OrThrow(TryDecrption(zippedString, legacy));
}

// -------------------------------------------------------------------------------------
// Dispatcher and rank records

std::string EncryptionCode::DecryptionRank(std::string_view str) {
    std::string text(str);
    for (const RankToken& token : kRankTokens) ReplaceAll(text, token.shortToken, token.longToken);
    return text;
}

CodecResult<std::string> EncryptionCode::TryDecrypt(std::string_view zippedString,
                                                    const LegacyCipherSettings& legacy) {
    using R = CodecResult<std::string>;
    if (zippedString.empty()) return R::Ok("");
    if (zippedString.find(kRankMarker) != std::string_view::npos)
        return R::Ok(DecryptionRank(zippedString));
    if (zippedString.find(kCompressedPrefix) != std::string_view::npos)
        return TryDecompressString(zippedString);
    return TryDecrption(zippedString, legacy);
}

std::string EncryptionCode::Decrypt(std::string_view zippedString,
                                    const LegacyCipherSettings& legacy) {
    return OrThrow(TryDecrypt(zippedString, legacy));
}

// -------------------------------------------------------------------------------------
// Date-times

CodecResult<std::chrono::local_seconds> EncryptionCode::TryGetDateTime(
    std::int64_t timeStamp, std::chrono::seconds utcOffset) {
    using R = CodecResult<std::chrono::local_seconds>;
    std::int64_t local = 0;
    if (__builtin_add_overflow(timeStamp, static_cast<std::int64_t>(utcOffset.count()), &local) ||
        local < kFirstSecond || local > kLastSecond) {
        return R::Fail("time stamp " + std::to_string(timeStamp) +
                       " lies outside the years 1 to 9999");
    }
    return R::Ok(std::chrono::local_seconds{std::chrono::seconds{local}});
}

std::chrono::local_seconds EncryptionCode::GetDateTime(std::int64_t timeStamp,
                                                       std::chrono::seconds utcOffset) {
    return OrThrow(TryGetDateTime(timeStamp, utcOffset));
}

std::int64_t EncryptionCode::GetDateTime(LocalDateTime dateTime) {
    constexpr std::int64_t kTicksPerSecond = DateTimeTicks::period::den;
    const std::int64_t ticks = dateTime.time_since_epoch().count();
    std::int64_t seconds = ticks / kTicksPerSecond;
    std::int64_t rest = ticks % kTicksPerSecond;
    if (rest < 0) {  // floor, so that rest is the fraction above seconds
        rest += kTicksPerSecond;
        --seconds;
    }
    constexpr std::int64_t kHalf = kTicksPerSecond / 2;
    if (rest > kHalf || (rest == kHalf && (seconds & 1) != 0)) ++seconds;
    return seconds;
}

}  // namespace core
