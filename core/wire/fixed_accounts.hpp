// The fixed server accounts whose saves hold the records that all players share, and the
// update types that name them in an upload. Client and server read the same table: the
// client to build its uploads, the server to decide which account a token may write.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core {

// Which record a fixed account's first save string holds.
enum class SharedRecordKind {
    Notice,      // the notice of an area (compressed PGSave) plus the switch record
    Gang,        // guild document
    WorldBoss,   // weekly world boss
    CityBoss,    // CityWolrdBoss
    TeamBoss,    // team raid
    Deify,       // DeifyBase, the deification ranking
    SuoNa,       // SuoNaType, trumpet and maintenance switch
    Brawl,       // ZhaTianBang, the three-sect brawl
    FengYun,     // faction war of partner mode
    NiHongBOSS,  // sea boss of partner mode
};

struct FixedAccount {
    std::string_view account;  // the account name the login uses
    int32_t area;              // the area of its record; 0 for the notice account (every area)
    int32_t updateType;        // the update type of its uploads
    std::string_view alias;    // the account name the upload request carries for that type
    SharedRecordKind kind;
    bool writable;  // false: only the operator changes it
};

inline constexpr std::string_view kNoticeAccount = "MpxkrdLaetzeg";

// Every fixed account, the notice account first.
std::span<const FixedAccount> FixedAccounts();

// The fixed account of that name (any area), or nullptr for a player's account.
const FixedAccount* FindFixedAccount(std::string_view account);

// The account name an upload request of updateType carries (`UpRole.account`):
// the player's own account for 0 and 2, the guild account of the player's area group
// for 5, the fixed alias for 4 and 6 to 12, and "1" for any other type.
std::string UpdateTypeAccount(int32_t updateType, int32_t playerArea, std::string_view ownAccount);

// A short tag of a save string as stored (64-bit FNV-1a, 16 hex digits): what an upload
// of a shared record names as the value it was made from. Not a secret and not proof of
// anything; the server only looks among the values it handed to the uploader.
std::string SaveStringTag(std::string_view saveString);

}  // namespace core
