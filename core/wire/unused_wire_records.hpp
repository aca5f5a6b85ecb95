// Records of the protocol's vocabulary that no request of the game sends or reads any
// more. They keep their wire shape so an old server or tool that still speaks them is
// understood.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/base_role.hpp"

namespace core {

struct PGNotice {
    std::string version;
    std::string notice;
    std::string mod;

    template <class V>
    void Fields(V& v) {
        v("version", version);
        v("notice", notice);
        v("mod", mod);
    }
};

struct QueryKey {
    int32_t roleType = 0;
    std::string token;

    template <class V>
    void Fields(V& v) {
        v("roleType", roleType);
        v("token", token);
    }
};

struct READNUM {
    std::vector<std::string> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};

// A ranking row as an older server kept it, made from a role.
struct PlayerRank {
    std::string account;
    std::string nick_name;
    int32_t icon_path = 1;
    std::string artstr = "a";
    float level = 21;
    float ce = 0;
    int64_t pvp = 0;
    float endles = 0;
    float answer = 0;

    PlayerRank() = default;
    explicit PlayerRank(const BaseRole& role)
        : account(role.id),
          nick_name(role.nickName),
          icon_path(role.iconpath),
          artstr(role.artstr),
          level(role.level),
          ce(role.ce),
          pvp(role.Sky3()),
          endles(role.EndlessScore2),
          answer(role.AnswerScore2) {}

    template <class V>
    void Fields(V& v) {
        v("account", account);
        v("nick_name", nick_name);
        v("icon_path", icon_path);
        v("artstr", artstr);
        v("level", level);
        v("ce", ce);
        v("pvp", pvp);
        v("endles", endles);
        v("answer", answer);
    }
};

}  // namespace core
