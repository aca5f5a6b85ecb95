// Checks on what clients upload: save strings must be real compressed text within the
// size limits, and a shared record must read as the record type its fixed account holds.
// Every refusal names the field and the reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/wire/fixed_accounts.hpp"

namespace server {

struct UploadLimits {
    std::size_t maxSaveStringBytes = std::size_t{4} << 20;     // one compressed save string
    std::size_t maxDecompressedBytes = std::size_t{32} << 20;  // its text once inflated
    std::size_t maxJsonDepth = 64;                             // nesting of any JSON text
};

// Whether the JSON text nests objects and lists deeper than maxDepth. Counted without
// parsing, so a hostile text cannot exhaust the parser's stack first.
bool JsonTooDeep(std::string_view text, std::size_t maxDepth);

// Checks one save string of an own cloud save: Base64 of gzip within the limits whose
// text is JSON. Returns "" when acceptable, otherwise "<field>: <reason>".
std::string CheckSaveString(std::string_view field, std::string_view value,
                            const UploadLimits& limits);

// Checks the first save string of a shared record: as above, and its text reads as the
// record type of kind. Returns "" or "<field>: <reason>".
std::string CheckSharedRecord(core::SharedRecordKind kind, std::string_view field,
                              std::string_view value, const UploadLimits& limits);

// The JSON text of a merged record: for a record type this build knows, read as that
// type and written again, so it comes out exactly as a client would write it. Returns ""
// or the reason the value does not read as the type.
std::string NormalizedSharedRecord(core::SharedRecordKind kind, const nlohmann::json& value,
                                   std::string& text);

// The JSON text of an empty record of the kind, as the server seeds it.
std::string EmptySharedRecordJson(core::SharedRecordKind kind);
// The record a fixed account starts with: the empty record, except that each area
// group's guild has a name and a 10-character id from the start (the game counts a role
// as a member only while its guild id has ten characters, and reloads an unnamed guild).
std::string InitialSharedRecordJson(const core::FixedAccount& account);

}  // namespace server
