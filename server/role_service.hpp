// The application side of the role server: each endpoint takes the request body as
// text and gives the reply body as text, exactly the records the game reads. Transport,
// TLS and threads are the HTTP layer's business; this class is called from many request
// threads at once and keeps no per-request state of its own.
//
// Replies follow what the game tests: login replies carry a numeric code (200 is
// success), upload replies the text "200", and failures a Chinese message holding the
// phrase the game looks for ("账号或密码错误", "服务器查询异常", "账号重复"). A banned account
// gets an empty body. No reply ever carries a password, and another player's record
// goes out without account, address or restore credits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/wire/wire_records.hpp"
#include "server/clock.hpp"
#include "server/credentials.hpp"
#include "server/login_throttle.hpp"
#include "server/memory_budget.hpp"
#include "server/rate_limiter.hpp"
#include "server/save_check.hpp"
#include "server/server_state.hpp"
#include "server/shared_merge.hpp"
#include "server/shared_records.hpp"
#include "server/storage.hpp"

namespace server {

struct ServiceSettings {
    std::size_t maxBodyBytes = std::size_t{16} << 20;
    UploadLimits limits;
    PasswordCost passwordCost;
    int64_t tokenLifetime = 7 * 24 * 3600;  // longer than any play session
    int64_t oneTimePasswordLifetime = 3600;
    HistoryKeep sharedHistory;
    // Uploads of shared records are merged onto the current value (false: the last
    // upload wins whole, as the game itself assumes).
    bool mergeSharedUploads = true;
    // An upload's origin is looked for among the history of this many seconds: the
    // values handed out to its players, and the newest mergeNewest values.
    int64_t mergeWindow = 4 * 3600;
    std::size_t mergeNewest = 32;
    // Failed logins slow down, never lock: per account name and area across every
    // address (unknown names alike), per address, and per account on one address. A
    // device the account logged in from before is held only to the last, so a guesser
    // elsewhere does not keep the owner out.
    ThrottleRule accountThrottle{5, 2, 900, 3600};
    ThrottleRule addressThrottle{50, 2, 900, 3600};
    ThrottleRule deviceThrottle{10, 2, 900, 3600};
    // Shared uploads per player (by its own token; an older client by its address) and
    // per record: each replaced value is kept in the history, so their rate is the rate
    // the disk fills at.
    double sharedUploadsPerPlayerPerMinute = 30;
    double sharedUploadBurstPerPlayer = 60;
    double sharedUploadsPerRecordPerMinute = 600;
    double sharedUploadBurstPerRecord = 1000;
    // The save strings a registration may carry: those of a role just begun. A played
    // role reaches the cloud through its uploads, under their own limits.
    UploadLimits registrationLimits{std::size_t{64} << 10, std::size_t{1} << 20, 64};
    int concurrentHashes = 8;        // scrypt takes 32 MiB each; this bounds the memory
    std::size_t maxTextField = 256;  // account, password, nicknames and other short texts
    // Accounts one address may create per window: registration costs a slow hash and
    // up to three save strings of storage.
    int maxRegistrationsPerAddress = 20;
    int64_t registrationWindow = 3600;
    // What all requests together may hold at once: bodies being read (three times their
    // size, for the texts read out of them) and save strings being checked (decoded and
    // inflated). Past it requests are answered as busy rather than allowed to allocate.
    std::size_t memoryBudgetBytes = std::size_t{1} << 30;
    // Parsed shared-record values kept for the search for an upload's origin, in bytes
    // of their documents (taken from the memory budget while kept).
    std::size_t parsedCacheBytes = std::size_t{64} << 20;
};

// What the server ships in a fresh database.
struct SeedSettings {
    int32_t newestArea = 1;
    std::string newestVersion = "2.2.80";
    std::string noticeText;  // empty: a placeholder notice in the shape the game reads
};

// The placeholder notice: every field the game cuts out of a notice is present.
std::string DefaultNoticeText(int32_t newestArea);

// Checks an operator's notice: "" when fine, else the reason.
std::string CheckNoticeText(int32_t area, std::string_view text);
std::string CheckVersionText(std::string_view version);

class RoleService {
public:
    RoleService(Storage& storage, const Clock& clock, ServiceSettings settings);

    const ServiceSettings& Settings() const { return settings_; }
    static bool IsPostEndpoint(std::string_view name);

    // Creates whatever seed record is missing; leaves existing ones alone except that the
    // fixed accounts' password hashes follow the passwords given.
    void Seed(const SeedSettings& seed, const std::map<std::string, std::string>& fixedPasswords);

    // One POST request: endpoint name, body, the peer's address.
    std::string Handle(std::string_view endpoint, std::string_view body, const std::string& peer);
    // The same, with the reply handed to `answer`: at once, or for an upload of a
    // player's own saves from the storage's commit thread once the save is durable, so
    // the calling thread does not wait for the disk. `answer` is called exactly once
    // unless this throws (then never), and must not throw.
    using Answer = std::function<void(std::string reply)>;
    void HandleThen(std::string_view endpoint, std::string_view body, const std::string& peer,
                    Answer answer);
    // The reply to a POST whose body was larger than maxBodyBytes.
    std::string TooLarge(std::string_view endpoint);
    // The reply to a POST that failed inside the server.
    std::string InternalError(std::string_view endpoint);
    // The reply to a POST refused for want of memory budget; the client may try again.
    std::string Busy(std::string_view endpoint);
    // The pool every request's memory is taken from (the HTTP layer takes the bodies').
    MemoryBudget& Budget() { return budget_; }
    // GET "time".
    std::string Time();

    // Operator commands (the same binary, run against the data folder).
    struct OperatorResult {
        bool ok = false;
        std::string text;  // what to print: the result, or the reason of the failure
    };
    // values: the JSON of the notice's extra values (`HVNotice`, e.g. the sea boss's
    // second-form maximum "NHMaxHp"); none keeps the area's stored ones.
    OperatorResult SetNotice(int32_t area, const std::string& text, const std::string& version,
                             const std::optional<std::string>& values = std::nullopt);
    OperatorResult SetMaintenance(bool on, const std::optional<std::string>& versions);
    // The maintenance switch of the world boss ("sw") or of the brawl ("error"): while
    // closed, the game lets nobody fight. Clients cannot change it.
    OperatorResult SetEventClosed(core::SharedRecordKind kind, bool closed);
    OperatorResult GrantCredits(int64_t roleId, double count);
    OperatorResult Impersonate(int64_t roleId);
    OperatorResult ListHistory(const std::string& account, int32_t area);
    OperatorResult RollBack(const std::string& account, int32_t area,
                            std::optional<int64_t> historyId);
    OperatorResult ListAccounts(std::optional<int32_t> area);
    OperatorResult SetBanned(int64_t roleId, bool banned);

private:
    std::string Login(std::string_view body, const std::string& peer);
    std::string Register(std::string_view body, const std::string& peer);
    std::string GetRole(std::string_view body, const std::string& peer);
    std::string Update(std::string_view body, const std::string& peer);
    // An upload's checks: the reply when it ends there, else none and the save to store
    // for roleId in `own`.
    std::optional<std::string> PrepareUpdate(std::string_view body, const std::string& peer,
                                             int64_t& roleId, OwnSave& own);
    std::string UpdateRank(std::string_view body, const std::string& peer);
    // player: the role id of the uploading player's own token (none from older clients);
    // base: the tag of the value the upload names as its origin ("" when it names none).
    std::string UpdateShared(const RoleRecord& owner, const core::FixedAccount& fixed,
                             const std::string& token, const std::string& playerData1,
                             std::optional<int64_t> player, const std::string& base,
                             InflatedText& uploadText);
    // The master ids the notice of the area names (the guild's leaders, set by the
    // operator).
    std::vector<std::string> NoticeMasterIds(int32_t area);
    std::string GetRankReply(std::string_view body);
    std::string AdminLogin();
    std::string ListOrder(std::string_view body);

    std::optional<RoleRecord> TokenOwner(const std::string& token);
    // Whether the token is live, read from the token alone (for requests that need no
    // more of their sender).
    bool TokenValid(const std::string& token);
    // "" when the three save strings of an own save (empty ones skipped when allowEmpty)
    // would restore, else the refusal's reply.
    std::string CheckOwnSaves(const std::string& pd1, const std::string& pd2,
                              const std::string& pd3, bool allowEmpty, const UploadLimits& limits);
    // The text of a ranking's reply up to its time (see GetRankReply), from the board's
    // cache while no upload changed its areas.
    std::shared_ptr<const std::string> RankReplyHead(RankColumn column,
                                                     const std::vector<int32_t>& areas, int limit);
    PasswordCheck PasswordMatches(const RoleRecord& role, const std::string& password);
    std::string IssueToken(int64_t roleId);
    int32_t Now32() const;

    Storage& storage_;
    const Clock& clock_;
    ServiceSettings settings_;
    // In memory for a storage that one process owns, else the storage's own.
    std::unique_ptr<LocalState> local_;
    ServerState& state_;
    bool KnownDevice(const RoleRecord& role, const std::string& peer);
    MemoryBudget budget_;
    std::counting_semaphore<> hashSlots_;

    // Passwords already verified by the slow hash in this process, kept as a keyed
    // digest: the fixed accounts log in before every shared upload, and each such login
    // would otherwise cost a full scrypt.
    std::mutex cacheMutex_;
    std::string cacheKey_;
    struct Verified {
        std::string hash;    // the stored hash the password was verified against
        std::string digest;  // SHA-256 of cacheKey_ and the password
    };
    std::unordered_map<int64_t, Verified> verified_;

    std::mutex purgeMutex_;
    int64_t lastPurge_ = 0;

    // The value each player read last of a shared record, noted by its digest: an
    // upload is made from one of the values handed out.
    void NoteServed(int64_t recordId, int64_t playerId, const std::string& playerData1);
    // Parsed values of history entries, by role and entry id (an entry id is unique
    // within its role only): the search for an upload's origin looks at the same recent
    // values again and again.
    std::mutex parsedMutex_;
    struct ParsedEntry {
        nlohmann::json value;
        std::string digest;         // SHA-256 of the stored text
        std::string tag;            // SaveStringTag of the stored text
        MemoryBudget::Lease lease;  // the document's bytes, while anyone holds it
    };
    std::map<std::pair<int64_t, int64_t>, std::shared_ptr<const ParsedEntry>> parsed_;
    std::deque<std::pair<int64_t, int64_t>> parsedOrder_;  // oldest first
    std::size_t parsedBytes_ = 0;
    // Null when the value does not read as a record; busy is set when the budget had no
    // room to read it in time.
    std::shared_ptr<const ParsedEntry> ParsedValue(int64_t roleId, int64_t historyId,
                                                   const std::string& playerData1, bool& busy);

    // Documents of shared records are built under the budget: the most a text may take
    // while it is read, then what it took (kept in lease).
    enum class Parse { Ok, Unreadable, Busy };
    Parse ParseShared(const std::string& saveString, nlohmann::json& out,
                      MemoryBudget::Lease& lease, std::string& error);
    // The same from an inflated text, which it frees.
    Parse ParseInflated(InflatedText& text, nlohmann::json& out, MemoryBudget::Lease& lease,
                        std::string& error);
    // A read of a whole record takes the most a record holds from the budget before it
    // starts, then keeps `copies` times what the record held (the record, and the copies
    // a reply of it makes).
    std::size_t MaxRecordBytes() const;
    bool ReserveRecord(MemoryBudget::Lease& lease);
    bool KeepRecord(MemoryBudget::Lease& lease, const RoleRecord& record, std::size_t copies);

    // Ranking boards as last read, each valid while none of its areas had an upload
    // since: every area counts its uploads (in the state), and a board keeps the counts
    // it was read at.
    struct RankBoard {
        std::vector<uint64_t> generations;
        std::shared_ptr<const std::string> head;
    };
    std::shared_mutex rankMutex_;
    std::unordered_map<std::string, RankBoard> rankBoards_;
};

}  // namespace server
