// Rankings and the records all players share, kept as the saves of fixed accounts: the
// read by own token or by login, the reply checks (each routine names itself by a digit
// in its messages), the upload of a whole record, and the routines built on them: the
// deification ranking, the trumpet poll and announcement, and the maintenance exit.
//
// Nothing is locked: the server merges uploads. A fresh-copy change edits the record the
// login returned, so the rows other players uploaded before that login stay.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "cloud/login/login_role.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "data/services/game_services.hpp"
#include "engine/rich_text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace cloud {

// Reads an object such as {"a": "x"} into a map from account to password. It is all or nothing:
// one value that is not a string discards the entries read so far. An empty object is valid and
// gives an empty map; error may be null.
std::optional<std::map<std::string, std::string>> LoginRole::ReadFixedPasswords(
    std::string_view json, std::string* error) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // which the next line must test before the object is used.
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (error) *error = "not a JSON object of account names and passwords";
        return std::nullopt;
    }
    std::map<std::string, std::string> read;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (!it.value().is_string()) {
            if (error) *error = "the password of \"" + it.key() + "\" is not a text";
            return std::nullopt;
        }
        read[it.key()] = it.value().get<std::string>();
    }
    return read;
}

namespace {

// Looked for before a reply is decompressed and again before a record is uploaded, so a string
// without the mark goes neither way.
constexpr std::string_view kRecordMarker = core::EncryptionCode::kCompressedMark;
constexpr const char* kSuoNaAccount = "SuoNa";
constexpr const char* kDeifyAccount = "DeifyRank";

bool Has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// "Y-M-D-h-m-s" as a moment; none when it is not six whole numbers.
std::optional<GameTime> EffectiveMoment(std::string_view text) {
    // The date is checked against the calendar, so 2024-2-30 gives none. The clock parts are only
    // added to midnight: 2024-5-1-24-0-0 reads as the start of 2 May.
    const std::vector<std::string> p = core::SplitCopies(text, '-');
    if (p.size() != 6) return std::nullopt;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        std::optional<int> n = core::ParseWhole<int>(p[static_cast<std::size_t>(i)]);
        if (!n) return std::nullopt;
        v[i] = *n;
    }
    const std::chrono::year_month_day day{std::chrono::year{v[0]},
                                          std::chrono::month{static_cast<unsigned>(v[1])},
                                          std::chrono::day{static_cast<unsigned>(v[2])}};
    if (!day.ok()) return std::nullopt;
    return std::chrono::local_days{day} + std::chrono::hours{v[3]} + std::chrono::minutes{v[4]} +
           std::chrono::seconds{v[5]};
}

// Cuts toward zero and does not round: 99.9 becomes 99.
int32_t Whole(double value) { return static_cast<int32_t>(std::trunc(value)); }

}  // namespace

// --- Requests -------------------------------------------------------------------------

std::string LoginRole::SwapPlatform(std::string url) const {
    // Replaces, on iOS and without a server override, the second decoded part of the text T12 by
    // the first wherever it occurs in the url. Whatever cannot be loaded, split or decoded leaves
    // the url as it came.
    if (!ui::ScreenHub::IOS() || !services::Services().cloud().serverOverride().empty()) return url;
    engine::Resources* resources = runtime().services().resources;
    std::optional<std::string> text = resources ? resources->LoadText("T12") : std::nullopt;
    if (!text) return url;
    const std::vector<std::string> parts = core::SplitCopies(*text, '^');
    if (parts.size() < 2) return url;
    core::CodecResult<std::string> android = core::EncryptionCode::TryDecompressString(parts[0]);
    core::CodecResult<std::string> ios = core::EncryptionCode::TryDecompressString(parts[1]);
    // An empty search text would be found at every position and the loop below would never end.
    if (!android.ok || !ios.ok || ios.value.empty()) return url;
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again. With "b" replaced by "ab", the url "b" becomes "ab" and
    // the search goes on at position 2.
    for (std::size_t at = url.find(ios.value); at != std::string::npos;
         at = url.find(ios.value, at + android.value.size()))
        url.replace(at, ios.value.size(), android.value);
    return url;
}

// Reads a shared record with the player's own token. The result is in out, and out->ok turns true
// only at the very end, so a caller needs just that one test. This way yields no token for an
// upload; that takes LoginShared.
engine::Task LoginRole::ReadShared(std::string account, std::string area, std::string shortDigit,
                                   std::string dataDigit, std::shared_ptr<SharedReply> out,
                                   bool wait) {
    core::PGRole query;
    query.account = std::move(account);
    query.areaId = std::move(area);
    query.token = token;
    auto reply = std::make_shared<WebReply>();
    WebBody body = InitNet(query);
    co_await Send(getRoleURL, std::move(body), reply, wait);
    if (!reply->error.empty()) {
        Tip(reply->error);
        co_return;
    }
    // A reply this short is taken for an error, not a record. An empty shortDigit keeps it silent,
    // as the guild read asks for.
    if (engine::Utf8Length(reply->text) <= 30) {
        if (!shortDigit.empty()) Tip("账号异常" + shortDigit);
        co_return;
    }
    core::PlayerData data;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), data); !r.ok) {
        Tip("共享数据回复无法读取（getRole）：" + r.error);
        co_return;
    }
    // Checked ahead of GetTime and the decompression: a reply without a record neither sets the
    // clock nor touches out.
    if (!Has(data.playerData1, kRecordMarker)) {
        Tip(data.message + "-账号数据错误" + dataDigit);
        co_return;
    }
    GetTime(data.time, false);
    core::CodecResult<std::string> json =
        core::EncryptionCode::TryDecompressString(data.playerData1);
    if (!json.ok) {
        Tip(data.message + "-账号数据错误" + dataDigit);
        co_return;
    }
    out->json = std::move(json.value);
    // The tag is taken from the compressed string as received, not from the decoded JSON.
    out->base = core::SaveStringTag(data.playerData1);
    // Kept by account for a later upload of the local copy, which asks ReadBase for it. The key
    // comes from query.account because the parameter was moved from above.
    readBases_[query.account] = out->base;
    out->ok = true;
}

// Gives an empty base for an account that has no entry in readBases_.
std::string LoginRole::ReadBase(const std::string& account) const {
    auto it = readBases_.find(account);
    return it == readBases_.end() ? std::string() : it->second;
}

// Logs in as a fixed account with its configured password and returns the record together with the
// token that UploadShared needs. As in ReadShared, out->ok is set last and stays false on each
// early return.
engine::Task LoginRole::LoginShared(std::string account, int32_t area, std::string digit,
                                    std::shared_ptr<SharedReply> out, bool wait, bool swap,
                                    std::string shortText) {
    core::PlayerData login;
    login.account = account;
    std::optional<std::string> password = services::Services().cloud().fixedPassword(account);
    // One flag covers all the accounts: after the first missing password is logged, a different
    // account without one is passed over silently.
    if (!password) {
        // A run without the configuration cannot log in: said once in the log, not in a
        // dialog every few minutes.
        if (!warnedNoPassword_)
            engine::Log::Warn("no password configured for the fixed account \"" + account +
                              "\" (--fixed-accounts): shared records are not read");
        warnedNoPassword_ = true;
        co_return;
    }
    login.password = *password;
    login.areaId = area;
    auto reply = std::make_shared<WebReply>();
    // Built before the wait: a conditional temporary inside the awaited call is destroyed
    // twice by the compiler.
    std::string url = swap ? SwapPlatform(loginURL) : loginURL;
    WebBody body = InitNet(login);
    co_await Send(std::move(url), std::move(body), reply, wait);
    if (!reply->error.empty()) {
        Tip(reply->error);
        co_return;
    }
    if (engine::Utf8Length(reply->text) <= 30) {
        // A caller's shortText replaces the numbered message entirely, so the digit is not shown
        // then.
        Tip(shortText.empty() ? "账号异常" + digit : shortText);
        co_return;
    }
    core::PGData data;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), data); !r.ok) {
        Tip("共享数据回复无法读取（login）：" + r.error);
        co_return;
    }
    if (!Has(data.roleInfo.playerData1, kRecordMarker)) {
        Tip(data.message + "-账号数据错误" + digit);
        co_return;
    }
    GetTime(data.time, false);
    core::CodecResult<std::string> json =
        core::EncryptionCode::TryDecompressString(data.roleInfo.playerData1);
    if (!json.ok) {
        Tip(data.message + "-账号数据错误" + digit);
        co_return;
    }
    out->json = std::move(json.value);
    out->token = data.token;
    // Unlike ReadShared, this does not touch readBases_. A caller that edits this fresh copy sends
    // this base; one that uploads an older local copy must send the base of the read that copy
    // came from.
    out->base = core::SaveStringTag(data.roleInfo.playerData1);
    out->ok = true;
}

// Compresses a whole record, wraps it in an envelope and sends it for the account that the type
// selects. The caller passes accepted as false; it turns true only after the server answered
// "200", so whatever depends on the upload must test it.
engine::Task LoginRole::UploadShared(std::string json, int32_t type, std::string fixedToken,
                                     std::string base, std::string tag, std::size_t minLength,
                                     bool swap, std::shared_ptr<bool> accepted) {
    core::PGSave envelope;
    envelope.playerData1 = core::EncryptionCode::CompressString(json);
    // An empty, unmarked or too short result is dropped without a message and accepted stays
    // false. The length is that of the compressed string in bytes, not of the JSON; a minLength of
    // 0 sets no lower bound.
    if (envelope.playerData1.empty() || !Has(envelope.playerData1, kRecordMarker) ||
        envelope.playerData1.size() < minLength)
        co_return;
    auto reply = std::make_shared<WebReply>();
    std::string url = swap ? SwapPlatform(updateRoleURL) : updateRoleURL;
    core::UpShared up;
    up.account = core::UpdateTypeAccount(type, pdd.areaId, pdd.account);
    // Two tokens travel together: the one the fixed account's login returned and the player's own.
    up.token = fixedToken;
    up.ownToken = token;
    up.base = std::move(base);
    // The envelope is embedded as JSON text, so it is serialized once here and escaped again as a
    // string when the outer object is written.
    up.update = core::ToJson(envelope);
    WebBody body{core::ToJson(up), FormHeaders()};
    co_await Send(std::move(url), std::move(body), reply, false);
    if (!reply->error.empty()) {
        Tip(reply->error);
        co_return;
    }
    core::PCode code;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), code); !r.ok) {
        Tip("共享数据上传回复无法读取（update）：" + r.error);
        co_return;
    }
    // The code is compared as text here, whereas the login replies carry it as a number.
    if (code.code != "200") {
        RollTip(FormatDefaultDateTime(clock.nowtime) + tag + code.message);
        co_return;
    }
    GetTime(code.time, false);
    *accepted = true;
}

// Runs login, change and upload as one sequence on the record the login just returned. change
// edits the JSON in place and returns false to cancel the upload; an empty change sends the record
// as it is.
engine::Task LoginRole::SharedCycle(std::string account, int32_t area, int32_t updateType,
                                    std::string digit, std::string tag, std::size_t minLength,
                                    bool swap, std::function<bool(std::string&)> change,
                                    std::function<void(bool)> done) {
    auto login = std::make_shared<SharedReply>();
    co_await LoginShared(std::move(account), area, std::move(digit), login, true, swap);
    auto accepted = std::make_shared<bool>(false);
    if (login->ok && (!change || change(login->json)))
        co_await UploadShared(std::move(login->json), updateType, login->token, login->base,
                              std::move(tag), minLength, swap, accepted);
    // Reached on every path, so done also hears false after a failed login or a cancelled change.
    if (done) done(*accepted);
}

// Counts from midnight of the first sign-in day, not from the minute of the stamp. With a first
// entry of "2024-05-01 18:30" and the clock at 06:00 on 2 May the result is 30 hours. None is
// returned without a live role, without entries or for a date that does not read.
std::optional<double> LoginRole::HoursSinceFirstSignIn() const {
    const core::Player* role = core::LiveRole::Find();
    if (!role || role->log.signlist.empty()) return std::nullopt;
    // The first entry may be the creation stamp "yyyy-MM-dd HH:mm": its day counts.
    const std::string& first = role->log.signlist.front();
    // Without a space find returns npos, and substr then keeps the whole entry.
    const std::vector<std::string> p = core::SplitCopies(first.substr(0, first.find(' ')), '-');
    if (p.size() != 3) return std::nullopt;
    std::optional<int> y = core::ParseWhole<int>(p[0]), m = core::ParseWhole<int>(p[1]),
                       d = core::ParseWhole<int>(p[2]);
    if (!y || !m || !d) return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year{*y},
                                          std::chrono::month{static_cast<unsigned>(*m)},
                                          std::chrono::day{static_cast<unsigned>(*d)}};
    if (!day.ok()) return std::nullopt;
    // The day is taken as a local day, so clock.nowtime has to be local time too; the ratio of
    // 3600 turns the difference into hours with a fraction.
    const auto since = clock.nowtime - std::chrono::local_days{day};
    return std::chrono::duration<double, std::ratio<3600>>(since).count();
}

// --- Rankings ---------------------------------------------------------------------------

engine::Task LoginRole::UpdateRankIEnumerator(bool up) {
    (void)up;
    // Sends the live role's figures as one ranking row. Levels from 100 to 949 pass; a role above
    // that range gets the same message as one below it.
    const core::Player* live = core::LiveRole::Find();
    if (!live || live->level < 100 || live->level > 949) {
        Tip("100级以上才可以进入排行榜");
        co_return;
    }
    co_await engine::WaitSeconds{0.05};
    // The pointer from before the wait may be stale, so the role is fetched again and may be gone
    // by now.
    live = core::LiveRole::Find();
    if (!live) co_return;
    core::PCRank row;
    row.nick_name = live->nickName;
    row.icon_path = std::to_string(live->iconpath);
    row.artstr = live->artstr;
    row.level = Whole(live->level);
    row.ce = static_cast<float>(live->ce2);
    row.pvp = live->Sky3();
    row.endles = live->CountHJ();
    // The tenth piece of equipment supplies this value; with a shorter list the field keeps its
    // default.
    if (live->equipmentlist.size() > 9) row.answer = Whole(live->equipmentlist[9].level);
    // Merge works on a copy, so the area in pdd stays the player's own.
    int32_t area = pdd.areaId;
    Merge(area);
    row.areaId = area;
    auto reply = std::make_shared<WebReply>();
    WebBody body = UPInitNet(row, 2, token);
    co_await Send(updateRankURL, std::move(body), reply, false);
    if (!reply->error.empty()) {
        Tip(reply->error);
        co_return;
    }
    core::PCode code;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), code); !r.ok) {
        Tip("排行榜回复无法读取（updateRank）：" + r.error);
        co_return;
    }
    if (code.code != "200") {
        RollTip(FormatDefaultDateTime(clock.nowtime) + "GGG\n" + code.message);
        co_return;
    }
    GetTime(code.time, false);
    Tip("更新成功，再次点击排行榜可获取最新信息\n排行榜会有误差和延时，有问题可以重进，然后再查看，"
        "或者重进，再点击云存档上传，下次再签到会恢复正常");
}

// --- Boss records -------------------------------------------------------------------------

bool LoginRole::InFirstHours(double hours) const {
    // An unknown age counts as being within the first hours. As the count starts at midnight, a
    // role first signed in at 18:30 is already past a limit of 1 hour, while one at 00:30 is not.
    std::optional<double> since = HoursSinceFirstSignIn();
    return !since || *since < hours;
}

namespace {

// A local copy of a record's JSON, uploaded as it stands: it must at least be JSON.
bool IsJsonObject(const std::string& json) {
    // Arrays, bare values and malformed text all give false, without an exception.
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    return !parsed.is_discarded() && parsed.is_object();
}

// Gives 0 for unreadable JSON, an absent key or a value that is not a number, so a caller testing
// for at least 1 refuses all of these at once. A fraction is cut: 2.9 reads as 2.
int64_t JsonInt(const std::string& json, const char* key) {
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains(key) ||
        !parsed[key].is_number())
        return 0;
    return parsed[key].get<int64_t>();
}

}  // namespace

// Fetches the record through ReadShared, which also remembers its base for UploadBoss. A short
// reply is reported with digit 7, bad record data with the boss's own digit.
engine::Task LoginRole::ReadBoss(const BossRecord& boss, std::shared_ptr<SharedReply> out) {
    std::string account = boss.account, area = std::to_string(boss.area), shortDigit = "7",
                dataDigit = boss.readDigit;
    co_await ReadShared(std::move(account), std::move(area), std::move(shortDigit),
                        std::move(dataDigit), std::move(out), boss.waits);
}

// Logs in only to obtain the token: the record that login returned is ignored and the local copy
// goes up in its place. boss is held by reference and used after the waits, so it must outlive the
// routine.
engine::Task LoginRole::UploadBoss(const BossRecord& boss,
                                   std::function<std::optional<std::string>()> copy,
                                   std::shared_ptr<bool> accepted) {
    auto login = std::make_shared<SharedReply>();
    std::string account = boss.account, digit = "9";
    co_await LoginShared(std::move(account), boss.area, std::move(digit), login, false, false);
    if (!login->ok) co_return;
    // The copy is looked at only now: the panel may have changed it meanwhile.
    std::optional<std::string> json = copy();
    // An empty result cancels the upload and leaves accepted as the caller set it.
    if (!json) co_return;
    // The base belongs to the earlier ReadBoss that produced the local copy. The one from the
    // login above would claim the copy was made from a newer record than it was.
    std::string base = ReadBase(boss.account), tag = boss.tag;
    co_await UploadShared(std::move(*json), boss.updateType, login->token, std::move(base),
                          std::move(tag), boss.minLength, false, std::move(accepted));
}

// Tells the player the required level when it returns false, so callers simply leave. A missing
// live role counts as not meeting it.
bool LoginRole::BossLevelMet(const BossRecord& boss) {
    const core::Player* live = core::LiveRole::Find();
    if (live && live->level >= boss.level) return true;
    Tip(std::to_string(static_cast<int32_t>(boss.level)) + "级以上才可以参加此活动");
    return false;
}

// Fills wb from one of two sources, chosen by the age of the role: the packaged text or the shared
// record. A role whose age cannot be read gets the packaged one, because InFirstHours answers true
// for it.
engine::Task LoginRole::GetOverloadIEnumerator() {
    // A role in its first week fights the packaged boss of new players.
    if (InFirstHours(168)) {
        engine::Resources* resources = runtime().services().resources;
        std::optional<std::string> text =
            resources ? resources->LoadText("A_New_Config/OverloadNow") : std::nullopt;
        // Without the text a default result stands in, which is why the condition below tests text
        // as well as json.ok.
        core::CodecResult<std::string> json = text
                                                  ? core::EncryptionCode::TryDecompressString(*text)
                                                  : core::CodecResult<std::string>{};
        core::WorldBoss boss;
        if (text && json.ok && core::FromJson(std::string_view(json.value), boss).ok)
            wb = std::move(boss);
        else
            wb.reset();
        // Set only when a packaged boss was really read; UpdateOverloadEnumerator leaves without
        // uploading while it is true.
        wbPackaged = wb.has_value();
        co_return;
    }
    wbPackaged = false;
    auto out = std::make_shared<SharedReply>();
    co_await ReadBoss(kWorldBoss, out);
    if (!out->ok) co_return;
    core::WorldBoss boss;
    if (core::FromJson(std::string_view(out->json), boss).ok)
        wb = std::move(boss);
    else
        wb.reset();
}

engine::Task LoginRole::UpdateOverloadEnumerator() {
    if (kWorldBoss.waits) co_await engine::WaitSeconds{0.05};
    if (!BossLevelMet(kWorldBoss)) co_return;
    // The packaged boss of the first week is each new player's own: were it uploaded it
    // would replace the boss that all players share.
    if (wbPackaged) co_return;
    // A missing boss or one with a copyLV below 10 is refused before any login is made.
    if (!wb || wb->copyLV < 10) {
        Tip("账号异常，请联系群主");
        co_return;
    }
    // wb is tested again because UploadBoss calls this after its login, and the boss may have been
    // dropped during that wait.
    std::function<std::optional<std::string>()> copy = [this]() -> std::optional<std::string> {
        if (!wb) return std::nullopt;
        return core::ToJson(*wb);
    };
    auto accepted = std::make_shared<bool>(false);
    co_await UploadBoss(kWorldBoss, std::move(copy), accepted);
}

// Keeps the record as JSON text in cwb. A failed read leaves the former text in place, while a
// reply that decodes to something other than an object clears it.
engine::Task LoginRole::GetCityIEnumerator() {
    if (InFirstHours(1)) co_return;
    auto out = std::make_shared<SharedReply>();
    co_await ReadBoss(kCityBoss, out);
    if (!out->ok) co_return;
    if (IsJsonObject(out->json))
        cwb = std::move(out->json);
    else
        cwb.reset();
}

engine::Task LoginRole::UpdateCityEnumerator() {
    if (InFirstHours(1)) co_return;
    if (!BossLevelMet(kCityBoss)) co_return;
    // JsonInt answers 0 for a damaged text or a missing "lv", so those are refused along with
    // levels below 1.
    if (!cwb || JsonInt(*cwb, "lv") < 1) {
        Tip("账号异常，请联系群主");
        co_return;
    }
    // Returns cwb as it is at the moment of the call; if it was cleared meanwhile, the empty value
    // cancels the upload.
    std::function<std::optional<std::string>()> copy = [this] { return cwb; };
    auto accepted = std::make_shared<bool>(false);
    co_await UploadBoss(kCityBoss, std::move(copy), accepted);
    // The reward depends on the server's acceptance, so a refused or failed upload pays nothing.
    if (*accepted) GetVB();
}

// Needs a guild in memory, so GetGangIEnumerator has to have succeeded first. The outcome is kept
// as for the city record: a failed read changes nothing, a non-object clears tboss.
engine::Task LoginRole::GetBOSSIEnumerator() {
    if (InFirstHours(1)) co_return;
    if (!BossLevelMet(kRaidBoss)) co_return;
    if (!gang) co_return;
    auto out = std::make_shared<SharedReply>();
    co_await ReadBoss(kRaidBoss, out);
    if (!out->ok) co_return;
    if (IsJsonObject(out->json))
        tboss = std::move(out->json);
    else
        tboss.reset();
}

engine::Task LoginRole::UpdateBOSSEnumerator() {
    if (InFirstHours(1)) co_return;
    if (!BossLevelMet(kRaidBoss)) co_return;
    if (!gang) co_return;
    std::function<std::optional<std::string>()> copy = [this] { return tboss; };
    auto accepted = std::make_shared<bool>(false);
    co_await UploadBoss(kRaidBoss, std::move(copy), accepted);
    if (!*accepted) co_return;
    // The count goes down only after the server took the upload, and the save follows at once so
    // that the deduction is stored with it.
    if (core::Player* role = core::LiveRole::Find()) role->log.bcHelp -= 1;
    services::Services().saves().SaveGame(true);
}

// Turns ce2 into a reward by bands of a, which is ce2 divided by 1e8. The tests run from the
// highest band down and the first match wins, so their order matters. For ce2 of 5e9, a is 50 and
// the reward is a quarter of 100 to the power 1.1, about 39.6; for 2e12, a is 20000 and it is (400
// + 3279) / 4, about 919.75. Up to an a of 10 it is a flat 25.
float LoginRole::CityReward(double ce2) {
    // The cap is applied while the value is still a double, because a larger one might not fit
    // into a float.
    const float a = static_cast<float>(std::min(ce2, 1e30)) * 1e-8f;
    auto pow100 = [](float x) { return std::pow(100.0f, x); };
    if (a > 10000) return (a / 50 + 3279) * 0.25f;
    if (a > 5000) return (pow100(a / 16000 + 1) + 1501) * 0.25f;
    if (a > 1000) return (pow100(a / 9400 + 1) + 712) * 0.25f;
    if (a > 100) return (pow100(a / 2300 + 1) + 127) * 0.25f;
    if (a > 10) return pow100(a / 500 + 1) * 0.25f;
    return 25;
}

// Pays the reward from the ce2 the role has after the upload; without a live role nothing is paid.
void LoginRole::GetVB() {
    if (core::Player* role = core::LiveRole::Find()) role->AddMB(CityReward(role->ce2));
}

// --- Deification ranking ---------------------------------------------------------------

std::string LoginRole::DeifyText(const core::DeifyBase& db, const core::DeifyGroup* cg,
                                 int32_t ranknum, bool testBuild) {
    // Holds pointers into db.numberlist, so sorting moves no rows and leaves db unchanged. A test
    // build shows only rows of server 0, another build only the rest, and both need a ce above
    // 9.6e18.
    std::vector<const core::DeifyGroup*> candidates;
    for (const core::DeifyGroup& g : db.numberlist)
        if ((testBuild ? g.server == 0 : g.server != 0) && g.ce > 9.6e18) candidates.push_back(&g);
    if (candidates.empty()) return "<color=red>NULL</color>";
    // The stable sort leaves rows of equal ce in the order of the record.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const core::DeifyGroup* a, const core::DeifyGroup* b) { return a->ce > b->ce; });
    int32_t rank = 0;
    std::string lines;
    // The search for the player's own row ends at place 300. Further down, or without cg, rank
    // stays 0 and the heading shows 0.
    const std::size_t walked = std::min<std::size_t>(candidates.size(), 300);
    for (std::size_t i = 0; i < walked; ++i) {
        const core::DeifyGroup& g = *candidates[i];
        const int32_t n = static_cast<int32_t>(i) + 1;
        if (cg && g.id == cg->id) rank = n;
        // ranknum limits only the printed rows: with 10, places 1 to 10 are listed while the walk
        // goes on looking for the player's own place.
        if (n - 1 < ranknum) {
            std::string lv;
            core::fields::AppendFloat(lv, g.lv);
            lines += "\n第" + std::to_string(n) + "名 <color=red>" + std::to_string(g.server) +
                     "区</color>Lv." + lv + "<color=purple> " + g.nick + "</color>:" +
                     (g.ios ? "[<color=#ee0099>苹果</color>]" : "[<color=#00c0ffff>安卓</color>]") +
                     "<color=red>" + ui::UIManager::ConvertNum2(g.ce) + "</color>";
        }
    }
    return std::string(27, ' ') +
           "<size=60><color=orange>封神榜</color></size>\n<color=blue>当前全服战力排行为第 " +
           std::to_string(rank) + " 名</color>" + lines;
}

// Loads the ranking into deify through the fixed account's login. A failed login keeps the former
// ranking; a record that does not read clears it.
engine::Task LoginRole::GetDeifyIEnumerator() {
    co_await engine::WaitSeconds{0.05};
    const core::Player* live = core::LiveRole::Find();
    if (!live || live->level < 350) {
        Tip("350级以上才可以参加此活动");
        co_return;
    }
    auto login = std::make_shared<SharedReply>();
    std::string account = kDeifyAccount, digit = "7";
    co_await LoginShared(std::move(account), 7, std::move(digit), login, false, true);
    if (!login->ok) co_return;
    core::DeifyBase db;
    if (core::JsonResult r = core::FromJson(std::string_view(login->json), db); !r.ok) {
        deify.reset();
        co_return;
    }
    deify = std::move(db);
}

engine::Task LoginRole::UpdateDeifyEnumerator() {
    co_await engine::WaitSeconds{0.05};
    // A role that does not meet these conditions leaves silently, unlike the read above, which
    // tells the player the level.
    const core::Player* live = core::LiveRole::Find();
    if (!live || live->level < 500 || live->log.signCount < 30 || live->vipscore < 30000000)
        co_return;
    // The values are copied before the login wait, so the change below needs no pointer to a live
    // role that may be gone by then.
    const int32_t roleId = pdd.roleId;
    const bool ios = ui::ScreenHub::IOS();
    const double ce = live->ce2;
    const float lv = live->level;
    const int32_t server = pdd.areaId;
    const std::string nick = live->nickName;
    // Captures locals by reference. They live in this routine's frame, which lasts until the
    // awaited SharedCycle has finished; the change must not be handed to something that outlives
    // it.
    std::function<bool(std::string&)> change = [&](std::string& json) {
        core::DeifyBase db;
        if (core::JsonResult r = core::FromJson(std::string_view(json), db); !r.ok) return false;
        core::DeifyGroup* row = nullptr;
        for (core::DeifyGroup& g : db.numberlist)
            if (g.id == roleId) {
                row = &g;
                break;
            }
        // A player without a row gets a new one at the end. id and ios are written only here, so
        // an existing row keeps its platform while the four values below are refreshed on each
        // upload.
        if (!row) {
            row = &db.numberlist.emplace_back();
            row->id = roleId;
            row->ios = ios;
        }
        row->ce = ce;
        row->lv = lv;
        row->server = server;
        row->nick = nick;
        // The JSON is replaced only once the row is complete; the early return above leaves it
        // untouched and cancels the upload.
        json = core::ToJson(db);
        return true;
    };
    std::string account = kDeifyAccount, digit = "9", tag = "CCC\n";
    // Left empty: nothing here waits for the outcome, and SharedCycle tests done before calling
    // it.
    std::function<void(bool)> done;
    co_await SharedCycle(std::move(account), 7, 9, std::move(digit), std::move(tag), 100, true,
                         std::move(change), std::move(done));
}

// --- Trumpet and maintenance -------------------------------------------------------------

engine::Task LoginRole::GetSuoNaIEnumerator() {
    // Polls the trumpet record, shows a current announcement of another player and, once, starts
    // the player's own. While an announcement is shown the routine stays busy for 103 seconds, and
    // a caller awaiting it waits as long.
    co_await engine::WaitSeconds{0.05};
    const core::Player* live = core::LiveRole::Find();
    if (!live || live->level < 130) co_return;
    auto login = std::make_shared<SharedReply>();
    std::string account = kSuoNaAccount, digit = "7";
    co_await LoginShared(std::move(account), 7, std::move(digit), login, false, true);
    if (!login->ok) co_return;
    core::SuoNaType record;
    if (core::JsonResult r = core::FromJson(std::string_view(login->json), record); !r.ok) {
        engine::Log::Warn("trumpet record not read: " + r.error);
        co_return;
    }
    // Stored ahead of the maintenance test, so suona also reflects a record that reports
    // maintenance.
    suona = record;
    if (record.error) {
        Tip("系统正在维护中，请关注群内公告或者游戏公告13");
        RollTip("系统正在维护中，请关注群内公告或者游戏公告13");
        co_return;
    }
    const std::string ownId = std::to_string(pdd.roleId);
    std::optional<GameTime> until = EffectiveMoment(record.effectiveTime);
    // A time that does not read counts as expired, and the entries are then not looked at.
    if (until && clock.nowtime < *until) {
        for (const std::string& entry : record.numberlist) {
            const std::vector<std::string> p = core::SplitCopies(entry, '-');
            // An entry has at least three parts split at '-', the third being the id; the one
            // matching radioID is the announcer's.
            if (p.size() < 3 || p[2] != record.radioID) continue;
            // For the entry "A-hello-12345" with prefix "[" and suffix "!" the text is "A[ hello
            // !".
            const std::string text = p[0] + record.prefix + " " + p[1] + " " + record.suffix;
            // radioUp holds the text from its first showing until 100 seconds after it is hidden,
            // so another poll in that time does not show it twice.
            if (text == radioUp) break;
            radioUp = text;
            // The player's own announcement is noted in radioUp but not shown back to its sender.
            if (p[2] == ownId) break;
            engine::Node* label = services::Services().screen().FindNode("SuoNa/Text");
            if (label) {
                if (auto* t = label->GetComponent<engine::Text>()) t->text = text;
                if (engine::Node* parent = label->parent()) parent->SetActive(true);
                runtime().MarkChanged();
            }
            RollTip(text);
            co_await engine::WaitSeconds{3};
            // The screen may have changed during the wait: the label is looked up again.
            if (engine::Node* shown = services::Services().screen().FindNode("SuoNa/Text"))
                if (engine::Node* parent = shown->parent()) parent->SetActive(false);
            co_await engine::WaitSeconds{100};
            radioUp.clear();
            break;
        }
    }
    // Set even if the player has no entry in the list, so the search below runs once as long as
    // the flag stays set. A poll that ended at the maintenance test has not used it up.
    if (alreadySuona) co_return;
    alreadySuona = true;
    for (const std::string& entry : record.numberlist) {
        const std::vector<std::string> p = core::SplitCopies(entry, '-');
        if (p.size() >= 3 && p[2] == ownId) {
            // Started on its own and not awaited, so the poll ends without waiting for the upload.
            StartCoroutine(UpdateSuoNaEnumerator());
            break;
        }
    }
}

// Announces the player by putting the own id and an end time into the fresh record. The entries
// themselves are not changed: a player who is not already in the list cannot announce.
engine::Task LoginRole::UpdateSuoNaEnumerator() {
    co_await engine::WaitSeconds{0.05};
    const core::Player* live = core::LiveRole::Find();
    if (!live || live->level < 300 || live->log.signCount < 30) co_return;
    const std::string ownId = std::to_string(pdd.roleId);
    std::function<bool(std::string&)> change = [&](std::string& json) {
        core::SuoNaType record;
        if (core::JsonResult r = core::FromJson(std::string_view(json), record); !r.ok)
            return false;
        // Maintenance is tested again on the record just fetched, since it may have begun after
        // the poll that started this routine.
        if (record.error) {
            Tip("系统正在维护中，请关注群内公告或者游戏公告14");
            RollTip("系统正在维护中，请关注群内公告或者游戏公告14");
            return false;
        }
        record.radioID = ownId;
        // The announcement runs for one minute: other players' polls skip it once their clock
        // reaches this moment.
        record.effectiveTime = FormatDashParts(clock.nowtime + std::chrono::minutes{1});
        bool listed = false;
        for (const std::string& entry : record.numberlist) {
            const std::vector<std::string> p = core::SplitCopies(entry, '-');
            if (p.size() >= 3 && p[2] == ownId) listed = true;
        }
        // Returning here drops the edits above, because they were made on a local record and json
        // has not been rewritten yet.
        if (!listed) {
            engine::Log::Info("id无法对接");
            return false;
        }
        json = core::ToJson(record);
        return true;
    };
    std::string account = kSuoNaAccount, digit = "9", tag = "CCC\n";
    std::function<void(bool)> done;
    co_await SharedCycle(std::move(account), 7, 10, std::move(digit), std::move(tag), 100, true,
                         std::move(change), std::move(done));
}

// Checks the trumpet record for maintenance and, if it is reported, closes the game. It has no
// level condition, so it applies to roles that GetSuoNaIEnumerator passes over.
engine::Task LoginRole::GetErrorIEnumerator() {
    co_await engine::WaitSeconds{0.05};
    auto login = std::make_shared<SharedReply>();
    std::string account = kSuoNaAccount, digit = "7";
    co_await LoginShared(std::move(account), 7, std::move(digit), login, false, true);
    if (!login->ok) co_return;
    core::SuoNaType record;
    if (core::JsonResult r = core::FromJson(std::string_view(login->json), record); !r.ok) {
        engine::Log::Warn("trumpet record not read: " + r.error);
        co_return;
    }
    suona = record;
    if (!record.error || maintenanceExit) co_return;
    // Raised before the waits, so a second check that runs during them does not start the exit
    // again.
    maintenanceExit = true;
    Tip(kMaintenanceQuit);
    RollTip(kMaintenanceQuit);
    // No save: the game is closed as it stands.
    services::Services().saves().SetSave(false);
    co_await engine::WaitSeconds{2};
    runtime().LoadScreen("Start 5");
    co_await engine::WaitSeconds{3};
    services::Services().cloud().ReqQuitGame();
}

// One round of the shared timer. The maintenance check is awaited first, and its result decides
// whether the trumpet is polled at all.
engine::Task LoginRole::SharedTimerIEnumerator() {
    co_await GetErrorIEnumerator();
    if (maintenanceExit) co_return;
    // Fetched after the await, so the setting is read from the role that is live now.
    const core::Player* live = core::LiveRole::Find();
    if (live && live->xo.suona) co_await GetSuoNaIEnumerator();
}

}  // namespace cloud
