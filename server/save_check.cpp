#include "server/save_check.hpp"

#include <libdeflate.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "core/records/player.hpp"
#include "server/record_check.hpp"

namespace server {

namespace recordcheck {

bool CheckObject(Walker& w, std::size_t& pos, const KeyTable& table,
                 const core::fields::Path* path) {
    core::fields::TextInput& in = w.in;
    if (w.checking && !in.Enter()) return NotJson(w);
    pos = in.SkipSpace(pos + 1);
    std::size_t next = 0;  // the entry after the last one found: usually the next key
    if (in.At(pos) != '}') {
        for (;;) {
            std::string_view key;
            std::size_t value;
            const std::string_view text = in.Text();
            std::size_t found = table.entries.size();
            if (w.checking && next < table.entries.size() &&
                table.entries[next].WrittenAt(text, pos)) {
                // The usual case: the next declared key, written as our writer writes it.
                found = next;
                key = table.entries[next].key;
                value = in.SkipSpace(pos + table.entries[next].written.size());
            } else if (w.checking) {
                if (in.At(pos) != '"') return NotJson(w);
                value = pos;
                if (!in.ReadCheckedString(value, w.key)) return NotJson(w);
                key = w.key;
                value = in.SkipSpace(value);
                if (in.At(value) != ':') return NotJson(w);
                value = in.SkipSpace(value + 1);
            } else {
                // A key without escapes is looked up in place; only an escaped one is decoded.
                const std::size_t close = text.find('"', pos + 1);
                if (close != std::string_view::npos &&
                    std::memchr(text.data() + pos + 1, '\\', close - pos - 1) == nullptr) {
                    key = text.substr(pos + 1, close - pos - 1);
                    value = close + 1;
                } else {
                    value = in.ReadString(pos, w.key);
                    key = w.key;
                }
                value = in.SkipSpace(value);
                value = in.SkipSpace(value + 1);  // the colon
            }
            if (found == table.entries.size()) {
                if (next < table.entries.size() && table.entries[next].key == key)
                    found = next;
                else if (auto it = table.index.find(key); it != table.index.end())
                    found = it->second;
            }
            std::size_t end = value;
            if (found == table.entries.size()) {
                if (!w.checking)
                    end = in.SkipValue(value);
                else if (!in.SkipCheckedValue(end))
                    return NotJson(w);
            } else {
                const KeyTable::Entry& entry = table.entries[found];
                next = found + 1;
                core::fields::Path here{path, entry.key, 0};
                if (!entry.check(w, end, here)) return false;
                if (table.repeated) {
                    // The same key's other declarations read the same value.
                    for (std::size_t k = found + 1; k < table.entries.size(); ++k) {
                        if (table.entries[k].key != entry.key) continue;
                        std::size_t again = value;
                        core::fields::Path other{path, entry.key, 0};
                        if (!table.entries[k].check(w, again, other)) return false;
                    }
                }
            }
            pos = in.SkipSpace(end);
            const char d = in.At(pos);
            if (d == '}') break;
            if (d != ',') return w.checking ? NotJson(w) : false;
            pos = in.SkipSpace(pos + 1);
        }
    }
    ++pos;
    if (w.checking) in.Leave();
    return true;
}

}  // namespace recordcheck

namespace {

constexpr std::chrono::milliseconds kBudgetWait{2000};

libdeflate_decompressor* Decompressor() {
    struct Free {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    thread_local std::unique_ptr<libdeflate_decompressor, Free> d(libdeflate_alloc_decompressor());
    if (!d) throw std::bad_alloc();
    return d.get();
}

template <class T>
std::string CheckBagRecords(std::string_view text, bool padded) {
    // The last record the fast walk passed, the model the next is read beside, and the
    // marks of its fields; the next record's marks go to the other array.
    const std::size_t fields = recordcheck::KeysOf<T>().steps.size();
    std::vector<uint32_t> marks(padded ? 2 * (fields + 1) : 0);
    uint32_t* modelMarks = marks.data();
    uint32_t* nextMarks = modelMarks + fields + 1;
    const char* model = nullptr;
    std::size_t number = 0, offset = 0;
    while (offset < text.size()) {
        std::size_t end = text.find('#', offset);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(offset, end - offset);
        if (!piece.empty()) {
            ++number;
            bool passed = false;
            if (padded) {
                const char* p = piece.data();
                const char* pieceEnd = p + piece.size();
                passed = model ? recordcheck::FastRecordLike<T>(p, pieceEnd, model, modelMarks,
                                                                nextMarks)
                               : recordcheck::FastRecord<T>(p, pieceEnd, nextMarks);
                passed = passed && p == pieceEnd;
                if (passed) {
                    model = piece.data();
                    std::swap(modelMarks, nextMarks);
                }
            }
            if (!passed) {
                std::string e = recordcheck::CheckRecordText<T>(piece, padded);
                if (!e.empty())
                    return "record " + std::to_string(number) + " (at byte " +
                           std::to_string(offset) + "): " + e;
            }
        }
        offset = end + 1;
    }
    return {};
}

}  // namespace

SaveStringKind SaveStringKindOf(std::string_view field) {
    if (field == "playerData2") return SaveStringKind::EquipmentBag;
    if (field == "playerData3") return SaveStringKind::ItemBag;
    return SaveStringKind::Role;
}

namespace {

// Decodes and inflates value into the buffer allocate(size) gives for the size the
// trailer states, taking the decoded bytes and then that size from lease first. Sets
// busy (and false) when the budget had no room in time, error when the value is refused.
template <class Allocate>
bool Inflate(std::string_view value, std::size_t maxBytes, MemoryBudget::Lease& lease,
             const Allocate& allocate, bool& busy, std::string& error) {
    if (value.rfind(core::EncryptionCode::kCompressedPrefix, 0) != 0) {
        error = "not a compressed save string";
        return false;
    }
    // The decoded bytes are three quarters of the Base64 text.
    if (!lease.GrowTo(value.size() / 4 * 3 + 3, kBudgetWait)) {
        busy = true;
        return false;
    }
    core::CodecResult<std::string> raw = core::EncryptionCode::FromBase64(value);
    if (!raw.ok) {
        error = raw.error;
        return false;
    }
    const std::string& bytes = raw.value;
    if (bytes.size() < 18) {
        error = "gzip: shorter than a gzip member";
        return false;
    }
    // The trailer states the inflated size (modulo 2^32; beyond the limit anyway).
    uint32_t stated = 0;
    for (int i = 3; i >= 0; --i)
        stated = (stated << 8) |
                 static_cast<unsigned char>(bytes[bytes.size() - 4 + static_cast<std::size_t>(i)]);
    if (stated > maxBytes) {
        error = "gzip: the content of " + std::to_string(stated) + " bytes exceeds the limit of " +
                std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (!lease.GrowTo(lease.Bytes() + stated, kBudgetWait)) {
        busy = true;
        return false;
    }
    char* text = allocate(stated);
    std::size_t inUsed = 0, produced = 0;
    libdeflate_result r = libdeflate_gzip_decompress_ex(Decompressor(), bytes.data(), bytes.size(),
                                                        text, stated, &inUsed, &produced);
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE || (r == LIBDEFLATE_SUCCESS && produced != stated)) {
        error = "gzip: the content is larger than its trailer states";
        return false;
    }
    if (r != LIBDEFLATE_SUCCESS) {
        error = "gzip: damaged data";
        return false;
    }
    if (inUsed != bytes.size()) {
        error = "gzip: data after the end of the member";
        return false;
    }
    return true;
}

}  // namespace

InflatedText InflateSaveString(std::string_view value, std::size_t maxBytes, MemoryBudget& budget,
                               bool asTheGameReads) {
    InflatedText out;
    out.lease = MemoryBudget::Lease(&budget);
    std::string text;
    auto allocate = [&text](std::size_t size) {
        text.assign(size, '\0');
        return text.data();
    };
    if (!Inflate(value, maxBytes, out.lease, allocate, out.busy, out.error)) return out;
    // As the game reads it: ill-formed UTF-8 becomes U+FFFD (unchanged when well formed).
    out.text = asTheGameReads ? core::EncryptionCode::ReadAsUtf8(std::move(text)) : std::move(text);
    out.ok = true;
    return out;
}

std::string CheckBagText(SaveStringKind kind, std::string_view text, bool padded) {
    if (kind == SaveStringKind::EquipmentBag) return CheckBagRecords<core::Equipment>(text, padded);
    return CheckBagRecords<core::Item>(text, padded);
}

SaveCheck CheckOwnSaveString(std::string_view field, std::string_view value,
                             const UploadLimits& limits, MemoryBudget& budget) {
    SaveCheck out;
    auto refuse = [&](const std::string& why) {
        out.error = std::string(field) + ": " + why;
        return out;
    };
    if (value.size() > limits.maxSaveStringBytes)
        return refuse("save string of " + std::to_string(value.size()) +
                      " bytes exceeds the limit of " + std::to_string(limits.maxSaveStringBytes));
    // Inflated into a buffer that is not cleared first: every byte of it is written. The
    // check's fast walk reads a little past the text: zero bytes, which end any value.
    MemoryBudget::Lease lease(&budget);
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    auto allocate = [&](std::size_t n) {
        buffer = std::make_unique_for_overwrite<char[]>(n + recordcheck::kFastPadding);
        std::memset(buffer.get() + n, 0, recordcheck::kFastPadding);
        size = n;
        return buffer.get();
    };
    std::string why;
    if (!Inflate(value, limits.maxDecompressedBytes, lease, allocate, out.busy, why)) {
        if (out.busy) return refuse("the server is busy");
        return refuse(why);
    }
    const std::string_view text(buffer.get(), size);
    // No separate depth pass: the record walk follows the record type's own nesting, and
    // the JSON check before it bounds any other nesting with a stack of its own.
    const SaveStringKind kind = SaveStringKindOf(field);
    auto check = [&](std::string_view json, bool padded) {
        return kind == SaveStringKind::Role
                   ? recordcheck::CheckRecordText<core::Player>(json, padded)
                   : CheckBagText(kind, json, padded);
    };
    // The check takes only well-formed UTF-8 (JSON has no other bytes outside its texts,
    // and every text is checked), so a text it passes is one the game's reading leaves
    // unchanged. Only a refused one that is not well formed is read as the game reads it
    // and checked again: a well-formed one reads unchanged, so its second check would
    // repeat the first (and would need a copy beyond the budgeted text).
    std::string error = check(text, true);
    if (!error.empty() && !core::EncryptionCode::IsWellFormedUtf8(text)) {
        std::string bytes(text);
        buffer.reset();
        error = check(core::EncryptionCode::ReadAsUtf8(std::move(bytes)), false);
    }
    if (!error.empty()) return refuse(error);
    out.ok = true;
    return out;
}

}  // namespace server
