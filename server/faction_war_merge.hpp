// What a client may upload of the faction war's record. Two uploads exist: a sign-up,
// which adds the uploading player's own entry to the list (and, before the day's hour,
// reopens the day's resolution), and the resolution of the day's war. Because the war is
// computed from the list alone, the server computes it too and takes a resolution only
// when it is exactly what the rules make of the list it stores; anything else is
// refused, the record as it was.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "server/shared_merge.hpp"

namespace server {

// base: the value the upload was made from; current: the stored value; uploaders: the
// role id of the uploading player's own token; now: the server's seconds.
MergeResult MergeFactionWar(const nlohmann::json& base, const nlohmann::json& upload,
                            const nlohmann::json& current, const Uploaders& uploaders, int64_t now);

}  // namespace server
