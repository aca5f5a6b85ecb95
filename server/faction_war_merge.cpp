#include "server/faction_war_merge.hpp"

#include <string>

#include "core/json/fields.hpp"
#include "core/progression/faction_war.hpp"
#include "core/wire/partner_records.hpp"

namespace server {

namespace {

namespace war = core::faction_war;

bool Read(const nlohmann::json& value, core::FengYun& out) {
    return value.is_object() && core::FromJson(value, out).ok;
}

bool Same(const core::FengYunPlayer& a, const core::FengYunPlayer& b) {
    return core::ToJson(a) == core::ToJson(b);
}

bool Same(const core::FengYun& a, const core::FengYun& b) {
    return core::ToJson(a) == core::ToJson(b);
}

// The record without its sign-up list and its resolution flag: what a sign-up keeps.
core::FengYun Rest(core::FengYun r) {
    r.player.clear();
    r.reset = false;
    return r;
}

// The hour of the game clock (the server's seconds read as a UTC+8 wall clock).
int64_t GameHour(int64_t now) { return ((now + 8 * 3600) % 86400 + 86400) % 86400 / 3600; }

MergeResult Refused(std::string why) {
    MergeResult out;
    out.refusal = "\"FengYun\": " + std::move(why);
    return out;
}

MergeResult Accepted(const core::FengYun& record) {
    MergeResult out;
    out.merged = nlohmann::json::parse(core::ToJson(record));
    return out;
}

MergeResult SignUp(const core::FengYun& base, const core::FengYun& upload, core::FengYun current,
                   const Uploaders& uploaders, int64_t now) {
    if (uploaders.empty()) return Refused("a sign-up needs the player's own token");
    for (std::size_t i = 0; i < base.player.size(); ++i)
        if (!Same(base.player[i], upload.player[i]))
            return Refused("a sign-up changes no entry but its own");
    const core::FengYunPlayer& entry = upload.player.back();
    if (std::to_string(entry.id) != uploaders.front())
        return Refused("a sign-up adds only the uploading player's own entry");
    if (entry.sign != 1 && entry.sign != 2) return Refused("a sign-up joins camp 1 or 2");
    if (entry.kill != 0) return Refused("a new entry has no kills");
    if (!Same(Rest(base), Rest(upload))) return Refused("a sign-up changes nothing but the list");
    if (upload.reset && !base.reset) return Refused("a sign-up does not close the war");
    for (const core::FengYunPlayer& p : current.player)
        if (p.id == entry.id) return Refused("the player is signed up already");
    current.player.push_back(entry);
    // A sign-up before the day's hour opens the day's war; later ones join the next.
    if (!upload.reset && base.reset && GameHour(now) < war::kResolveHour) current.reset = false;
    return Accepted(current);
}

// The stored list is the list read, with sign-ups only appended since.
bool GrewBySignUps(const core::FengYun& read, const core::FengYun& current) {
    if (read.reset || read.player.size() >= current.player.size()) return false;
    if (!Same(Rest(read), Rest(current))) return false;
    for (std::size_t i = 0; i < read.player.size(); ++i)
        if (!Same(read.player[i], current.player[i])) return false;
    return true;
}

MergeResult Resolution(const core::FengYun& base, const core::FengYun& upload,
                       const core::FengYun& current, int64_t now) {
    if (GameHour(now) < war::kResolveHour) return Refused("the war is resolved only from 18:00");
    if (current.reset) return Refused("today's war is resolved already");
    core::FengYun expected = current;
    war::Resolve(expected);
    // The contest's number and switch are the operator's: the stored ones stand.
    core::FengYun claimed = upload;
    claimed.lv = current.lv;
    claimed.erro = current.erro;
    if (Same(claimed, expected)) return Accepted(expected);
    // Players who signed up while this client computed the war are on the stored list,
    // which is the one that fights: the client's war of the shorter list it read only
    // says that the day's war is due. Refusing it would leave the war unfought.
    if (GrewBySignUps(base, current)) {
        core::FengYun fromRead = base;
        war::Resolve(fromRead);
        fromRead.lv = current.lv;
        fromRead.erro = current.erro;
        if (Same(claimed, fromRead)) return Accepted(expected);
    }
    return Refused("not the resolution of the stored sign-up list");
}

}  // namespace

MergeResult MergeFactionWar(const nlohmann::json& base, const nlohmann::json& upload,
                            const nlohmann::json& current, const Uploaders& uploaders,
                            int64_t now) {
    core::FengYun b, u, c;
    if (!Read(upload, u)) return Refused("the upload does not read as the record");
    if (!Read(current, c)) return Refused("the stored record does not read");
    if (!Read(base, b)) b = c;
    if (Same(u, b)) {
        MergeResult out;
        out.merged = current;
        return out;
    }
    if (u.player.size() == b.player.size() + 1) return SignUp(b, u, std::move(c), uploaders, now);
    return Resolution(b, u, c, now);
}

}  // namespace server
