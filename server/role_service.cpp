#include "server/role_service.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "core/wire/wire_records.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/json/fields.hpp"
#include "core/records/shared_world.hpp"
#include "core/text/text.hpp"
#include "server/save_check.hpp"

namespace server {
namespace {

// Phrases the game looks for in a reply's message.
constexpr const char* kWrongPassword = "账号或密码错误";
constexpr const char* kUnknownAccount = "服务器查询异常";
constexpr const char* kDuplicate = "账号重复";
// The game shows texts holding "token" as its own fixed advice to log in again.
constexpr const char* kBadToken = "token无效或已过期，请重新进入游戏";
constexpr const char* kNoRight = "无权写入该账号";
constexpr const char* kTooMany = "登录失败次数过多，请稍后再试";
constexpr const char* kTooLarge = "数据过大";
constexpr const char* kBadRequest = "请求格式错误：";
constexpr const char* kBadSave = "存档数据错误：";
constexpr const char* kInternal = "服务器内部错误";
constexpr const char* kBusy = "服务器繁忙，请稍后再试";
constexpr const char* kTooManyRegistrations = "注册过于频繁，请稍后再试";
constexpr const char* kTooFrequent = "上传过于频繁，请稍后再试";

// A JSON document takes up to about thirty bytes per byte of its text (a list of empty
// strings or of empty objects): what a shared upload's document is counted at.
constexpr std::size_t kDocumentBytesPerTextByte = 32;
constexpr std::chrono::milliseconds kSharedBudgetWait{2000};

// What a parsed document holds on the heap, as near as the allocator's bookkeeping
// allows: each value's slot, each member's tree node with its key, each list's and
// text's buffer, every allocation with its header.
std::size_t DocumentBytes(const nlohmann::json& root) {
    constexpr std::size_t kHeader = 16;
    constexpr std::size_t kMemberNode = 32 + sizeof(std::string) + sizeof(nlohmann::json);
    auto text = [](const std::string& t) {
        return t.capacity() > 15 ? t.capacity() + 1 + kHeader : 0;
    };
    std::size_t bytes = sizeof(nlohmann::json);
    std::vector<const nlohmann::json*> pending{&root};
    while (!pending.empty()) {
        const nlohmann::json* v = pending.back();
        pending.pop_back();
        if (v->is_object()) {
            const auto& members = v->get_ref<const nlohmann::json::object_t&>();
            bytes += sizeof(members) + kHeader;
            for (const auto& [key, member] : members) {
                bytes += kMemberNode + kHeader + text(key);
                pending.push_back(&member);
            }
        } else if (v->is_array()) {
            const auto& items = v->get_ref<const nlohmann::json::array_t&>();
            bytes += sizeof(items) + kHeader + items.capacity() * sizeof(nlohmann::json);
            for (const nlohmann::json& item : items) pending.push_back(&item);
        } else if (v->is_string()) {
            bytes += sizeof(std::string) + kHeader + text(v->get_ref<const std::string&>());
        }
    }
    return bytes;
}

// The bytes of a record's texts once read.
std::size_t RecordBytes(const RoleRecord& r) {
    return r.playerData1.size() + r.playerData2.size() + r.playerData3.size() + r.account.size() +
           r.passwordHash.size() + r.nickName.size() + r.lastIp.size() + r.roleNick.size() +
           r.roleLevel.size() + r.appVersion.size() + 1024;
}

bool ParseInt32(std::string_view text, int32_t& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool HasControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

template <class T>
std::string ParseRecord(std::string_view text, T& record, std::size_t maxDepth) {
    if (JsonTooDeep(text, maxDepth)) return "JSON nested too deeply";
    core::JsonResult r = core::FromJson(text, record);
    return r.ok ? std::string() : r.error;
}

std::string PCodeReply(std::string code, std::string message, int32_t time) {
    core::PCode reply;
    reply.code = std::move(code);
    reply.message = std::move(message);
    reply.time = time;
    return core::ToJson(reply);
}

std::string LoginReply(int32_t code, std::string message, int32_t time) {
    core::PGData reply;
    reply.code = code;
    reply.message = std::move(message);
    reply.token = "";
    reply.time = time;
    return core::ToJson(reply);
}

std::string RoleReply(std::string message, int32_t time) {
    core::PlayerData reply;
    reply.message = std::move(message);
    reply.time = time;
    return core::ToJson(reply);
}

// The game reads a ranking reply of 30 characters or fewer as a failure and tells the
// player so; a longer one it takes as a (possibly empty) ranking and stores the place.
// Refusals therefore stay short.
std::string RankRefusal(const std::string& code) { return "{\"code\":\"" + code + "\"}"; }

std::string NoticeJson(const RoleRecord& r) {
    core::Notice n;
    n.currentDownLoad = static_cast<float>(r.currentDownLoad);
    n.maxDownLoad = static_cast<float>(r.maxDownLoad);
    return core::ToJson(n);
}

// The record as its owner sees it: everything but the password.
core::PlayerData OwnView(const RoleRecord& r) {
    core::PlayerData p;
    p.account = r.account;
    p.password = "";
    p.roleId = static_cast<int32_t>(r.roleId);
    p.areaId = r.area;
    p.nick_name = r.nickName;
    p.notice = NoticeJson(r);
    p.roleType = r.roleType;
    p.playerData1 = r.playerData1;
    p.playerData2 = r.playerData2;
    p.playerData3 = r.playerData3;
    p.time =
        static_cast<int32_t>(std::clamp<int64_t>(r.time, 0, std::numeric_limits<int32_t>::max()));
    p.message = "";
    p.last_ip = r.lastIp;
    return p;
}

// The role save with the owner's identity taken out: the game copies the account name
// (which carries most of the derived password) and the last address into the saved
// role, and a viewer must see neither. Everything else stays as the owner saved it, so
// the result reads as the same role. An unreadable save is not passed on at all.
std::string WithoutOwnerIdentity(const std::string& saveString, const UploadLimits& limits) {
    if (saveString.find(core::EncryptionCode::kCompressedMark) == std::string::npos)
        return saveString;
    core::CodecResult<std::string> text =
        core::EncryptionCode::TryDecompressString(saveString, limits.maxDecompressedBytes);
    if (!text.ok || JsonTooDeep(text.value, limits.maxJsonDepth)) return {};
    nlohmann::ordered_json role = nlohmann::ordered_json::parse(text.value, nullptr, false);
    if (role.is_discarded() || !role.is_object()) return {};
    auto blank = [](nlohmann::ordered_json& object, const char* key) {
        if (!object.is_object()) return;
        auto it = object.find(key);
        if (it != object.end()) *it = "";
    };
    blank(role, "ip");
    blank(role, "account");
    blank(role, "password");
    if (auto pc = role.find("pc"); pc != role.end()) {
        blank(*pc, "account");
        blank(*pc, "passwor");
    }
    if (auto log = role.find("log"); log != role.end()) blank(*log, "account");
    return core::EncryptionCode::CompressString(
        role.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// The record as anyone else sees it: no account, address or credits, neither beside
// the save nor inside it. The records of the fixed accounts are the shared ones and go
// out whole.
core::PlayerData OtherView(const RoleRecord& r, const UploadLimits& limits) {
    core::PlayerData p = OwnView(r);
    p.account = "";
    p.notice = "";
    p.last_ip = "";
    if (!core::FindFixedAccount(r.account))
        p.playerData1 = WithoutOwnerIdentity(r.playerData1, limits);
    return p;
}

using core::Split;

// The notice record: the notice text, the newest version and the notice's extra values
// (the JSON of an `HVNotice`, empty for none: the game then takes their defaults).
std::string NoticeRecordText(const std::string& text, const std::string& version,
                             const std::string& values = "") {
    core::PGSave notice;
    notice.playerData1 = core::EncryptionCode::CompressString(text);
    notice.playerData2 = version;
    notice.playerData3 = values;
    return core::EncryptionCode::CompressString(core::ToJson(notice));
}

// The extra values a stored notice record carries; "" when none or unreadable.
std::string NoticeValues(const std::string& record) {
    core::CodecResult<std::string> text = core::EncryptionCode::TryDecompressString(record);
    core::PGSave notice;
    if (!text.ok || !core::FromJson(std::string_view(text.value), notice).ok) return {};
    return notice.playerData3;
}

std::string FormatTime(int64_t t) { return std::to_string(t); }

}  // namespace

std::string DefaultNoticeText(int32_t newestArea) {
    // Twenty placeholder entries per hall-of-fame list; role id 0 is never handed out,
    // so nobody holds one.
    std::string hof;
    for (int i = 0; i < 20; ++i) hof += (i ? "+" : "") + std::string("虚位以待-0-无");
    // Body fields at "^": 0 the first text, 1 the newest area (the login reads it from
    // area 1's notice), 2 the guild boss's event window, 3 to 5 the texts shown after
    // the first.
    std::string body = "<size=34>欢迎来到修仙世界</size>\n";
    body += "^" + std::to_string(newestArea);
    body += "^2020-1-1-2020-1-2";
    body += "^道友初入仙途，先在战斗页挑战关卡，积累修为与装备。\n";
    body += "^修炼心法、打通经脉、突破境界，方能登临大道。\n";
    body += "^祝道友修行顺利";
    // The hall-of-fame lists are cut from the whole text at "(" (lists 1, 4 and 5). They
    // stand in a sixth "￥" field, which no reader takes, so they neither show on the
    // board nor disturb the fields that are read by position.
    return body + "￥0￥￥0￥0￥(" + hof + "(((" + hof + "(" + hof + "(";
}

std::string CheckNoticeText(int32_t area, std::string_view text) {
    if (text.size() > (std::size_t{1} << 20)) return "notice text is larger than 1 MiB";
    std::vector<std::string_view> yen = Split(text, "￥");
    if (yen.size() < 5)
        return "notice text has " + std::to_string(yen.size()) +
               " fields separated by \"￥\"; the game reads five";
    std::vector<std::string_view> body = Split(yen[0], "^");
    if (body.size() < 6)
        return "notice body (before the first \"￥\") has " + std::to_string(body.size()) +
               " fields separated by \"^\"; the game reads six";
    if (Split(text, "(").size() < 6)
        return "notice text lacks the hall-of-fame lists: fewer than six fields separated by \"(\"";
    if (area == 1) {
        int32_t newest = 0;
        if (!ParseInt32(Split(text, "^")[1], newest) || newest < 1)
            return "the notice of area 1 must hold the newest area as a whole number in its second "
                   "\"^\" field";
    }
    return {};
}

std::string CheckVersionText(std::string_view version) {
    std::string digits;
    for (char c : version) {
        if (c == '.') continue;
        if (c < '0' || c > '9') return "version must be digits and dots, e.g. 2.2.80";
        digits += c;
    }
    if (digits.empty() || digits.size() > 18) return "version must hold 1 to 18 digits";
    return {};
}

RoleService::RoleService(Storage& storage, const Clock& clock, ServiceSettings settings)
    : storage_(storage),
      clock_(clock),
      settings_(settings),
      local_(storage.SharedState() ? nullptr : std::make_unique<LocalState>()),
      state_(storage.SharedState() ? *storage.SharedState() : *local_),
      budget_(settings.memoryBudgetBytes),
      hashSlots_(std::max(1, settings.concurrentHashes)),
      cacheKey_(RandomBytes(32)) {}

bool RoleService::IsPostEndpoint(std::string_view name) {
    return name == "login" || name == "role" || name == "getRole" || name == "update" ||
           name == "updateRank" || name == "getRank" || name == "adminLogin" || name == "listOrder";
}

int32_t RoleService::Now32() const {
    return static_cast<int32_t>(
        std::clamp<int64_t>(clock_.Now(), 0, std::numeric_limits<int32_t>::max()));
}

std::string RoleService::Handle(std::string_view endpoint, std::string_view body,
                                const std::string& peer) {
    if (body.size() > settings_.maxBodyBytes) return TooLarge(endpoint);
    if (endpoint == "login") return Login(body, peer);
    if (endpoint == "role") return Register(body, peer);
    if (endpoint == "getRole") return GetRole(body, peer);
    if (endpoint == "update") return Update(body, peer);
    if (endpoint == "updateRank") return UpdateRank(body, peer);
    if (endpoint == "getRank") return GetRankReply(body);
    if (endpoint == "adminLogin") return AdminLogin();
    if (endpoint == "listOrder") return ListOrder(body);
    return PCodeReply("404", "unknown endpoint", Now32());
}

std::string RoleService::TooLarge(std::string_view endpoint) {
    std::string message =
        std::string(kTooLarge) + "：请求超过 " + std::to_string(settings_.maxBodyBytes) + " 字节";
    if (endpoint == "login" || endpoint == "adminLogin") return LoginReply(413, message, Now32());
    if (endpoint == "getRole" || endpoint == "listOrder") return RoleReply(message, Now32());
    if (endpoint == "getRank") return RankRefusal("413");
    return PCodeReply("413", message, Now32());
}

std::string RoleService::InternalError(std::string_view endpoint) {
    if (endpoint == "login" || endpoint == "adminLogin") return LoginReply(500, kInternal, Now32());
    if (endpoint == "getRole" || endpoint == "listOrder") return RoleReply(kInternal, Now32());
    if (endpoint == "getRank") return RankRefusal("500");
    return PCodeReply("500", kInternal, Now32());
}

std::string RoleService::Busy(std::string_view endpoint) {
    if (endpoint == "login" || endpoint == "adminLogin") return LoginReply(503, kBusy, Now32());
    if (endpoint == "getRole" || endpoint == "listOrder") return RoleReply(kBusy, Now32());
    if (endpoint == "getRank") return RankRefusal("503");
    return PCodeReply("503", kBusy, Now32());
}

std::string RoleService::Time() {
    core::GTime reply;
    reply.code = 200;
    reply.time = Now32();
    return core::ToJson(reply);
}

std::optional<RoleRecord> RoleService::TokenOwner(const std::string& token) {
    if (token.size() != 64) return std::nullopt;
    std::optional<RoleRecord> role = storage_.TokenOwner(Sha256(token), clock_.Now());
    if (!role || role->banned) return std::nullopt;
    return role;
}

bool RoleService::TokenValid(const std::string& token) {
    return token.size() == 64 && storage_.TokenRole(Sha256(token), clock_.Now()).has_value();
}

std::string RoleService::IssueToken(int64_t roleId) {
    int64_t now = clock_.Now();
    {
        std::lock_guard lock(purgeMutex_);
        if (now - lastPurge_ >= 3600) {
            lastPurge_ = now;
            storage_.PurgeTokens(now);
            // The longest any count matters: a failure until forgotten, a registration
            // window, an upload bucket until full again.
            const ServiceSettings& s = settings_;
            int64_t horizon =
                std::max({s.accountThrottle.forget, s.addressThrottle.forget,
                          s.deviceThrottle.forget, s.registrationWindow, s.mergeWindow});
            for (auto [perMinute, burst] :
                 {std::pair{s.sharedUploadsPerPlayerPerMinute, s.sharedUploadBurstPerPlayer},
                  std::pair{s.sharedUploadsPerRecordPerMinute, s.sharedUploadBurstPerRecord}})
                if (perMinute > 0)
                    horizon =
                        std::max(horizon, static_cast<int64_t>(std::ceil(burst * 60 / perMinute)));
            state_.Purge(now, horizon);
        }
    }
    std::string token = NewToken();
    storage_.PutToken(Sha256(token), roleId, now + settings_.tokenLifetime);
    return token;
}

PasswordCheck RoleService::PasswordMatches(const RoleRecord& role, const std::string& password) {
    if (password.empty() || role.passwordHash.empty() || password.size() > settings_.maxTextField)
        return PasswordCheck::Mismatch;
    std::string digest = Sha256(cacheKey_ + password);
    {
        std::lock_guard lock(cacheMutex_);
        auto it = verified_.find(role.roleId);
        if (it != verified_.end() && it->second.hash == role.passwordHash &&
            ConstantTimeEquals(it->second.digest, digest))
            return PasswordCheck::Match;
    }
    // A one-time password of the operator's impersonation works once, in place of the
    // real one, which the operator never sees.
    if (password.size() == 20 &&
        storage_.ConsumeOneTimePassword(role.roleId, Sha256(password), clock_.Now()))
        return PasswordCheck::Match;
    PasswordCheck check = PasswordCheck::Unavailable;
    {
        hashSlots_.acquire();
        struct Slot {
            std::counting_semaphore<>& slots;
            ~Slot() { slots.release(); }
        } slot{hashSlots_};
        // The hash's memory comes from the budget like a request's: without room the
        // check is not made at all, and the login is answered as busy.
        const std::optional<PasswordCost> cost = HashCost(role.passwordHash);
        MemoryBudget::Lease lease(&budget_);
        if (cost && !lease.GrowTo(ScryptBytes(*cost), kSharedBudgetWait))
            return PasswordCheck::Unavailable;
        check = CheckPassword(password, role.passwordHash);
    }
    if (check == PasswordCheck::Match) {
        std::lock_guard lock(cacheMutex_);
        if (verified_.size() >= 100000) verified_.clear();
        verified_[role.roleId] = Verified{role.passwordHash, digest};
    }
    return check;
}

std::string RoleService::Login(std::string_view body, const std::string& peer) {
    core::PlayerData request;
    if (std::string e = ParseRecord(body, request, settings_.limits.maxJsonDepth); !e.empty())
        return LoginReply(400, kBadRequest + e, Now32());
    if (request.account.size() > settings_.maxTextField)
        return LoginReply(400, std::string(kBadRequest) + "account: too long", Now32());
    int64_t now = clock_.Now();
    // The record, the reply's copy of it and the reply's text.
    MemoryBudget::Lease held(&budget_);
    if (!ReserveRecord(held)) return Busy("login");
    std::optional<RoleRecord> role = storage_.FindRole(request.account, request.areaId);
    if (role && !KeepRecord(held, *role, 3)) return Busy("login");
    // Fixed accounts' passwords ship with every client, so guessing them gains nothing,
    // while slowing them would stop every player's shared uploads; only the address
    // limit applies to them. A player's account counts its failures from everywhere,
    // and an account name nobody holds counts alike, so the answers tell a guesser
    // nothing; the owner's known devices are held only to their own count.
    const bool fixed = role && core::FindFixedAccount(role->account) != nullptr;
    const std::string accountKey = request.account + '\x1f' + std::to_string(request.areaId);
    const std::string deviceKey = accountKey + '\x1f' + peer;
    const bool known = role && !fixed && KnownDevice(*role, peer);
    const ServiceSettings& s = settings_;
    if (known ? state_.ThrottleWait(ThrottleScope::Device, s.deviceThrottle, deviceKey, now) > 0
              : state_.ThrottleWait(ThrottleScope::Address, s.addressThrottle, peer, now) > 0 ||
                    (!fixed && state_.ThrottleWait(ThrottleScope::Account, s.accountThrottle,
                                                   accountKey, now) > 0))
        return LoginReply(429, kTooMany, Now32());
    if (!role) {
        state_.ThrottleFail(ThrottleScope::Address, s.addressThrottle, peer, now);
        state_.ThrottleFail(ThrottleScope::Account, s.accountThrottle, accountKey, now);
        return LoginReply(404, kUnknownAccount, Now32());
    }
    if (role->banned) return "";
    const PasswordCheck check = PasswordMatches(*role, request.password);
    // A check that could not be made says nothing of the password: the client is asked
    // to come back, and no failure is counted against the owner.
    if (check == PasswordCheck::Unavailable) return Busy("login");
    if (check == PasswordCheck::Mismatch) {
        state_.ThrottleFail(ThrottleScope::Address, s.addressThrottle, peer, now);
        if (!fixed) {
            state_.ThrottleFail(ThrottleScope::Account, s.accountThrottle, accountKey, now);
            state_.ThrottleFail(ThrottleScope::Device, s.deviceThrottle, deviceKey, now);
        }
        return LoginReply(401, kWrongPassword, Now32());
    }
    if (!fixed) {
        state_.ThrottleClear(ThrottleScope::Device, deviceKey);
        state_.RememberDevice(role->roleId, peer, now);
    }
    std::string token = IssueToken(role->roleId);
    // What the login was given: an upload made from the login's fresh copy has it as
    // its origin.
    if (fixed)
        state_.BindLogin(Sha256(token), Sha256(role->playerData1), now + settings_.tokenLifetime);
    storage_.SetLastIp(role->roleId, peer);
    role->lastIp = peer;
    core::PGData reply;
    reply.code = 200;
    reply.roleInfo = OwnView(*role);
    reply.message = "登录成功";
    reply.token = token;
    reply.time = Now32();
    return core::ToJson(reply);
}

std::string RoleService::Register(std::string_view body, const std::string& peer) {
    core::PlayerData request;
    if (std::string e = ParseRecord(body, request, settings_.limits.maxJsonDepth); !e.empty())
        return PCodeReply("400", kBadRequest + e, Now32());
    auto bad = [&](const std::string& why) {
        return PCodeReply("400", kBadRequest + why, Now32());
    };
    const std::size_t maxText = settings_.maxTextField;
    if (request.account.empty() || request.account.size() > maxText ||
        HasControlCharacters(request.account))
        return bad("account: must be 1 to " + std::to_string(maxText) +
                   " bytes without control characters");
    if (request.password.empty() || request.password.size() > maxText)
        return bad("password: must be 1 to " + std::to_string(maxText) + " bytes");
    // Area 0 is where test builds of the game play.
    if (request.areaId < 0) return bad("areaId: must be 0 or more");
    if (request.nick_name.size() > maxText)
        return bad("nick_name: longer than " + std::to_string(maxText) + " bytes");
    // The names of the fixed accounts are taken in every area, so no player can create,
    // say, the notice account of an area that has none yet.
    if (core::FindFixedAccount(request.account))
        return PCodeReply("403", "账号名称不可用", Now32());
    if (state_.RegistrationsBlocked(peer, settings_.maxRegistrationsPerAddress,
                                    settings_.registrationWindow, clock_.Now()))
        return PCodeReply("429", kTooManyRegistrations, Now32());
    for (const std::string* save :
         {&request.playerData1, &request.playerData2, &request.playerData3})
        if (save->size() > settings_.registrationLimits.maxSaveStringBytes)
            return PCodeReply("413", std::string(kTooLarge) + "：注册只能携带新角色的存档",
                              Now32());
    if (std::string refused =
            CheckOwnSaves(request.playerData1, request.playerData2, request.playerData3,
                          /*allowEmpty=*/true, settings_.registrationLimits);
        !refused.empty())
        return refused;
    {
        MemoryBudget::Lease held(&budget_);
        if (!ReserveRecord(held)) return Busy("role");
        if (storage_.FindRole(request.account, request.areaId))
            return PCodeReply("409", kDuplicate, Now32());
    }
    RoleRecord record;
    record.account = request.account;
    record.area = request.areaId;
    {
        hashSlots_.acquire();
        struct Slot {
            std::counting_semaphore<>& slots;
            ~Slot() { slots.release(); }
        } slot{hashSlots_};
        MemoryBudget::Lease lease(&budget_);
        if (!lease.GrowTo(ScryptBytes(settings_.passwordCost), kSharedBudgetWait))
            return Busy("role");
        try {
            record.passwordHash = HashPassword(request.password, settings_.passwordCost);
        } catch (const std::runtime_error&) {
            // scrypt could not have its memory: nothing was created, the client may retry.
            return Busy("role");
        }
    }
    record.nickName = request.nick_name;
    record.playerData1 = request.playerData1;
    record.playerData2 = request.playerData2;
    record.playerData3 = request.playerData3;
    record.time = clock_.Now();
    record.created = record.time;
    record.lastIp = peer;
    if (storage_.CreateRole(record) == CreateOutcome::Duplicate)
        return PCodeReply("409", kDuplicate, Now32());
    state_.CountRegistration(peer, settings_.maxRegistrationsPerAddress,
                             settings_.registrationWindow, clock_.Now());
    return PCodeReply("200", "注册成功", Now32());
}

std::string RoleService::CheckOwnSaves(const std::string& pd1, const std::string& pd2,
                                       const std::string& pd3, bool allowEmpty,
                                       const UploadLimits& limits) {
    const std::pair<const char*, const std::string*> saves[] = {
        {"playerData1", &pd1}, {"playerData2", &pd2}, {"playerData3", &pd3}};
    for (auto [field, value] : saves) {
        if (value->empty()) {
            if (allowEmpty) continue;
            // An empty string would wipe that part of the cloud save; the game never sends one.
            return PCodeReply("400", std::string(kBadSave) + field + ": empty", Now32());
        }
        SaveCheck check = CheckOwnSaveString(field, *value, limits, budget_);
        if (check.busy) return Busy("update");
        if (!check.ok) return PCodeReply("400", kBadSave + check.error, Now32());
    }
    return {};
}

std::string RoleService::GetRole(std::string_view body, const std::string& /*peer*/) {
    if (JsonTooDeep(body, settings_.limits.maxJsonDepth))
        return RoleReply(std::string(kBadRequest) + "JSON nested too deeply", Now32());
    // Read straight from the text: a body is never turned into a document, so its size
    // is all a request costs before its token is checked. A request naming an account
    // is told from one naming a role id by that key alone; the mark below survives the
    // reading only when the key is absent.
    constexpr std::string_view kAbsent{"\0absent", 7};
    core::PGRole named;
    named.account = std::string(kAbsent);
    if (core::JsonResult r = core::FromJson(body, named); !r.ok)
        return RoleReply(kBadRequest + r.error, Now32());
    const bool byAccount = named.account != kAbsent;
    std::optional<RoleRecord> owner;
    std::optional<RoleRecord> role;
    // The record, the reply's copy of it and the reply's text.
    MemoryBudget::Lease held(&budget_);
    if (byAccount) {
        const core::PGRole& request = named;
        int32_t area = 0;
        if (!ParseInt32(request.areaId, area))
            return RoleReply(std::string(kBadRequest) + "areaId: expected a whole number", Now32());
        // The notice of an area is what a client reads before it has logged in.
        if (request.account != core::kNoticeAccount) {
            owner = TokenOwner(request.token);
            if (!owner) return RoleReply(kBadToken, Now32());
        } else if (!request.token.empty()) {
            owner = TokenOwner(request.token);
        }
        if (!ReserveRecord(held)) return Busy("getRole");
        role = storage_.FindRole(request.account, area);
    } else {
        core::PPR request;
        if (core::JsonResult r = core::FromJson(body, request); !r.ok)
            return RoleReply(kBadRequest + r.error, Now32());
        owner = TokenOwner(request.token);
        if (!owner) return RoleReply(kBadToken, Now32());
        if (!ReserveRecord(held)) return Busy("getRole");
        role = storage_.FindRoleById(request.roleId);
    }
    if (!role) return RoleReply(kUnknownAccount, Now32());
    if (!KeepRecord(held, *role, 3)) return Busy("getRole");
    if (owner && !core::FindFixedAccount(owner->account) && core::FindFixedAccount(role->account))
        NoteServed(role->roleId, owner->roleId, role->playerData1);
    core::PlayerData reply = owner && owner->roleId == role->roleId
                                 ? OwnView(*role)
                                 : OtherView(*role, settings_.limits);
    reply.time = Now32();
    return core::ToJson(reply);
}

std::string RoleService::Update(std::string_view body, const std::string& peer) {
    int64_t roleId = 0;
    OwnSave own;
    if (std::optional<std::string> reply = PrepareUpdate(body, peer, roleId, own)) return *reply;
    if (!storage_.SaveOwn(roleId, own)) return PCodeReply("500", kInternal, Now32());
    return PCodeReply("200", "上传成功", Now32());
}

void RoleService::HandleThen(std::string_view endpoint, std::string_view body,
                             const std::string& peer, Answer answer) {
    if (endpoint != "update" || body.size() > settings_.maxBodyBytes) {
        answer(Handle(endpoint, body, peer));
        return;
    }
    int64_t roleId = 0;
    OwnSave own;
    if (std::optional<std::string> reply = PrepareUpdate(body, peer, roleId, own)) {
        answer(std::move(*reply));
        return;
    }
    // Both replies are written here: the commit thread only picks one.
    std::string saved = PCodeReply("200", "上传成功", Now32());
    std::string failed = PCodeReply("500", kInternal, Now32());
    storage_.SaveOwnThen(roleId, std::move(own),
                         [answer = std::move(answer), saved = std::move(saved),
                          failed = std::move(failed)](bool ok, std::exception_ptr error) mutable {
                             if (error) {
                                 try {
                                     std::rethrow_exception(error);
                                 } catch (const std::exception& e) {
                                     std::fprintf(stderr, "xiuxian-server: update failed: %s\n",
                                                  e.what());
                                 } catch (...) {
                                 }
                             }
                             answer(ok ? std::move(saved) : std::move(failed));
                         });
}

std::optional<std::string> RoleService::PrepareUpdate(std::string_view body,
                                                      const std::string& peer, int64_t& roleId,
                                                      OwnSave& own) {
    // An upload of a shared record carries two fields more than one of an own save; an
    // own save's request reads the same with them left empty.
    core::UpShared request;
    if (std::string e = ParseRecord(body, request, settings_.limits.maxJsonDepth); !e.empty())
        return PCodeReply("400", kBadRequest + e, Now32());
    std::optional<RoleRecord> owner = TokenOwner(request.token);
    if (!owner) return PCodeReply("401", kBadToken, Now32());
    core::PGSave save;
    if (std::string e = ParseRecord(request.update, save, settings_.limits.maxJsonDepth);
        !e.empty())
        return PCodeReply("400", std::string(kBadRequest) + "update: " + e, Now32());
    int64_t now = clock_.Now();

    if (const core::FixedAccount* fixed = core::FindFixedAccount(owner->account)) {
        // A fixed account writes only the first save string of its own record, and only
        // under the name its update type gives it.
        if (!fixed->writable || request.account != fixed->alias)
            return PCodeReply("403", kNoRight, Now32());
        if (!save.playerData2.empty() || !save.playerData3.empty())
            return PCodeReply("400",
                              std::string(kBadSave) +
                                  "playerData2, playerData3: a shared record uses only playerData1",
                              Now32());
        // The player is known by its own token alone, never by where it connects from:
        // players behind one address share nothing.
        std::optional<int64_t> player;
        if (!request.ownToken.empty()) {
            std::optional<RoleRecord> me = TokenOwner(request.ownToken);
            if (!me || core::FindFixedAccount(me->account))
                return PCodeReply("401", kBadToken, Now32());
            player = me->roleId;
        }
        // Every accepted upload keeps the value it replaced: the rates bound the disk.
        const ServiceSettings& s = settings_;
        if (!state_.TakeUpload(UploadScope::Player, player ? std::to_string(*player) : "@" + peer,
                               s.sharedUploadsPerPlayerPerMinute, s.sharedUploadBurstPerPlayer,
                               now) ||
            !state_.TakeUpload(UploadScope::Record, std::to_string(owner->roleId),
                               s.sharedUploadsPerRecordPerMinute, s.sharedUploadBurstPerRecord,
                               now))
            return PCodeReply("429", kTooFrequent, Now32());
        // A shared record is checked and merged as documents, which take many times the
        // size of their text, and the fixed accounts' passwords ship with every client:
        // the upload's text and its documents are taken from the memory budget first.
        InflatedText inflated =
            InflateSaveString(save.playerData1, settings_.limits.maxDecompressedBytes, budget_,
                              /*asTheGameReads=*/false);
        if (inflated.busy) return Busy("update");
        if (!inflated.ok)
            return PCodeReply("400", std::string(kBadSave) + "playerData1: " + inflated.error,
                              Now32());
        const std::size_t documents = inflated.text.size() * kDocumentBytesPerTextByte;
        if (inflated.lease.Bytes() + documents > budget_.Limit())
            return PCodeReply("413", std::string(kTooLarge) + "：playerData1", Now32());
        if (!inflated.lease.GrowTo(inflated.lease.Bytes() + documents, kSharedBudgetWait))
            return Busy("update");
        if (std::string e =
                CheckSharedRecord(fixed->kind, "playerData1", save.playerData1, settings_.limits);
            !e.empty())
            return PCodeReply("400", kBadSave + e, Now32());
        return UpdateShared(*owner, *fixed, request.token, save.playerData1, player, request.base,
                            inflated);
    }

    if (request.account != owner->account) return PCodeReply("403", kNoRight, Now32());
    if (std::string refused = CheckOwnSaves(save.playerData1, save.playerData2, save.playerData3,
                                            /*allowEmpty=*/false, settings_.limits);
        !refused.empty())
        return refused;
    own.playerData1 = std::move(save.playerData1);
    own.playerData2 = std::move(save.playerData2);
    own.playerData3 = std::move(save.playerData3);
    // The stored count is kept when larger, so without a count of its own the upload
    // leaves it as it stands.
    own.currentDownLoad = std::numeric_limits<double>::lowest();
    if (!save.notice.empty()) {
        core::Notice credits;
        if (std::string e = ParseRecord(save.notice, credits, 4); !e.empty())
            return PCodeReply("400", std::string(kBadRequest) + "notice: " + e, Now32());
        // Only the count of restores used comes from the client, and it can only grow;
        // the allowance stays the server's.
        if (std::isfinite(credits.currentDownLoad)) own.currentDownLoad = credits.currentDownLoad;
    }
    const std::size_t maxText = settings_.maxTextField;
    if (save.version.size() > maxText || save.reCloud.size() > maxText ||
        save.reward.size() > maxText)
        return PCodeReply("400",
                          std::string(kBadRequest) + "version, reCloud, reward: longer than " +
                              std::to_string(maxText) + " bytes",
                          Now32());
    own.roleNick = save.version;
    own.roleLevel = save.reCloud;
    own.appVersion = save.reward;
    own.time = now;
    roleId = owner->roleId;
    return std::nullopt;
}

std::string RoleService::UpdateRank(std::string_view body, const std::string& /*peer*/) {
    core::UpRole request;
    if (std::string e = ParseRecord(body, request, settings_.limits.maxJsonDepth); !e.empty())
        return PCodeReply("400", kBadRequest + e, Now32());
    std::optional<RoleRecord> owner = TokenOwner(request.token);
    if (!owner) return PCodeReply("401", kBadToken, Now32());
    if (core::FindFixedAccount(owner->account) || request.account != owner->account)
        return PCodeReply("403", kNoRight, Now32());
    core::PCRank row;
    if (std::string e = ParseRecord(request.update, row, settings_.limits.maxJsonDepth); !e.empty())
        return PCodeReply("400", std::string(kBadRequest) + "update: " + e, Now32());
    // The game files area 4 under area 3 (merged areas) except on iOS.
    int32_t merged = owner->area == 4 ? 3 : owner->area;
    if (row.areaId != owner->area && row.areaId != merged)
        return PCodeReply("403", std::string(kNoRight) + "：areaId " + std::to_string(row.areaId),
                          Now32());
    // The game enters a role into the rankings from level 100 to 949 only; a row outside
    // that is not one the game sends.
    if (row.level < 100 || row.level > 949)
        return PCodeReply("403", "100级以上才可以进入排行榜", Now32());
    if (!std::isfinite(row.ce) || !std::isfinite(row.endles))
        return PCodeReply("400", std::string(kBadRequest) + "ce, endles: must be finite numbers",
                          Now32());
    const std::size_t maxText = 64;
    if (row.nick_name.size() > maxText || row.artstr.size() > maxText)
        return PCodeReply(
            "400", std::string(kBadRequest) + "nick_name, artstr: longer than 64 bytes", Now32());
    int32_t icon = 0;
    if (!row.icon_path.empty() && !ParseInt32(row.icon_path, icon))
        return PCodeReply("400", std::string(kBadRequest) + "icon_path: expected a whole number",
                          Now32());
    RankRow stored;
    stored.roleId = owner->roleId;
    stored.area = row.areaId;
    stored.nickName = row.nick_name;
    stored.iconPath = icon;
    stored.artstr = row.artstr;
    stored.level = row.level;
    stored.ce = row.ce;
    stored.pvp = row.pvp;
    stored.endles = row.endles;
    stored.answer = row.answer;
    stored.updated = clock_.Now();
    storage_.PutRank(stored);
    state_.RankChanged(stored.area);
    return PCodeReply("200", "上传成功", Now32());
}

std::string RoleService::GetRankReply(std::string_view body) {
    core::PGRank request;
    if (std::string e = ParseRecord(body, request, settings_.limits.maxJsonDepth); !e.empty())
        return RankRefusal("400");
    if (!TokenValid(request.token)) return RankRefusal("401");
    RankColumn column;
    if (request.rankType == "level")
        column = RankColumn::Level;
    else if (request.rankType == "ce")
        column = RankColumn::Ce;
    else if (request.rankType == "pvp")
        column = RankColumn::Pvp;
    else if (request.rankType == "endles")
        column = RankColumn::Endles;
    else if (request.rankType == "answer")
        column = RankColumn::Answer;
    else
        return RankRefusal("400");
    std::vector<int32_t> areas;
    for (std::string_view part : Split(request.areaId, ",")) {
        int32_t a = 0;
        if (!ParseInt32(part, a) || areas.size() >= 4) return RankRefusal("400");
        areas.push_back(a);
    }
    int limit = request.limit <= 0 ? 100 : std::min(request.limit, 100);
    std::shared_ptr<const std::string> head = RankReplyHead(column, areas, limit);
    const std::string time = std::to_string(Now32());
    std::string reply;
    reply.reserve(head->size() + time.size() + 1);
    reply.append(*head).append(time).push_back('}');
    return reply;
}

std::shared_ptr<const std::string> RoleService::RankReplyHead(RankColumn column,
                                                              const std::vector<int32_t>& areas,
                                                              int limit) {
    std::string key = std::to_string(static_cast<int>(column)) + ":" + std::to_string(limit);
    for (int32_t a : areas) key += ":" + std::to_string(a);
    const std::vector<uint64_t> generations = state_.RankGenerations(areas);
    {
        std::shared_lock lock(rankMutex_);
        auto it = rankBoards_.find(key);
        if (it != rankBoards_.end() && it->second.generations == generations)
            return it->second.head;
    }
    std::vector<core::GetRank> rows;
    int32_t place = 0;
    for (const RankRow& r : storage_.TopRanks(column, areas, limit)) {
        core::GetRank row;
        row.rank = ++place;
        row.roleId = static_cast<int32_t>(r.roleId);
        row.areaId = r.area;
        row.nickName = r.nickName;
        row.iconPath = r.iconPath;
        switch (column) {
            case RankColumn::Level:
                row.value = static_cast<float>(r.level);
                break;
            case RankColumn::Ce:
                row.value = static_cast<float>(r.ce);
                break;
            case RankColumn::Pvp:
                row.value = static_cast<float>(r.pvp);
                break;
            case RankColumn::Endles:
                row.value = static_cast<float>(r.endles);
                break;
            case RankColumn::Answer:
                row.value = static_cast<float>(r.answer);
                break;
        }
        row.artstr = r.artstr;
        rows.push_back(std::move(row));
    }
    // The reply as the writer writes it, cut before the time of the reply, which is the
    // last field: each request adds its own time and the closing brace.
    core::QueryValue reply;
    reply.code = "200";
    reply.rank = std::move(rows);
    reply.time = 0;
    std::string text = core::ToJson(reply);
    constexpr std::string_view kTail = "\"time\":0}";
    if (text.size() < kTail.size() ||
        std::string_view(text).substr(text.size() - kTail.size()) != kTail)
        throw std::logic_error("ranking reply: the time is not the last field");
    text.resize(text.size() - 2);
    auto head = std::make_shared<const std::string>(std::move(text));
    const bool current = state_.RankGenerations(areas) == generations;
    std::unique_lock lock(rankMutex_);
    // An upload during the read leaves the board to the next reader. Boards are keyed by
    // what clients ask for, so their number is bounded here.
    if (current) {
        if (rankBoards_.size() >= 4096) rankBoards_.clear();
        rankBoards_[key] = RankBoard{generations, head};
    }
    return head;
}

std::string RoleService::AdminLogin() {
    // Impersonation is an operator command of the server; over the network this door
    // stays shut, whatever secret is sent.
    return LoginReply(403, "管理员登录已关闭", Now32());
}

std::string RoleService::ListOrder(std::string_view body) {
    core::PGRole request;
    if (std::string e = ParseRecord(body, request, settings_.limits.maxJsonDepth); !e.empty())
        return RoleReply(kBadRequest + e, Now32());
    if (!TokenValid(request.token)) return RoleReply(kBadToken, Now32());
    return RoleReply("暂无订单", Now32());
}

bool RoleService::KnownDevice(const RoleRecord& role, const std::string& peer) {
    return (!role.lastIp.empty() && role.lastIp == peer) || state_.KnownDevice(role.roleId, peer);
}

void RoleService::NoteServed(int64_t recordId, int64_t playerId, const std::string& playerData1) {
    state_.NoteServed(recordId, playerId, Sha256(playerData1), clock_.Now(), settings_.mergeWindow);
}

std::vector<std::string> RoleService::NoticeMasterIds(int32_t area) {
    std::optional<RoleRecord> notice = storage_.FindRole(core::kNoticeAccount, area);
    if (!notice) return {};
    core::CodecResult<std::string> outer = core::EncryptionCode::TryDecompressString(
        notice->playerData1, settings_.limits.maxDecompressedBytes);
    core::PGSave save;
    if (!outer.ok || !core::FromJson(std::string_view(outer.value), save).ok) return {};
    core::CodecResult<std::string> text = core::EncryptionCode::TryDecompressString(
        save.playerData1, settings_.limits.maxDecompressedBytes);
    if (!text.ok) return {};
    // The guild's leaders are the fourth piece at "￥", their ids joined by "-".
    std::vector<std::string> out;
    std::vector<std::string_view> pieces = Split(text.value, "￥");
    if (pieces.size() < 4) return out;
    for (std::string_view id : Split(pieces[3], "-")) {
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.front())))
            id.remove_prefix(1);
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back())))
            id.remove_suffix(1);
        if (!id.empty()) out.emplace_back(id);
    }
    return out;
}

std::size_t RoleService::MaxRecordBytes() const {
    return 3 * settings_.limits.maxSaveStringBytes + 8 * settings_.maxTextField + (64 << 10);
}

bool RoleService::ReserveRecord(MemoryBudget::Lease& lease) {
    // A budget too small for several of the largest records (a test's) reserves a share
    // of itself; the read's actual size is taken once known.
    return lease.GrowTo(std::min(MaxRecordBytes(), budget_.Limit() / 4), kSharedBudgetWait);
}

bool RoleService::KeepRecord(MemoryBudget::Lease& lease, const RoleRecord& record,
                             std::size_t copies) {
    const std::size_t keep = copies * RecordBytes(record);
    if (keep <= lease.Bytes()) {
        lease.ShrinkTo(keep);
        return true;
    }
    return lease.GrowTo(keep, kSharedBudgetWait);
}

RoleService::Parse RoleService::ParseInflated(InflatedText& inflated, nlohmann::json& out,
                                              MemoryBudget::Lease& lease, std::string& error) {
    std::string& text = inflated.text;
    if (JsonTooDeep(text, settings_.limits.maxJsonDepth)) {
        error = "JSON nested too deeply";
        return Parse::Unreadable;
    }
    // A document is built before its size can be known: the most it may take is held
    // while it is, then only what it turned out to take.
    const std::size_t before = lease.Bytes();
    if (!lease.GrowTo(before + text.size() * kDocumentBytesPerTextByte, kSharedBudgetWait))
        return Parse::Busy;
    const bool ok = core::fields::ParseJson(text, out, error);
    std::string().swap(text);
    inflated.lease.Release();
    if (!ok) {
        out = nlohmann::json();
        lease.ShrinkTo(before);
        return Parse::Unreadable;
    }
    lease.ShrinkTo(before + DocumentBytes(out));
    return Parse::Ok;
}

RoleService::Parse RoleService::ParseShared(const std::string& saveString, nlohmann::json& out,
                                            MemoryBudget::Lease& lease, std::string& error) {
    InflatedText text = InflateSaveString(saveString, settings_.limits.maxDecompressedBytes,
                                          budget_, /*asTheGameReads=*/false);
    if (text.busy) return Parse::Busy;
    if (!text.ok) {
        error = text.error;
        return Parse::Unreadable;
    }
    return ParseInflated(text, out, lease, error);
}

std::shared_ptr<const RoleService::ParsedEntry> RoleService::ParsedValue(
    int64_t roleId, int64_t historyId, const std::string& playerData1, bool& busy) {
    const std::pair<int64_t, int64_t> key{roleId, historyId};
    {
        std::lock_guard lock(parsedMutex_);
        if (auto it = parsed_.find(key); it != parsed_.end()) return it->second;
    }
    auto entry = std::make_shared<ParsedEntry>();
    entry->lease = MemoryBudget::Lease(&budget_);
    std::string error;
    switch (ParseShared(playerData1, entry->value, entry->lease, error)) {
        case Parse::Ok:
            break;
        case Parse::Busy:
            busy = true;
            return nullptr;
        case Parse::Unreadable:
            return nullptr;
    }
    if (!entry->value.is_object()) return nullptr;
    entry->digest = Sha256(playerData1);
    entry->tag = core::SaveStringTag(playerData1);
    // The cache is bounded by the bytes of its documents (which stay in the budget while
    // cached, and while any upload still holds them once dropped from it), the oldest
    // going first.
    const std::size_t bytes = entry->lease.Bytes();
    std::lock_guard lock(parsedMutex_);
    if (bytes > settings_.parsedCacheBytes) return entry;
    while (parsedBytes_ + bytes > settings_.parsedCacheBytes && !parsedOrder_.empty()) {
        if (auto it = parsed_.find(parsedOrder_.front()); it != parsed_.end()) {
            parsedBytes_ -= it->second->lease.Bytes();
            parsed_.erase(it);
        }
        parsedOrder_.pop_front();
    }
    if (parsed_.emplace(key, entry).second) {
        parsedOrder_.push_back(key);
        parsedBytes_ += bytes;
    }
    return entry;
}

std::string RoleService::UpdateShared(const RoleRecord& owner, const core::FixedAccount& fixed,
                                      const std::string& token, const std::string& playerData1,
                                      std::optional<int64_t> player, const std::string& base,
                                      InflatedText& uploadText) {
    const int64_t now = clock_.Now();
    if (!settings_.mergeSharedUploads) {
        if (!storage_.SaveShared(owner.roleId, playerData1, std::nullopt, now,
                                 settings_.sharedHistory))
            return PCodeReply("500", kInternal, Now32());
        return PCodeReply("200", "上传成功", Now32());
    }
    nlohmann::json upload;
    MemoryBudget::Lease uploadLease(&budget_);
    {
        // The room held for the upload's document while it was checked is taken again
        // by its parse, which keeps only what the document takes.
        std::string error;
        uploadText.lease.ShrinkTo(uploadText.text.size());
        const Parse parsed = ParseInflated(uploadText, upload, uploadLease, error);
        if (parsed == Parse::Busy) return Busy("update");
        if (parsed != Parse::Ok)
            return PCodeReply("400", std::string(kBadSave) + "playerData1: " + error, Now32());
    }
    const std::string loginDigest = state_.LoginBinding(Sha256(token), now);
    Uploaders uploaders;
    if (player) uploaders.push_back(std::to_string(*player));
    std::vector<std::string> namedMasters;
    if (player && fixed.kind == core::SharedRecordKind::Gang)
        if (std::optional<RoleRecord> me = storage_.FindRoleById(*player))
            namedMasters = NoticeMasterIds(me->area);
    const std::unique_ptr<ServerState::Held> recordLock = state_.LockRecord(owner.roleId);
    // The operator's commands write from another process; a value they changed meanwhile
    // is merged with again rather than overwritten.
    for (int attempt = 0; attempt < 8; ++attempt) {
        MemoryBudget::Lease reading(&budget_);  // the record, its document, the history's texts
        if (!ReserveRecord(reading)) return Busy("update");
        std::optional<RoleRecord> record = storage_.FindRoleById(owner.roleId);
        if (!record) return PCodeReply("500", kInternal, Now32());
        if (!KeepRecord(reading, *record, 1)) return Busy("update");
        const std::string& stored = record->playerData1;
        nlohmann::json current;
        {
            std::string error;
            const Parse parsed = ParseShared(stored, current, reading, error);
            if (parsed == Parse::Busy) return Busy("update");
            if (parsed != Parse::Ok || !current.is_object()) current = nlohmann::json();
        }
        std::string mergedText;
        bool conflicts = false;
        if (!current.is_object()) {
            // Nothing readable to merge with: the upload stands, as before merging.
        } else {
            std::unordered_map<std::string, Uploaders> readersOf;
            if (player)
                for (const auto& [id, digest] : state_.ServedTo(owner.roleId, {*player}))
                    readersOf[digest].push_back(std::to_string(id));
            std::vector<std::string> handedOut;
            for (const auto& [digest, players] : readersOf) handedOut.push_back(digest);
            if (!loginDigest.empty()) handedOut.push_back(loginDigest);
            std::vector<std::shared_ptr<const ParsedEntry>> held;
            struct Value {
                const nlohmann::json* value;
                std::string digest;
                std::string tag;
            };
            std::vector<Value> values{{&current, Sha256(stored), core::SaveStringTag(stored)}};
            const std::size_t beforeHistory = reading.Bytes();
            const std::size_t mostHistory = std::min(
                settings_.mergeNewest * settings_.limits.maxSaveStringBytes, budget_.Limit() / 4);
            if (!reading.GrowTo(beforeHistory + mostHistory, kSharedBudgetWait))
                return Busy("update");
            const std::vector<HistoryEntry> history = storage_.RecentValues(
                owner.roleId, now - settings_.mergeWindow, settings_.mergeNewest, handedOut);
            std::size_t historyBytes = 0;
            for (const HistoryEntry& h : history) historyBytes += h.playerData1.size() + 64;
            if (historyBytes <= reading.Bytes() - beforeHistory)
                reading.ShrinkTo(beforeHistory + historyBytes);
            else if (!reading.GrowTo(beforeHistory + historyBytes, kSharedBudgetWait))
                return Busy("update");
            for (const HistoryEntry& h : history) {
                bool busy = false;
                std::shared_ptr<const ParsedEntry> v =
                    ParsedValue(owner.roleId, h.id, h.playerData1, busy);
                if (busy) return Busy("update");
                if (!v) continue;
                held.push_back(v);
                values.push_back({&v->value, v->digest, v->tag});
            }
            // The value the upload names as its origin, when it is one of those; else the
            // likeliest one.
            std::optional<std::size_t> named;
            for (std::size_t i = 0; i < values.size() && !base.empty() && !named; ++i)
                if (values[i].tag == base) named = i;
            std::vector<BaseCandidate> candidates;
            for (const Value& v : values) {
                BaseCandidate c;
                c.value = v.value;
                if (auto it = readersOf.find(v.digest); it != readersOf.end())
                    c.servedTo = it->second;
                c.servedAtLogin = !loginDigest.empty() && v.digest == loginDigest;
                candidates.push_back(std::move(c));
            }
            const nlohmann::json& origin =
                *candidates[named ? *named : FindBase(fixed.kind, upload, candidates)].value;
            MergeResult merged =
                MergeUpload(fixed.kind, origin, upload, current, uploaders, namedMasters, now);
            if (!merged.refusal.empty())
                return PCodeReply("403", std::string(kNoRight) + "：" + merged.refusal, Now32());
            std::string error = NormalizedSharedRecord(fixed.kind, merged.merged, mergedText);
            if (!error.empty())
                return PCodeReply("400", std::string(kBadSave) + "playerData1: " + error, Now32());
            conflicts = merged.conflicts;
            if (SameValue(merged.merged, current) && !conflicts)
                return PCodeReply("200", "上传成功", Now32());
            // Nothing to merge: the upload is stored exactly as the client sent it.
            if (SameValue(merged.merged, upload)) mergedText.clear();
        }
        std::optional<std::string> unmerged;
        if (conflicts) unmerged = playerData1;
        const std::string value =
            mergedText.empty() ? playerData1 : core::EncryptionCode::CompressString(mergedText);
        switch (storage_.SaveSharedIf(owner.roleId, stored, value, unmerged, now,
                                      settings_.sharedHistory)) {
            case SharedWrite::Saved:
                return PCodeReply("200", "上传成功", Now32());
            case SharedWrite::Missing:
                return PCodeReply("500", kInternal, Now32());
            case SharedWrite::Stale:
                break;
        }
    }
    return PCodeReply("500", std::string(kInternal) + "：记录正忙，请稍后再试", Now32());
}

void RoleService::Seed(const SeedSettings& seed,
                       const std::map<std::string, std::string>& fixedPasswords) {
    int64_t now = clock_.Now();
    std::string text =
        seed.noticeText.empty() ? DefaultNoticeText(seed.newestArea) : seed.noticeText;
    // Area 0 is the one of test builds, 12345 the test area of release builds.
    std::vector<int32_t> areas{0};
    for (int32_t a = 1; a <= seed.newestArea; ++a) areas.push_back(a);
    areas.push_back(12345);
    for (int32_t area : areas) {
        if (storage_.FindRole(core::kNoticeAccount, area)) continue;
        RoleRecord r;
        r.account = std::string(core::kNoticeAccount);
        r.area = area;
        r.playerData1 = NoticeRecordText(text, seed.newestVersion);
        core::YCNotice switches;
        switches.maxArea = seed.newestArea;
        r.playerData2 = core::ToJson(switches);
        r.time = now;
        r.created = now;
        storage_.CreateRole(r);
    }
    for (const core::FixedAccount& f : core::FixedAccounts()) {
        if (!f.writable) continue;
        auto pw = fixedPasswords.find(std::string(f.account));
        if (pw == fixedPasswords.end() || pw->second.empty())
            throw std::invalid_argument("no password configured for the fixed account " +
                                        std::string(f.account));
        std::optional<RoleRecord> existing = storage_.FindRole(f.account, f.area);
        if (existing) {
            if (!VerifyPassword(pw->second, existing->passwordHash))
                storage_.SetPasswordHash(existing->roleId,
                                         HashPassword(pw->second, settings_.passwordCost));
            continue;
        }
        RoleRecord r;
        r.account = std::string(f.account);
        r.area = f.area;
        r.passwordHash = HashPassword(pw->second, settings_.passwordCost);
        r.playerData1 = core::EncryptionCode::CompressString(InitialSharedRecordJson(f));
        r.time = now;
        r.created = now;
        storage_.CreateRole(r);
    }
}

RoleService::OperatorResult RoleService::SetNotice(int32_t area, const std::string& text,
                                                   const std::string& version,
                                                   const std::optional<std::string>& values) {
    if (area < 0) return {false, "area must be 0 or more"};
    if (std::string e = CheckNoticeText(area, text); !e.empty()) return {false, e};
    if (std::string e = CheckVersionText(version); !e.empty()) return {false, e};
    std::string extra;
    if (values) {
        core::HVNotice read;
        if (core::JsonResult r = core::FromJson(std::string_view(*values), read); !r.ok)
            return {false, "notice values: " + r.error};
        extra = core::ToJson(read);
    } else if (std::optional<RoleRecord> stored = storage_.FindRole(core::kNoticeAccount, area)) {
        // A new text keeps the values the area's notice had.
        extra = NoticeValues(stored->playerData1);
    }
    int64_t now = clock_.Now();
    std::string record = NoticeRecordText(text, version, extra);
    std::vector<int32_t> targets{area};
    std::string out;
    if (area == 1) {
        // Raising the newest area must not leave its players without a notice to read.
        int32_t newest = 0;
        ParseInt32(Split(text, "^")[1], newest);
        for (int32_t a = 2; a <= newest; ++a)
            if (!storage_.FindRole(core::kNoticeAccount, a)) targets.push_back(a);
    }
    for (int32_t a : targets) {
        std::optional<RoleRecord> existing = storage_.FindRole(core::kNoticeAccount, a);
        if (existing) {
            storage_.SaveShared(existing->roleId, record, std::nullopt, now,
                                settings_.sharedHistory);
        } else {
            RoleRecord r;
            r.account = std::string(core::kNoticeAccount);
            r.area = a;
            r.playerData1 = record;
            r.playerData2 = core::ToJson(core::YCNotice{});
            r.time = now;
            r.created = now;
            storage_.CreateRole(r);
        }
        out += "notice of area " + std::to_string(a) + " set, newest version " + version + "\n";
    }
    return {true, out};
}

RoleService::OperatorResult RoleService::SetMaintenance(
    bool on, const std::optional<std::string>& versions) {
    int64_t now = clock_.Now();
    std::optional<RoleRecord> suona = storage_.FindRole("SuoNa", 7);
    if (!suona)
        return {false, "the trumpet account SuoNa of area 7 is missing; start the server once"};
    core::SuoNaType record;
    core::CodecResult<std::string> text =
        core::EncryptionCode::TryDecompressString(suona->playerData1);
    if (!text.ok || !core::FromJson(std::string_view(text.value), record).ok)
        return {false, "the trumpet record does not read; roll it back first"};
    record.error = on;
    storage_.SaveShared(suona->roleId, core::EncryptionCode::CompressString(core::ToJson(record)),
                        std::nullopt, now, settings_.sharedHistory);
    std::string out = std::string("maintenance switch ") + (on ? "on" : "off") + "\n";
    for (const RoleRecord& r : storage_.ListRoles(std::nullopt)) {
        if (r.account != core::kNoticeAccount) continue;
        core::YCNotice switches;
        if (!core::FromJson(std::string_view(r.playerData2), switches).ok)
            switches = core::YCNotice{};
        if (versions)
            switches.notVersionList = *versions;
        else if (on)
            continue;
        switches.notVersion = on;
        storage_.SaveShared(r.roleId, r.playerData1, core::ToJson(switches), now,
                            settings_.sharedHistory);
        out += "area " + std::to_string(r.area) + ": versions \"" + switches.notVersionList +
               "\" " + (on ? "blocked" : "open") + "\n";
    }
    return {true, out};
}

RoleService::OperatorResult RoleService::SetEventClosed(core::SharedRecordKind kind, bool closed) {
    const char* account = kind == core::SharedRecordKind::WorldBoss ? "YHYFGEKU3" : "SanGUO";
    const int32_t area = kind == core::SharedRecordKind::WorldBoss ? 6 : 7;
    std::optional<RoleRecord> role = storage_.FindRole(account, area);
    if (!role ||
        (kind != core::SharedRecordKind::WorldBoss && kind != core::SharedRecordKind::Brawl))
        return {false,
                std::string("the record of ") + account + " is missing; start the server once"};
    core::CodecResult<std::string> text =
        core::EncryptionCode::TryDecompressString(role->playerData1);
    std::string updated;
    if (kind == core::SharedRecordKind::WorldBoss) {
        core::WorldBoss record;
        if (!text.ok || !core::FromJson(std::string_view(text.value), record).ok)
            return {false, "the world boss record does not read; roll it back first"};
        record.sw = closed;
        updated = core::ToJson(record);
    } else {
        core::ZhaTianBang record;
        if (!text.ok || !core::FromJson(std::string_view(text.value), record).ok)
            return {false, "the brawl record does not read; roll it back first"};
        record.error = closed;
        updated = core::ToJson(record);
    }
    storage_.SaveShared(role->roleId, core::EncryptionCode::CompressString(updated), std::nullopt,
                        clock_.Now(), settings_.sharedHistory);
    return {true,
            std::string(kind == core::SharedRecordKind::WorldBoss ? "world boss " : "brawl ") +
                (closed ? "closed" : "open") + "\n"};
}

RoleService::OperatorResult RoleService::GrantCredits(int64_t roleId, double count) {
    if (!(count > 0) || !std::isfinite(count) || count > 1000)
        return {false, "count must be 1 to 1000"};
    std::optional<RoleRecord> role = storage_.FindRoleById(roleId);
    if (!role || core::FindFixedAccount(role->account))
        return {false, "no player with role id " + std::to_string(roleId)};
    double max = role->maxDownLoad + count;
    storage_.SetCredits(roleId, role->currentDownLoad, max);
    std::ostringstream out;
    out << "role " << roleId << " (" << role->account << ", area " << role->area
        << "): restores used " << role->currentDownLoad << ", allowed " << max << "\n";
    return {true, out.str()};
}

RoleService::OperatorResult RoleService::Impersonate(int64_t roleId) {
    std::optional<RoleRecord> role = storage_.FindRoleById(roleId);
    if (!role || role->passwordHash.empty())
        return {false, "no role with id " + std::to_string(roleId) + " that can log in"};
    std::string password = NewOneTimePassword();
    int64_t expires = clock_.Now() + settings_.oneTimePasswordLifetime;
    storage_.PutOneTimePassword(roleId, Sha256(password), expires);
    std::string out = "account: " + role->account + "\narea: " + std::to_string(role->area) +
                      "\none-time password: " + password + "\nvalid for one login until " +
                      FormatTime(expires) +
                      " (seconds since 1970)\nput them into the client's \"Macc\", \"Mpas\" and "
                      "\"SERVER\" settings\n";
    return {true, out};
}

RoleService::OperatorResult RoleService::ListHistory(const std::string& account, int32_t area) {
    std::optional<RoleRecord> role = storage_.FindRole(account, area);
    if (!role || !core::FindFixedAccount(account))
        return {false, "no shared record of " + account + " in area " + std::to_string(area)};
    std::string out;
    for (const HistoryEntry& h : storage_.History(role->roleId))
        out += std::to_string(h.id) + (h.unmerged ? "\tunmerged upload at " : "\treplaced at ") +
               FormatTime(h.replacedAt) + "\t" + std::to_string(h.playerData1.size()) + " bytes\n";
    if (out.empty()) out = "no earlier values\n";
    return {true, out};
}

RoleService::OperatorResult RoleService::RollBack(const std::string& account, int32_t area,
                                                  std::optional<int64_t> historyId) {
    std::optional<RoleRecord> role = storage_.FindRole(account, area);
    if (!role || !core::FindFixedAccount(account))
        return {false, "no shared record of " + account + " in area " + std::to_string(area)};
    std::vector<HistoryEntry> history = storage_.History(role->roleId);
    if (history.empty()) return {false, "no earlier value to roll back to"};
    int64_t id = historyId ? *historyId : history.front().id;
    if (!storage_.Rollback(role->roleId, id, clock_.Now(), settings_.sharedHistory))
        return {false, "no history entry " + std::to_string(id) + " for " + account};
    return {true, account + " of area " + std::to_string(area) + " rolled back to entry " +
                      std::to_string(id) + "; the replaced value is kept in the history\n"};
}

RoleService::OperatorResult RoleService::ListAccounts(std::optional<int32_t> area) {
    std::ostringstream out;
    out << "roleId\tarea\taccount\tbanned\tlastSave\tnick\tlevel\tapp\trestoresUsed/allowed\n";
    for (const RoleRecord& r : storage_.ListRoles(area))
        out << r.roleId << '\t' << r.area << '\t' << r.account << '\t' << (r.banned ? "yes" : "no")
            << '\t' << r.time << '\t' << r.roleNick << '\t' << r.roleLevel << '\t' << r.appVersion
            << '\t' << r.currentDownLoad << '/' << r.maxDownLoad << '\n';
    return {true, out.str()};
}

RoleService::OperatorResult RoleService::SetBanned(int64_t roleId, bool banned) {
    std::optional<RoleRecord> role = storage_.FindRoleById(roleId);
    if (!role || core::FindFixedAccount(role->account))
        return {false, "no player with role id " + std::to_string(roleId)};
    storage_.SetBanned(roleId, banned);
    return {true, "role " + std::to_string(roleId) + (banned ? " banned\n" : " unbanned\n")};
}

}  // namespace server
