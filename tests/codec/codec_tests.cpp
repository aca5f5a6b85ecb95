/*
 * Checks the text codec from both sides: what it writes is read back by itself and by zlib, and
 * what zlib, gzip and the openssl tool wrote is read by it. The stored form is built in layers,
 * text to gzip to Base64, and the tests take each layer alone before the dispatcher that picks
 * between compressed text, rank records and the legacy cipher. Failing input goes through the Try
 * functions, which return ok, value and error, and often again through the plain functions, which
 * throw EncryptionCodeError instead. The error wording is compared too, so it is part of the
 * behaviour kept here. The helpers at the top make zlib's output, sample save text and deliberate
 * damage.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/codec/encryption_code.hpp"

using namespace std::chrono;
using namespace std::string_literals;

namespace {

// Converts to 28800 seconds, the number that appears in the expected stamps of the date-time
// tests.
constexpr seconds kUtc8 = hours{8};

// gzip as the writer before this one made it, and as any zlib-based reader takes it.
std::string ZlibGzip(std::string_view bytes, int level = Z_DEFAULT_COMPRESSION) {
    // Zeroing the struct leaves the allocator fields null, which tells zlib to use its own
    // allocation. deflateInit2 reads those fields, so they must be set before it.
    z_stream zs{};
    // 15 asks for the full 32 KiB window, and adding 16 makes zlib wrap the data in a gzip header
    // and trailer instead of its own.
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound has to come after the init call, because the bound depends on the level and the
    // wrapper. With that much room a single deflate call with Z_FINISH can complete the stream.
    std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())), '\0');
    // zlib's input pointer is not const by default, though deflate only reads through it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer from the upper bound down to the bytes written.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The content of one gzip member read by zlib, or nullopt when zlib refuses it.
std::optional<std::string> ZlibGunzip(std::string_view gz, std::size_t size) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) return std::nullopt;
    // The spare byte gives zlib a non-empty buffer even for empty content, and lets content one
    // byte too long appear as a different string instead of being cut to the expected size.
    std::string out(size + 1, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    zs.avail_in = static_cast<uInt>(gz.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int code = inflate(&zs, Z_FINISH);
    // Reaching the end of the member is not enough: bytes left over after it also count as a
    // refusal.
    const bool whole = code == Z_STREAM_END && zs.avail_in == 0;
    out.resize(zs.total_out);
    inflateEnd(&zs);
    if (!whole) return std::nullopt;
    return out;
}

// A bag text as a late role's save holds it: many similar records, Chinese names.
std::string BagJson(int records) {
    // The text depends only on the record count, so sizes and results repeat from run to run.
    std::string big;
    // Record 1 has id 100007, the second name, count 7919, quality 1 and attack 1.500000. Names
    // repeat every 3 records and qualities every 10, while ids and counts keep changing, which
    // gives the compressor both repeats and fresh digits.
    for (int i = 0; i < records; ++i) {
        big += "{\"id\":\"" + std::to_string(100000 + i * 7) + "\",\"nickName\":\"" +
               (i % 3 == 0   ? "玄铁剑"
                : i % 3 == 1 ? "紫金葫芦"
                             : "九天魔晶") +
               "\",\"count\":" + std::to_string((i * 7919) % 100000) +
               ",\"quality\":" + std::to_string(i % 10) +
               ",\"attack\":" + std::to_string(1.5f * static_cast<float>(i * i)) + "}#";
    }
    return big;
}

// Overwrites four bytes with v, lowest byte first, as gzip stores its numbers: 500 (0x1F4) becomes
// F4 01 00 00. The caller must make sure that at + 3 is inside the string.
void PutLe32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Changes the first occurrence only, in a copy, and returns the text unchanged when the piece is
// not found.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
    const auto pos = text.find(from);
    if (pos != std::string::npos) text.replace(pos, from.size(), to);
    return text;
}

// ---------------------------------------------------------------------------------
// gzip + Base64

TEST(CompressString, RoundTripsEveryKindOfText) {
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "{\"id\":\"" + std::to_string(i) + "\",\"nickName\":\"玄铁剑\"}#";
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"empty", ""},
        {"one byte", "a"},
        {"ascii json", R"({"id":"1001","count":3})"},
        {"chinese with rich-text tags", "<color=red>修仙者</color>·张三<size=32>炼气期</size>"},
        {"four-byte characters", "\xF0\x9F\x90\x89 龙"},
        {"hash and quotes", "a#b\"c\\d"},
        {"large bag", big},
    };
    // Each text goes through both readers, the one that reports and the one that throws, since
    // callers may use either.
    for (const auto& [name, text] : rows) {
        const std::string packed = core::EncryptionCode::CompressString(text);
        // Eleven Base64 characters carry 66 bits: the eight fixed header bytes and the top two
        // bits of the ninth, XFL. Those two bits are zero for the XFL values 0, 2 and 4, so the
        // prefix does not depend on which of them is written.
        EXPECT_EQ(packed.substr(0, 11), core::EncryptionCode::kCompressedPrefix) << name;
        // The readers' shorter marks are openings of every packed string; a save string is
        // accepted on holding "H4sIAAAA", as saves on disk were always checked.
        static_assert(core::EncryptionCode::kCompressedMark == "H4sIAA");
        static_assert(core::EncryptionCode::kSaveStringMark == "H4sIAAAA");
        // rfind with position 0 looks only at the start of the string, so it acts as a starts-with
        // test.
        EXPECT_EQ(packed.rfind(core::EncryptionCode::kCompressedMark, 0), 0u) << name;
        EXPECT_EQ(packed.rfind(core::EncryptionCode::kSaveStringMark, 0), 0u) << name;
        EXPECT_EQ(packed.find_first_of("\r\n"), std::string::npos) << name << ": no line breaks";
        const auto back = core::EncryptionCode::TryDecompressString(packed);
        ASSERT_TRUE(back.ok) << name << ": " << back.error;
        EXPECT_EQ(back.value, text) << name;
        EXPECT_EQ(core::EncryptionCode::DecompressString(packed), text) << name;
    }
}

TEST(Compress, WritesAGzipHeaderWithoutFlagsAndWithMtimeZero) {
    for (const std::string& text : {""s, "修仙"s, std::string(100000, 'x')}) {
        const std::string gz = core::EncryptionCode::Compress(text);
        // 18 is the 10-byte header plus the 8-byte trailer, the least a gzip member can have
        // besides its data. Stopping here keeps the fixed offsets below inside the string.
        ASSERT_GE(gz.size(), 18u);
        // The bytes are the gzip mark 1F 8B, method 8 for deflate, no flags and four bytes of zero
        // time. The s suffix is needed because a plain literal would end at its first zero byte. A
        // nonzero time would also break the Base64 prefix.
        EXPECT_EQ(gz.substr(0, 8), "\x1F\x8B\x08\x00\x00\x00\x00\x00"s);
        // XFL only hints at the effort spent: 2 stands for the strongest compression and 4 for the
        // fastest.
        const auto xfl = static_cast<unsigned char>(gz[8]);
        EXPECT_TRUE(xfl == 0 || xfl == 2 || xfl == 4) << int(xfl);
        const auto back = core::EncryptionCode::TryDecompress(gz);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.value, text);
    }
}

TEST(Compress, RoundTripsArbitraryBytes) {
    std::string bytes;
    // 131 is odd, so every run of 256 steps passes through all 256 byte values once. The 4096
    // bytes hold each value 16 times, including zero and bytes that are not valid UTF-8.
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 131) & 0xFF);
    const auto back = core::EncryptionCode::TryDecompress(core::EncryptionCode::Compress(bytes));
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.value, bytes);
}

// Written by the gzip command line (gzip -n), not by our compressor.
TEST(DecompressString, ReadsAMemberFromAnotherWriter) {
    // gzip -n stores neither a name nor a time, so this text opens with the same eleven characters
    // as our own output.
    const auto text = core::EncryptionCode::TryDecompressString(
        "H4sIAAAAAAACA6tWystMzs5LzE1VslJ6Nrfv6ezZSjpKiUUlxSVFQJGnS1Y+3bhRqRYAykXkjycAAAA=");
    ASSERT_TRUE(text.ok) << text.error;
    EXPECT_EQ(text.value, R"({"nickname":"李四","artstr":"天山"})");
}

// Empty text is accepted at this level, while empty bytes given to TryDecompress are refused with
// "no data". The shortcut belongs to the string functions alone.
TEST(DecompressString, EmptyTextGivesEmptyText) {
    const auto text = core::EncryptionCode::TryDecompressString("");
    EXPECT_TRUE(text.ok);
    EXPECT_EQ(text.value, "");
    EXPECT_EQ(core::EncryptionCode::DecompressString(""), "");
}

TEST(Decompress, ReadsConcatenatedMembersAsOneContent) {
    const std::string two =
        core::EncryptionCode::Compress("修") + core::EncryptionCode::Compress("仙");
    // The gzip format lets members follow one another. A reader that stopped at the end of the
    // first one would return only the first character here.
    const auto back = core::EncryptionCode::TryDecompress(two);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.value, "修仙");
}

TEST(Decompress, RefusesDamagedData) {
    const std::string good =
        core::EncryptionCode::Compress(std::string(3000, 'q') + "修仙者的储物袋");
    std::string flippedBody = good;
    // The header fills bytes 0 to 9, so byte 12 lies in the deflate data.
    flippedBody[12] = static_cast<char>(flippedBody[12] ^ 0x55);
    std::string flippedCrc = good;
    // The trailer is four bytes of CRC followed by four bytes of length. Six from the end is the
    // third CRC byte, so the content and its stated length stay right and only the checksum can
    // object.
    flippedCrc[good.size() - 6] = static_cast<char>(flippedCrc[good.size() - 6] ^ 1);
    std::string notGzip = good;
    notGzip[0] = 'x';
    struct Row {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // After a complete member the reader expects either the end or another header. That is why
    // trailing junk, and even zero padding, fails as a bad header. The row with damaged deflate
    // data asks only for the "gzip:" tag, because the exact message depends on how the broken bits
    // happen to decode.
    const std::vector<Row> rows = {
        {"empty", "", "no data"},
        {"truncated in the body", good.substr(0, good.size() / 2), "truncated"},
        {"truncated in the trailer", good.substr(0, good.size() - 3), "truncated"},
        {"damaged deflate data", flippedBody, "gzip:"},
        {"damaged checksum", flippedCrc, "incorrect data check"},
        {"not a gzip header", notGzip, "incorrect header check"},
        {"garbage after the member", good + "junk", "incorrect header check"},
        {"zeros after the member", good + std::string(32, '\0'), "incorrect header check"},
    };
    for (const Row& row : rows) {
        const auto result = core::EncryptionCode::TryDecompress(row.bytes);
        EXPECT_FALSE(result.ok) << row.name;
        EXPECT_NE(result.error.find(row.reason), std::string::npos)
            << row.name << ": " << result.error;
        EXPECT_THROW(core::EncryptionCode::Decompress(row.bytes), core::EncryptionCodeError)
            << row.name;
    }
}

TEST(DecompressString, CorruptBase64IsAnErrorNotAnEmptyText) {
    const std::string good = core::EncryptionCode::CompressString("储物袋");
    // Three kinds of damage: a character outside the alphabet near the start, a length that is no
    // multiple of four, and a last group made of invalid characters. All must be caught by the
    // Base64 step, so the error has to begin with its name.
    for (const std::string& bad : {Replace(good, "H4sI", "H4s*"), good.substr(0, good.size() - 1),
                                   good.substr(0, good.size() - 4) + "!!!!"}) {
        const auto result = core::EncryptionCode::TryDecompressString(bad);
        EXPECT_FALSE(result.ok) << bad;
        EXPECT_EQ(result.error.rfind("Base64:", 0), 0u) << result.error;
        // The value is empty after a failure, just as it is for truly empty text, so only ok tells
        // the two apart.
        EXPECT_EQ(result.value, "");
    }
}

// The limit is on the output: a few kilobytes of gzip must not turn into gigabytes.
TEST(DecompressString, StopsAtTheSizeLimit) {
    // One byte past the limit of 67108864 bytes, which is 64 MiB. Deflate shrinks a run of zeros
    // by about a thousand to one, so the packed string stays under 200000 characters and its size
    // gives no warning.
    const std::string bomb = core::EncryptionCode::CompressString(
        std::string(core::EncryptionCode::kMaxDecompressedBytes + 1, '\0'));
    EXPECT_LT(bomb.size(), 200000u);
    const auto result = core::EncryptionCode::TryDecompressString(bomb);
    EXPECT_FALSE(result.ok);
    // The number in the message has to change together with kMaxDecompressedBytes.
    EXPECT_NE(result.error.find("exceeds the limit of 67108864 bytes"), std::string::npos)
        << result.error;
    EXPECT_THROW(core::EncryptionCode::DecompressString(bomb), core::EncryptionCodeError);
}

TEST(Decompress, LimitIsInclusive) {
    const std::string exact = core::EncryptionCode::Compress(std::string(1000, 'z'));
    // Content of exactly 1000 bytes passes a limit of 1000, and a limit of 999 refuses it.
    EXPECT_TRUE(core::EncryptionCode::TryDecompress(exact, 1000).ok);
    const auto over = core::EncryptionCode::TryDecompress(exact, 999);
    EXPECT_FALSE(over.ok);
    EXPECT_NE(over.error.find("limit of 999"), std::string::npos) << over.error;
    // Several small members that only together pass the limit.
    const std::string members = exact + exact;
    // The limit counts the output of all members together: 1000 + 1000 fits into 2000 but not into
    // 1999, although each member alone is far below both.
    EXPECT_TRUE(core::EncryptionCode::TryDecompress(members, 2000).ok);
    EXPECT_FALSE(core::EncryptionCode::TryDecompress(members, 1999).ok);
}

// What is written now is what zlib reads, and no larger than what zlib wrote at the
// same level; what zlib wrote (every string stored before) reads back byte for byte.
TEST(Compress, ZlibReadsItAndItIsNoLargerThanZlibAtTheDefaultLevel) {
    // The sizes run from nothing to thousands of records, because a compressor can do well on long
    // input and still lose on short input, where the block overhead weighs most.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"empty", ""},
        {"one character", "修"},
        {"role record", R"({"nickName":"青云子","level":150,"attack2":2200000.0,"skill":[]})"},
        {"bag of 5 records", BagJson(5)},
        {"bag of 12 records", BagJson(12)},
        {"bag of 3000 records", BagJson(3000)},
        {"long run", std::string(200000, 'x')},
    };
    for (const auto& [name, text] : rows) {
        const std::string ours = core::EncryptionCode::Compress(text);
        const std::string theirs = ZlibGzip(text);
        EXPECT_LE(ours.size(), theirs.size()) << name;
        // The first ten bytes are the whole header, so XFL and the system byte must agree with
        // zlib's too, not only the eight bytes of the prefix.
        EXPECT_EQ(ours.substr(0, 10), theirs.substr(0, 10)) << name << ": the same header";
        // The helper returns an optional, so a refusal by zlib is nullopt and fails this
        // comparison like a wrong text would.
        EXPECT_EQ(ZlibGunzip(ours, text.size()), text) << name;
        // Wrapping zlib's gzip in Base64 gives the form of a string stored earlier, which is then
        // read by the normal path.
        const auto old =
            core::EncryptionCode::TryDecompressString(core::EncryptionCode::ToBase64(theirs));
        ASSERT_TRUE(old.ok) << name << ": " << old.error;
        EXPECT_EQ(old.value, text) << name;
    }
}

// The size a member states in its trailer comes from outside: it sizes the first try and
// nothing else.
TEST(Decompress, StatedSizeIsOnlyAHint) {
    const std::string big = BagJson(500);
    // A first member larger than the last one's stated size.
    const auto both = core::EncryptionCode::TryDecompress(core::EncryptionCode::Compress(big) +
                                                          core::EncryptionCode::Compress("尾"));
    // The last four bytes of the input belong to the second member and state a size of 3, the
    // UTF-8 length of its one character. The output buffer has to grow far beyond that first
    // guess.
    ASSERT_TRUE(both.ok) << both.error;
    EXPECT_EQ(both.value, big + "尾");
    // A member whose trailer states another size is damaged, whichever way it lies.
    const std::string good = core::EncryptionCode::Compress(big);
    // The lies cover zero, one too small, one too large and the largest value. The last would mean
    // 4 GiB if it were believed, yet the result must still be a length error and not a limit error
    // or a huge allocation.
    for (const std::uint32_t stated : {0u, static_cast<std::uint32_t>(big.size() - 1),
                                       static_cast<std::uint32_t>(big.size() + 1), 0xFFFFFFFFu}) {
        std::string lying = good;
        // The length is the last field of the trailer. Content and CRC remain right, so the length
        // check is the one that has to fail.
        PutLe32(lying, lying.size() - 4, stated);
        const auto result = core::EncryptionCode::TryDecompress(lying);
        EXPECT_FALSE(result.ok) << stated;
        EXPECT_NE(result.error.find("incorrect length check"), std::string::npos)
            << stated << ": " << result.error;
    }
    // Two members against a limit: the second's stated size is no verdict on the first.
    const std::string two =
        core::EncryptionCode::Compress("abc") + core::EncryptionCode::Compress(big);
    // The first member adds 3 bytes, so big.size() + 3 is an exact fit and one less is too small.
    EXPECT_TRUE(core::EncryptionCode::TryDecompress(two, big.size() + 3).ok);
    const auto over = core::EncryptionCode::TryDecompress(two, big.size() + 2);
    EXPECT_FALSE(over.ok);
    EXPECT_NE(over.error.find("exceeds the limit"), std::string::npos) << over.error;
}

// Headers from other writers: a file name, an extra field, a header checksum (which must
// be right).
TEST(Decompress, ReadsHeaderFieldsOfOtherWriters) {
    const std::string text = BagJson(50);
    // Drops our own 10-byte header and keeps the deflate data with its trailer. The trailer's
    // checksum covers only the content, so the rest stays valid behind any other header.
    const std::string body = core::EncryptionCode::Compress(text).substr(10);
    // Mark and method only. The next byte is the flags byte, which each header below sets
    // differently.
    const std::string plain = "\x1F\x8B\x08"s;
    const std::string rest = "\0\0\0\0\0\3"s;  // mtime, XFL, OS
    // Flag 8 announces a file name that ends with a zero byte. The zero is appended as a char,
    // since adding a string literal would stop before it.
    const std::string named = plain + "\x08" + rest + "save.json" + '\0' + body;
    // Flag 4 announces an extra field: a two-byte length, low byte first, here 3, and then that
    // many bytes.
    const std::string extra = plain + "\x04" + rest + "\x03\0abc"s + body;
    // Flag 2 announces a header checksum, the low 16 bits of the CRC-32 over all header bytes
    // before it.
    std::string checked = plain + "\x02" + rest;
    // Taken while the string holds just those ten bytes. Appending anything first would change the
    // result.
    const auto crc = static_cast<std::uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(checked.data()), static_cast<uInt>(checked.size())));
    // Inverting the low byte guarantees a mismatch whatever the real checksum is. This copy must
    // be made before the next statement extends the string with the right one.
    std::string wrongCrc =
        checked + static_cast<char>(~crc & 0xFF) + static_cast<char>(crc >> 8) + body;
    checked +=
        std::string{static_cast<char>(crc & 0xFF), static_cast<char>((crc >> 8) & 0xFF)} + body;
    for (const std::string& gz : {named, extra, checked}) {
        const auto back = core::EncryptionCode::TryDecompress(gz);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.value, text);
    }
    const auto bad = core::EncryptionCode::TryDecompress(wrongCrc);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("header crc mismatch"), std::string::npos) << bad.error;
}

// ---------------------------------------------------------------------------------
// Base64 and UTF-8 on their own

TEST(Base64, MatchesTheStandardVectors) {
    // The lengths 1, 2 and 3 show the padding cases: two signs, one sign and none. The last row
    // produces "/" and bytes above 0x7F, which would go wrong if chars were treated as signed.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\xFD", "//79"},
    };
    for (const auto& [plain, encoded] : rows) {
        EXPECT_EQ(core::EncryptionCode::ToBase64(plain), encoded);
        const auto back = core::EncryptionCode::FromBase64(encoded);
        ASSERT_TRUE(back.ok) << encoded << ": " << back.error;
        EXPECT_EQ(back.value, plain);
    }
}

TEST(Base64, SkipsLineBreaksAndSpacesOnly) {
    // The tab falls inside the group "YmFy", so blanks have to be skipped between any two
    // characters and not just between groups.
    const auto spaced = core::EncryptionCode::FromBase64(" Zm9v\r\nYm\tFy\n");
    ASSERT_TRUE(spaced.ok) << spaced.error;
    EXPECT_EQ(spaced.value, "foobar");
    // Lines of 76 characters, as mail-style writers break them, after a long clean run.
    const std::string bytes = BagJson(40);
    const std::string flat = core::EncryptionCode::ToBase64(bytes);
    // 4000 characters are 1000 whole groups without a break, and each later line of 76 holds 19. A
    // fast path for clean text gets a long run before it meets the first line break.
    std::string broken = flat.substr(0, 4000);
    for (std::size_t i = 4000; i < flat.size(); i += 76) broken += "\r\n" + flat.substr(i, 76);
    const auto back = core::EncryptionCode::FromBase64(broken);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.value, bytes);
}

TEST(Base64, RefusesMalformedText) {
    struct Row {
        const char* text;
        const char* reason;
    };
    // Positions in the messages count from 0, so the "!" after "Zm9v" is character 4. Padding is
    // legal only in the last one or two places of the final group. The byte 0x01 is reported in
    // hex because it cannot be shown as a character.
    const std::vector<Row> rows = {
        {"Zm9", "ends inside a group"},
        {"Zg=", "ends inside a group"},
        {"Zm9v!A==", "invalid '!' at character 4"},
        {"Zm9v-_==", "invalid '-' at character 4"},  // the URL alphabet is not ours
        {"=Zg=", "stands too early"},
        {"Z===", "stands too early"},
        {"Zm=v", "follows padding"},
        {"Zg==Zg==", "follows the closing padding"},
        {"Zm9v\x01", "invalid byte 0x01"},
    };
    for (const Row& row : rows) {
        const auto result = core::EncryptionCode::FromBase64(row.text);
        EXPECT_FALSE(result.ok) << row.text;
        EXPECT_NE(result.error.find(row.reason), std::string::npos)
            << row.text << ": " << result.error;
    }
}

TEST(ReadAsUtf8, ReplacesEachIllFormedSequenceOnce) {
    // U+FFFD, the replacement character, in its three UTF-8 bytes.
    const std::string fffd = "\xEF\xBF\xBD";
    // A sequence that starts well but is cut off gives one replacement for all its bytes, as with
    // E4 BF. Where the second byte can never follow the first, as in ED A0 80, each byte is
    // replaced alone, giving three. Some literals are split in two because a letter such as b
    // right after \xFF would be read as another hex digit.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"修仙 plain", "修仙 plain"},
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xE4\xBF", fffd},  // 修 cut after two bytes
        {"\xE4\xBF"
         "x",
         fffd + "x"},
        {"\xED\xA0\x80", fffd + fffd + fffd},             // an encoded surrogate
        {"\xC0\xAF", fffd + fffd},                        // overlong "/"
        {"\xF0\x9F\x90", fffd},                           // 🐉 cut short
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
        {"\xEF\xBB\xBF"
         "bom",
         "\xEF\xBB\xBF"
         "bom"},                               // a mark is text, kept
        {"\xE0\x9F\xBF", fffd + fffd + fffd},  // overlong three bytes
        {"\xE0\xA0\x80", "\xE0\xA0\x80"},      // the first three-byte character
        {"\xED\x9F\xBF", "\xED\x9F\xBF"},      // the last before the surrogates
        {"\xEF\xBF", fffd},                    // cut at the end of the text
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(core::EncryptionCode::ReadAsUtf8(in), out) << in;
    // The same inside longer text, where whole words of plain bytes are skipped at once.
    const std::string before = "{\"nickName\":\"玄铁剑";
    // It begins with an ASCII quote, which cannot continue a character, so a sequence cut short in
    // the table stays cut short when it is embedded.
    const std::string after = "\",\"count\":12345678}";
    for (const auto& [in, out] : rows)
        EXPECT_EQ(core::EncryptionCode::ReadAsUtf8(before + in + after), before + out + after)
            << in;
}

// ---------------------------------------------------------------------------------
// MD5

TEST(GetMD5, GivesLowerCaseHexDigests) {
    // The digest is always 32 characters, and upper-case digits would fail the comparison.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"修仙", "7134682e80df106110ec52f774a49d57"},  // the UTF-8 bytes, as md5sum sees them
    };
    for (const auto& [text, digest] : rows)
        EXPECT_EQ(core::EncryptionCode::GetMD5(text), digest) << text;
}

// ---------------------------------------------------------------------------------
// Legacy DES, against cipher texts made by the openssl command line

struct DesRow {
    // One line of the fixture. The word FAIL in expected means that the cipher text must be
    // refused.
    std::string name, expected, cipher;
};

std::vector<DesRow> LoadDesFixture() {
    // XIUXIAN_TEST_DIR has to be defined by the build. A file that cannot be opened gives an empty
    // list and no error here, so each caller checks the rows before using them.
    std::ifstream in(std::string(XIUXIAN_TEST_DIR) + "/fixtures/legacy_des.tsv", std::ios::binary);
    std::vector<DesRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with # carry no data.
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first two tabs: for "n", tab, "x", tab, "c" they are at 1 and 3, which
        // gives pieces starting at 0, 2 and 4. Every data line needs both tabs.
        const auto a = line.find('\t');
        const auto b = line.find('\t', a + 1);
        rows.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return rows;
}

TEST(Decrption, ReadsCipherTextsOfTheOpensslTool) {
    const std::vector<DesRow> rows = LoadDesFixture();
    // Without this check a lost fixture would leave the loop with nothing to do and the test would
    // pass.
    ASSERT_EQ(rows.size(), 6u) << "fixture not found or changed";
    for (const DesRow& row : rows) {
        const auto result = core::EncryptionCode::TryDecrption(row.cipher);
        // A refused row must name the padding, the first thing that can look wrong once the blocks
        // themselves have been decrypted.
        if (row.expected == "FAIL") {
            EXPECT_FALSE(result.ok) << row.name;
            EXPECT_NE(result.error.find("wrong padding"), std::string::npos)
                << row.name << ": " << result.error;
        } else {
            ASSERT_TRUE(result.ok) << row.name << ": " << result.error;
            EXPECT_EQ(result.value, row.expected) << row.name;
            // The dispatcher sends these to the legacy path too.
            EXPECT_EQ(core::EncryptionCode::Decrypt(row.cipher), row.expected) << row.name;
        }
    }
}

TEST(Decrption, KeyIsASettingNotAConstant) {
    const std::vector<DesRow> rows = LoadDesFixture();
    ASSERT_FALSE(rows.empty());
    // The test depends on this row staying last in the fixture, and the name check catches a
    // reordering.
    const DesRow& otherKey = rows.back();
    ASSERT_EQ(otherKey.name, "other-key");
    // The settings are given as key first and initial vector second.
    const auto result = core::EncryptionCode::TryDecrption(
        otherKey.cipher, core::LegacyCipherSettings{"OtherKey", "Vexal9Pu"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.value, R"({"nickname":"张三"})");
}

TEST(Decrption, RefusesBadInputWithAReason) {
    struct Row {
        const char* name;
        std::string text;
        core::LegacyCipherSettings legacy;
        const char* reason;
    };
    // Eight Base64 characters without padding are 6 bytes, which is not a whole block. Empty input
    // is refused with the same message, although zero is a multiple of 8. The last two rows use a
    // cipher text of exactly 8 bytes, so nothing but the key or the vector can be at fault.
    const std::vector<Row> rows = {
        {"not Base64", "EgzLvXSO+Vk*", {}, "Base64:"},
        {"not whole blocks", "EgzLvXSO", {}, "not a whole number of 8-byte blocks"},
        {"nothing", "", {}, "not a whole number of 8-byte blocks"},
        {"short key", "EgzLvXSO+Vk=", {"Marble", "Vexal9Pu"}, "must be 8 bytes"},
        {"long vector", "EgzLvXSO+Vk=", {"MarbleJw", "Vexal9Pu!"}, "must be 8 bytes"},
    };
    for (const Row& row : rows) {
        const auto result = core::EncryptionCode::TryDecrption(row.text, row.legacy);
        EXPECT_FALSE(result.ok) << row.name;
        EXPECT_NE(result.error.find(row.reason), std::string::npos)
            << row.name << ": " << result.error;
    }
    EXPECT_THROW(core::EncryptionCode::Decrption("EgzLvXSO"), core::EncryptionCodeError);
}

// ---------------------------------------------------------------------------------
// The dispatcher

TEST(Decrypt, FirstMatchingFormWins) {
    const std::string packed = core::EncryptionCode::CompressString(R"({"nickName":"储物戒"})");
    const std::string rankWithPrefix = R"({"id":"9","a":"H4sIAAAAAAA","b":"k"})";
    // Base64 of a gzip header whose modification time is not zero: only "H4sIAAAA" is left.
    std::string timed = core::EncryptionCode::Compress("x");
    // Byte 7 is the highest byte of the time field. The first eight Base64 characters encode bytes
    // 0 to 5 and stay the same, while the change breaks the eleven-character prefix.
    timed[7] = 1;
    const std::string timedText = core::EncryptionCode::ToBase64(timed);
    // These two checks prove that the sample has the shape the row below depends on.
    ASSERT_EQ(timedText.find(core::EncryptionCode::kCompressedPrefix), std::string::npos);
    ASSERT_EQ(timedText.rfind("H4sIAAAA", 0), 0u);

    struct Row {
        const char* name;
        std::string text;
        bool ok;
        std::string expected;  // the text, or a piece of the error
    };
    // The rank form must be tried before the compressed one, or the rank record containing the
    // prefix would be sent to Base64. The prefix counts wherever it stands, and the leading space
    // is then skipped by the decoder. Anything else falls to the legacy cipher: the timed text is
    // sound Base64 and fails in DES, while the plain sentence has 14 letters without its spaces
    // and already fails in Base64.
    const std::vector<Row> rows = {
        {"empty", "", true, ""},
        {"compressed", packed, true, R"({"nickName":"储物戒"})"},
        {"rank record holding the compressed prefix", rankWithPrefix, true,
         R"({"id":"9","nickname":"H4sIAAAAAAA","artstr":"明教"})"},
        {"prefix in the middle still means compressed", " " + packed, true,
         R"({"nickName":"储物戒"})"},
        {"short prefix goes to the legacy cipher", timedText, false, "DES:"},
        {"plain text goes to the legacy cipher", "not a stored form", false, "Base64:"},
    };
    for (const Row& row : rows) {
        const auto result = core::EncryptionCode::TryDecrypt(row.text);
        EXPECT_EQ(result.ok, row.ok) << row.name << ": " << result.error;
        if (row.ok) {
            EXPECT_EQ(result.value, row.expected) << row.name;
            EXPECT_EQ(core::EncryptionCode::Decrypt(row.text), row.expected) << row.name;
        } else {
            EXPECT_NE(result.error.find(row.expected), std::string::npos)
                << row.name << ": " << result.error;
            EXPECT_THROW(core::EncryptionCode::Decrypt(row.text), core::EncryptionCodeError)
                << row.name;
        }
    }
}

TEST(Decrypt, PassesTheLegacySettingsThrough) {
    const std::vector<DesRow> rows = LoadDesFixture();
    ASSERT_FALSE(rows.empty());
    // The same row read through the dispatcher, which must hand the caller's settings on. With the
    // defaults used instead, this key would not be the one applied.
    const auto result = core::EncryptionCode::TryDecrypt(
        rows.back().cipher, core::LegacyCipherSettings{"OtherKey", "Vexal9Pu"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.value, R"({"nickname":"张三"})");
}

// ---------------------------------------------------------------------------------
// Rank records

TEST(DecryptionRank, ExpandsEveryShortTokenInOrder) {
    // Replacement works on one-letter tokens with their quotes, for keys and values alike and also
    // inside a plain list. Letters outside the known set, such as "n" and "z", stay as they are,
    // and so does a bare letter without quotes.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {R"({"id":"7","b":"h"})", R"({"id":"7","artstr":"少林"})"},
        {R"({"id":"1","a":"x","b":"i","c":5,"d":6,"e":7,"f":80,"g":"p"})",
         R"({"id":"1","nickname":"x","artstr":"星宿","pvpScore":5,"answerScore":6,"endlessScore":7,)"
         R"("level":80,"iconpath":"p"})"},
        {R"(["j","k","l","m"])", R"(["天山","明教","慕容","丐帮"])"},
        {R"({"a":"a"})",
         R"({"nickname":"nickname"})"},  // a value that is a bare letter is replaced too
        {R"({"aa":"ab","n":"z"})", R"({"aa":"ab","n":"z"})"},  // only whole quoted tokens
        {"no quotes a b c", "no quotes a b c"},
        {"", ""},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(core::EncryptionCode::DecryptionRank(rows[i].first), rows[i].second)
            << "row " << i;
    }
}

// ---------------------------------------------------------------------------------
// Date-times

TEST(GetDateTime, UnixSecondsToTheLocalWallClock) {
    // The offset is added to the stamp, and the sum is read as a local time that carries no zone.
    struct Row {
        std::int64_t stamp;
        seconds offset;
        local_seconds expected;
    };
    // For -28800 at eight hours the sum is 0, the start of 1970. 1735660800 is midnight of 2025 on
    // that clock, so one second less is the last second of 2024. The final row is the last second
    // the calendar allows.
    const std::vector<Row> rows = {
        {0, kUtc8, local_days{1970y / 1 / 1} + 8h},
        {0, 0s, local_days{1970y / 1 / 1}},
        {-28800, kUtc8, local_days{1970y / 1 / 1}},
        {1735689600, kUtc8, local_days{2025y / 1 / 1} + 8h},  // 2025-01-01 00:00 UTC
        {1735660800 - 1, kUtc8, local_days{2024y / 12 / 31} + 23h + 59min + 59s},
        {253402300799 - 28800, kUtc8, local_days{9999y / 12 / 31} + 23h + 59min + 59s},
    };
    for (const Row& row : rows) {
        const auto result = core::EncryptionCode::TryGetDateTime(row.stamp, row.offset);
        ASSERT_TRUE(result.ok) << row.stamp << ": " << result.error;
        EXPECT_EQ(result.value, row.expected) << row.stamp;
        EXPECT_EQ(core::EncryptionCode::GetDateTime(row.stamp, row.offset), row.expected)
            << row.stamp;
    }
}

TEST(GetDateTime, RefusesStampsOutsideTheCalendar) {
    // The first stamp lies one second past the end of year 9999 and the second lies one second
    // before year 1, both after the offset. The two extremes of the type check that the range is
    // tested without overflow, as simply adding 28800 to the maximum would cause.
    for (const std::int64_t stamp :
         {std::int64_t{253402300800} - 28800, std::int64_t{-62135596800} - 28800 - 1,
          std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        const auto result = core::EncryptionCode::TryGetDateTime(stamp, kUtc8);
        EXPECT_FALSE(result.ok) << stamp;
        EXPECT_NE(result.error.find("outside the years 1 to 9999"), std::string::npos)
            << result.error;
        EXPECT_THROW(core::EncryptionCode::GetDateTime(stamp, kUtc8), core::EncryptionCodeError);
    }
}

TEST(GetDateTime, DateTimeToSecondsRoundsHalvesToEven) {
    const core::LocalDateTime epoch{local_days{1970y / 1 / 1}};
    struct Row {
        const char* name;
        core::LocalDateTime when;
        std::int64_t expected;
    };
    // A tie goes to the even second, so 1.5 and 2.5 both give 2, and the negative side mirrors
    // this. A half second is 5000000 ticks: 4999999 ticks after 1 s still gives 1, and 5000001
    // after 2 s gives 3. Going through a coarser unit would turn both into ties.
    const std::vector<Row> rows = {
        {"one day", local_days{1970y / 1 / 2}, 86400},
        {"the epoch", epoch, 0},
        {"0.5 to even 0", epoch + 500ms, 0},
        {"1.5 to even 2", epoch + 1500ms, 2},
        {"2.5 to even 2", epoch + 2500ms, 2},
        {"just under a half", epoch + 1s + core::DateTimeTicks{4999999}, 1},
        {"just over a half", epoch + 2s + core::DateTimeTicks{5000001}, 3},
        {"-0.5 to even 0", epoch - 500ms, 0},
        {"-1.5 to even -2", epoch - 1500ms, -2},
        {"-2.5 to even -2", epoch - 2500ms, -2},
        {"-0.4 to 0", epoch - 400ms, 0},
        {"-0.6 to -1", epoch - 600ms, -1},
        {"game time, no zone shift", local_days{2024y / 6 / 1} + 12h, 1717243200},
        {"first day of the calendar", local_days{1y / 1 / 1}, -62135596800},
    };
    for (const Row& row : rows)
        EXPECT_EQ(core::EncryptionCode::GetDateTime(row.when), row.expected) << row.name;
}

TEST(GetDateTime, BothDirectionsAgreeOnTheSameClock) {
    for (const std::int64_t stamp :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{1700000000}}) {
        // With no offset the two conversions undo each other exactly.
        EXPECT_EQ(core::EncryptionCode::GetDateTime(core::EncryptionCode::GetDateTime(stamp, 0s)),
                  stamp);
        // The way back knows nothing of the offset and counts the wall clock as it stands. Stamp 0
        // becomes 08:00 and returns as 28800, so a round trip with an offset is not neutral.
        EXPECT_EQ(
            core::EncryptionCode::GetDateTime(core::EncryptionCode::GetDateTime(stamp, kUtc8)),
            stamp + 28800);
    }
}

}  // namespace

namespace {

// Without OpenSSL's legacy provider the legacy path must say why, not fail obscurely.
// A fresh process (threadsafe death-test style) so the provider is looked up anew.
TEST(DecrptionDeathTest, NamesAMissingLegacyProvider) {
    // Has to be set before EXPECT_EXIT runs, because that is when the child process is started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child points OpenSSL at a module directory that does not exist before its first
    // decryption, then prints the error to stderr, where the pattern is matched. It exits with 0
    // only if the decryption was refused, so an unexpected success fails on the exit code.
    EXPECT_EXIT(
        {
            ::setenv("OPENSSL_MODULES", "/nonexistent-openssl-modules", 1);
            const auto result = core::EncryptionCode::TryDecrption("EgzLvXSO+Vk=");
            std::fprintf(stderr, "%s\n", result.error.c_str());
            std::exit(result.ok ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "the OpenSSL \"legacy\" provider is not available");
}

}  // namespace
