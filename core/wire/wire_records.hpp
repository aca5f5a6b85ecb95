// The records of the cloud protocol between the game and the role server. Both sides
// build from this one file, so a key can never be spelled two ways: every record lists
// its fields once, in wire order, through the JSON field visitor.
//
// Defaults are the ones a freshly built record carries on the wire; a key missing from a
// received text leaves the field at that default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fields.hpp"

namespace core {

// A role record as the server holds it: the body of "login" and "role", the reply of
// "getRole", and `roleInfo` inside a login reply.
struct PlayerData {
    std::string account;
    std::string password;
    int32_t roleId = 1;
    int32_t areaId = 12345;  // 12345 is the test area
    std::string nick_name;
    std::string notice;  // restore credits as the JSON of a Notice
    int32_t roleType = 0;
    std::string playerData1;
    std::string playerData2;
    std::string playerData3;
    int32_t time = 1;  // seconds since 1970
    std::string message;
    std::string last_ip;

    template <class V>
    void Fields(V& v) {
        v("account", account);
        v("password", password);
        v("roleId", roleId);
        v("areaId", areaId);
        v("nick_name", nick_name);
        v("notice", notice);
        v("roleType", roleType);
        v("playerData1", playerData1);
        v("playerData2", playerData2);
        v("playerData3", playerData3);
        v("time", time);
        v("message", message);
        v("last_ip", last_ip);
    }
};

// Read a role record by account and area ("getRole", "listOrder").
struct PGRole {
    int32_t type = 0;
    int32_t roleId = 2;
    std::string account = "1";
    std::string areaId = "1";
    std::string token = "1";

    template <class V>
    void Fields(V& v) {
        v("type", type);
        v("roleId", roleId);
        v("account", account);
        v("areaId", areaId);
        v("token", token);
    }
};

// Read a role record by role id ("getRole").
struct PPR {
    std::string token = "1";
    int32_t roleId = 2;

    template <class V>
    void Fields(V& v) {
        v("token", token);
        v("roleId", roleId);
    }
};

// Reply of "login"; code 200 means success.
struct PGData {
    int32_t code = 1;
    PlayerData roleInfo;
    std::string message = "1";
    std::string token = "1";
    int32_t time = 1;

    template <class V>
    void Fields(V& v) {
        v("code", code);
        v("roleInfo", roleInfo);
        v("message", message);
        v("token", token);
        v("time", time);
    }
};

// Reply of "adminLogin": the same fields as PGData, kept a type of its own.
struct PGLogin : PGData {};

// The payload of an upload: the own cloud save (update type 0) or a shared record.
struct PGSave {
    std::string playerData1;
    std::string playerData2;
    std::string playerData3;
    std::string notice;     // restore credits as Notice JSON
    std::string nick_name;  // not filled
    std::string version;    // the role's nickname
    std::string reCloud;    // the role's level as text
    std::string reward;     // app version followed by the platform name
    std::string readNum;    // last server time stamp that set the clock, or empty

    template <class V>
    void Fields(V& v) {
        v("playerData1", playerData1);
        v("playerData2", playerData2);
        v("playerData3", playerData3);
        v("notice", notice);
        v("nick_name", nick_name);
        v("version", version);
        v("reCloud", reCloud);
        v("reward", reward);
        v("readNum", readNum);
    }
};

// Request of "update" and "updateRank": the payload's JSON text, the account it names
// and the token of the login that sends it.
struct UpRole {
    std::string update;
    std::string account = "1";
    std::string token = "1";

    template <class V>
    void Fields(V& v) {
        v("update", update);
        v("account", account);
        v("token", token);
    }
};

// Request of "update" for a shared record: an UpRole with two fields more, which a
// server that does not know them ignores. The fixed account's token says which record
// may be written; ownToken, the uploading player's own token, says for whom, so a
// player's rights over its rows follow it and nobody else behind its address. base is
// SaveStringTag of the save string the upload was changed from (the own read's or the
// fixed login's), so the server merges onto what the player really saw.
struct UpShared {
    std::string update;
    std::string account = "1";
    std::string token = "1";
    std::string ownToken;
    std::string base;

    template <class V>
    void Fields(V& v) {
        v("update", update);
        v("account", account);
        v("token", token);
        v("ownToken", ownToken);
        v("base", base);
    }
};

// Reply of "role", "update" and "updateRank"; success is the text "200".
struct PCode {
    std::string code;
    std::string message;
    int32_t time = 0;

    template <class V>
    void Fields(V& v) {
        v("code", code);
        v("message", message);
        v("time", time);
    }
};

// Reply of "time".
struct GTime {
    int32_t code = 2;
    int32_t time = 1;

    template <class V>
    void Fields(V& v) {
        v("code", code);
        v("time", time);
    }
};

// Restore credits: a restore is allowed while maxDownLoad - currentDownLoad > 0.
struct Notice {
    float currentDownLoad = 1;
    float maxDownLoad = 1;

    template <class V>
    void Fields(V& v) {
        v("currentDownLoad", currentDownLoad);
        v("maxDownLoad", maxDownLoad);
    }
};

// The switch record of an area, plain JSON in the notice account's playerData2.
struct YCNotice {
    bool openActive = true;
    int32_t maxArea = 0;
    bool iosCheck = true;
    bool openFYZB = true;
    std::string notVersionList;  // versions under maintenance, each between two "-"
    bool notVersion = false;

    template <class V>
    void Fields(V& v) {
        v("openActive", openActive);
        v("maxArea", maxArea);
        v("iosCheck", iosCheck);
        v("openFYZB", openFYZB);
        v("notVersionList", notVersionList);
        v("notVersion", notVersion);
    }
};

// Extra values of the notice account.
struct HVNotice {
    std::string version;
    std::string iosVersion;
    std::string notice;
    int32_t morePlayerVersion = 0;
    int32_t maxArea = 3;
    int32_t error = 0;
    int32_t maxce = 100000;
    int32_t maxlv = 200;
    int64_t maxkb = 20000;
    bool iosCheck = true;
    int32_t niHongDao = 1;
    int64_t nihongLimitHit = 0;
    int64_t NHMaxHp = 0;
    int64_t PMHP = 10086000000000;
    float moreExp = 0;
    int32_t manghe = 0;
    bool openWorld = true;
    int64_t worldHp = 100860000000;
    bool openFYZB = true;
    std::vector<int32_t> strongList;

    template <class V>
    void Fields(V& v) {
        v("version", version);
        v("iosVersion", iosVersion);
        v("notice", notice);
        v("morePlayerVersion", morePlayerVersion);
        v("maxArea", maxArea);
        v("error", error);
        v("maxce", maxce);
        v("maxlv", maxlv);
        v("maxkb", maxkb);
        v("iosCheck", iosCheck);
        v("niHongDao", niHongDao);
        v("nihongLimitHit", nihongLimitHit);
        v("NHMaxHp", NHMaxHp);
        v("PMHP", PMHP);
        v("moreExp", moreExp);
        v("manghe", manghe);
        v("openWorld", openWorld);
        v("worldHp", worldHp);
        v("openFYZB", openFYZB);
        v("strongList", strongList);
    }
};

// Request of "getRank": one area, or two joined by a comma.
struct PGRank {
    std::string token;
    std::string areaId = "a";
    int32_t roleType = 0;
    std::string rankType;  // "level", "ce", "pvp", "endles" or "answer"
    int32_t limit = 100;

    template <class V>
    void Fields(V& v) {
        v("token", token);
        v("areaId", areaId);
        v("roleType", roleType);
        v("rankType", rankType);
        v("limit", limit);
    }
};

// Payload of "updateRank": the player's row with all five ranked values.
struct PCRank {
    std::string nick_name;
    std::string icon_path;  // portrait number as text
    std::string artstr;     // sect
    int32_t level = 0;
    float ce = 0;
    int64_t pvp = 0;
    float endles = 0;
    int32_t answer = 0;
    int32_t areaId = 12345;

    template <class V>
    void Fields(V& v) {
        v("nick_name", nick_name);
        v("icon_path", icon_path);
        v("artstr", artstr);
        v("level", level);
        v("ce", ce);
        v("pvp", pvp);
        v("endles", endles);
        v("answer", answer);
        v("areaId", areaId);
    }
};

// One ranking row.
struct GetRank {
    int32_t rank = 0;  // place, 1 = first
    int32_t roleId = 0;
    int32_t areaId = 12345;
    std::string nickName;
    int32_t iconPath = 0;
    float value = 0;
    std::string artstr;

    template <class V>
    void Fields(V& v) {
        v("rank", rank);
        v("roleId", roleId);
        v("areaId", areaId);
        v("nickName", nickName);
        v("iconPath", iconPath);
        v("value", value);
        v("artstr", artstr);
    }
};

// Reply of "getRank".
struct QueryValue {
    std::string code;
    std::vector<GetRank> rank;
    int32_t time = 0;

    template <class V>
    void Fields(V& v) {
        v("code", code);
        v("rank", rank);
        v("time", time);
    }
};

// Request of "adminLogin".
struct DataDelete {
    std::string roleId;
    std::string secret;

    template <class V>
    void Fields(V& v) {
        v("roleId", roleId);
        v("secret", secret);
    }
};

}  // namespace core
