// Merging shared-record uploads. Every client reads a shared record, changes its copy
// and uploads the whole record again; two players who do so at once would each erase
// the other's change if the later upload simply replaced the record. The server instead
// finds the value the upload was made from (the current value or one in the record's
// history), works out what the uploader changed, and applies just that to the current
// value, field by field:
//
// - a field the uploader left as it was keeps the current value;
// - a field only the uploader changed takes the upload's value;
// - a counter (funds, contribution, damage, hit counts, the boss's remaining share)
//   changed on both sides gets the uploader's difference added to the current value;
// - rows of players (guild members, boss participants, ranking rows, sign-up lists) are
//   matched by role id, so rows added, changed or removed by different players all stay;
// - logs that only grow (kill lists, dates) keep the entries appended on both sides;
// - anything else changed differently on both sides takes the upload's value, as the
//   record's last upload always did, and the upload is kept whole in the history.
//
// The same rules decide what a client may change at all: the operator's switches and
// texts stay the operator's, a client may change only the rows of the player it uploads
// for (and what the rows' rules give everyone: resetting a cycle's counters, a master
// setting posts), and a record kind without rules is the operator's alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/wire/fixed_accounts.hpp"

namespace server {

struct MergeResult {
    std::string refusal;     // not empty: the upload is refused for this reason
    nlohmann::json merged;   // the new value of the record
    bool conflicts = false;  // part of the upload could not be merged and overrode a change
};

// Who an upload is made for: the role id (as decimal text) of the player whose own token
// the upload carries. Empty: nobody known (an older client), so no row is anybody's.
using Uploaders = std::vector<std::string>;

// A value the upload may have been made from, and whom it was handed out to.
struct BaseCandidate {
    const nlohmann::json* value = nullptr;
    Uploaders servedTo;          // uploading players whose last read of the record gave this value
    bool servedAtLogin = false;  // the value the uploading fixed-account login was given
};

// Which of the candidates (newest first; the first is the current value) the upload was
// most likely made from. Only values handed out to the uploaders are looked at when
// there are such. The closest one wins: fewest fields and rows differing. Among equally
// close ones, a value the player whose row the upload changes had read beats one the
// login was given, which beats any other; then the oldest. (An upload made from an older
// value and one made from a newer value that already holds another player's change can
// differ from their values equally; what each player was handed tells them apart.)
std::size_t FindBase(core::SharedRecordKind kind, const nlohmann::json& upload,
                     const std::vector<BaseCandidate>& candidates);

// Merges the upload, made from base, onto current, under the rules of the kind.
// namedMasters: the master ids the operator's notice names for the uploader's area; now:
// the server's seconds, by which rows of a limited life leave the record (0: none do).
MergeResult MergeUpload(core::SharedRecordKind kind, const nlohmann::json& base,
                        const nlohmann::json& upload, const nlohmann::json& current,
                        const Uploaders& uploaders,
                        const std::vector<std::string>& namedMasters = {}, int64_t now = 0);

// Whether two JSON values are the same, numbers compared to single precision (the
// game keeps many of them as 32-bit floats, so a value read and written again may come
// back in other digits).
bool SameValue(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace server
