// Writes the seed corpus of every fuzz target into OUT/<target>/: a few small inputs per
// target taken from the project's own files (packaged tables and screens, the legacy
// cipher fixtures) and from the real writers (save strings, the save file, wire
// records), so each target starts from inputs its reader accepts.
//   fuzz_make_corpus OUT
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/fixed_accounts.hpp"
#include "core/wire/partner_records.hpp"
#include "core/wire/wire_records.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "core/save/save_strings.hpp"
#include "server/shared_records.hpp"

namespace fs = std::filesystem;

namespace {

fs::path out;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void Seed(const std::string& target, const std::string& name, std::string_view bytes) {
    fs::create_directories(out / target);
    std::ofstream(out / target / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Resource(const std::string& path) {
    return ReadFile(fs::path(XIUXIAN_RESOURCE_DIR) / path);
}

// The head of a table: its first rows, enough to hold the header rows and some data.
std::string Head(const std::string& text, char separator, int rows) {
    std::size_t at = 0;
    for (int i = 0; i < rows; ++i) {
        at = text.find(separator, at);
        if (at == std::string::npos) return text;
        ++at;
    }
    return text.substr(0, at);
}

class NoSettings final : public data::SaveSettings {
public:
    std::string GetString(const std::string&, const std::string& fallback) override {
        return fallback;
    }
    void SetString(const std::string&, const std::string&) override {}
    void SetInt(const std::string&, std::int32_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_make_corpus OUT\n";
        return 2;
    }
    out = argv[1];

    core::Player player;
    player.nickName = "张三#1";
    player.level = 120;
    std::vector<core::Equipment> equipment(2);
    equipment[0].id = "300001";
    equipment[0].nickName = "<color=#ff00ff>诛仙剑</color>";
    std::vector<core::Item> items(2);
    items[0].id = "1001";
    items[0].nickName = "灵石袋";
    const core::SaveStrings strings = core::BuildSaveStrings(player, equipment, items);

    // Codec: the compressed strings of the resources and the saves, the legacy cipher
    // fixtures, a rank record.
    Seed("codec", "names", Resource("Config/Names.txt"));
    Seed("codec", "names2", Resource("Config/Names2.txt"));
    Seed("codec", "bag", strings.bag);
    {
        std::istringstream rows(
            ReadFile(fs::path(XIUXIAN_SOURCE_DIR) / "tests/codec/fixtures/legacy_des.tsv"));
        std::string line;
        int n = 0;
        while (std::getline(rows, line)) {
            if (line.empty() || line[0] == '#') continue;
            Seed("codec", "des" + std::to_string(n++), line.substr(line.rfind('\t') + 1));
        }
    }
    Seed("codec", "rank", R"({"id":"1","a":"张三","b":"12","m":"x"})");

    // Save strings: the JSON inside each string, and one whole string.
    Seed("save_strings", "role-json", core::ToJson(player));
    Seed("save_strings", "equipment-json",
         core::ToJson(equipment[0]) + "#" + core::ToJson(equipment[1]) + "#");
    Seed("save_strings", "item-json", core::ToJson(items[0]) + "#");
    Seed("save_strings", "equipment-string", strings.equipment);
    Seed("role", "new-role", core::ToJson(core::Player{}));
    Seed("role", "named-role", core::ToJson(player));

    // The save file as the game writes it, and an older hand-made one.
    {
        const fs::path dir = out / ".save";
        fs::create_directories(dir);
        NoSettings settings;
        data::PlayerInfo save;
        save.Configure(dir.string(), &settings);
        save.GetFilepath("data2.xml");
        save.SaveGame("H4sIAAAA role", "H4sIAAAA equipment", "H4sIAAAA bag");
        Seed("save_file", "written", ReadFile(dir / "data2.xml"));
        fs::remove_all(dir);
        Seed("save_file", "holders",
             "<PLAYER><messages id=\"1\"><contents Equipment=\"2\">a</contents><mission "
             "Player=\"1\">b</mission>"
             "<mission Bag=\"3\">c</mission></messages></PLAYER>");
    }

    // Tables: the first byte picks the table (in the target's order), the rest is its head.
    const std::pair<const char*, char> tables[] = {{"Config/MonsterTable", '#'},
                                                   {"Config/LevelUp", '#'},
                                                   {"Config/BaseProp", '#'},
                                                   {"Config/BaseMap", '#'},
                                                   {"A_New_Config/Prop", '&'},
                                                   {"A_New_Config/Equipment", '&'},
                                                   {"A_New_Config/EquipmentStrengthen", '&'},
                                                   {"A_New_Config/Exp", '&'},
                                                   {"A_New_Config/JobPanel", '&'},
                                                   {"Config/Skill", '#'},
                                                   {"Config/Equipment", '#'},
                                                   {"Config/Special_Base", '#'},
                                                   {"Config/Special_Base2", '#'},
                                                   {"Config/PlayerArt", '#'},
                                                   {"T2", '#'}};
    for (std::size_t i = 0; i < std::size(tables); ++i) {
        const std::string text = Resource(std::string(tables[i].first) + ".txt");
        Seed("config", "table" + std::to_string(i),
             std::string(1, static_cast<char>(i)) + Head(text, tables[i].second, 40));
    }

    // Screens and templates as packaged.
    for (const char* path : {"Screens/Demo.xml", "Screens/Start 1.xml", "Prefab/Dialog.xml",
                             "ShowAnim/Showtip2.xml", "Config/Timer/GameObject.xml"}) {
        std::string name = fs::path(path).stem().string();
        for (char& c : name)
            if (c == ' ') c = '_';
        Seed("screen", name, Resource(path));
    }

    // Wire records: the first byte picks the record (in the target's order).
    core::PlayerData role;
    role.account = "fuzzer";
    role.password = "pw123456";
    role.playerData1 = strings.player;
    core::PGData login;
    login.roleInfo = role;
    core::FengYun war;
    war.player.resize(2);
    Seed("wire", "player-data", std::string(1, '\0') + core::ToJson(role));
    Seed("wire", "login-reply", std::string(1, '\3') + core::ToJson(login));
    Seed("wire", "rank", std::string(1, '\15') + core::ToJson(core::PCRank{}));
    Seed("wire", "hv-notice", std::string(1, '\13') + core::ToJson(core::HVNotice{}));
    Seed("wire", "fengyun", std::string(1, '\22') + core::ToJson(war));
    // The pick after the last record: the time texts.
    Seed("wire", "dash-time", std::string(1, '\31') + "2024-3-5-14-3-9");
    Seed("wire", "minute-time", std::string(1, '\31') + "2026-01-01 08:30");

    // Server requests: endpoint, line break, body; "@TOKEN@" is the seeded player's token.
    core::PlayerData fresh;
    fresh.account = "newcomer";
    fresh.password = "pw123456";
    fresh.areaId = 1;
    fresh.playerData1 = strings.player;
    core::PlayerData known;
    known.account = "fuzzer";
    known.password = "pw123456";
    known.areaId = 1;
    core::PGSave save;
    save.playerData1 = strings.player;
    save.playerData2 = strings.equipment;
    save.playerData3 = strings.bag;
    save.notice = R"({"currentDownLoad":0,"maxDownLoad":1})";
    core::UpRole up;
    up.update = core::ToJson(save);
    up.account = "fuzzer";
    up.token = "@TOKEN@";
    core::UpRole rank;
    core::PCRank row;
    row.nick_name = "张三";
    row.areaId = 1;
    rank.update = core::ToJson(row);
    rank.account = "fuzzer";
    rank.token = "@TOKEN@";
    core::PGRank query;
    query.token = "@TOKEN@";
    query.areaId = "1";
    query.rankType = "level";
    core::PGRole byAccount;
    byAccount.account = "fuzzer";
    byAccount.areaId = "1";
    byAccount.token = "@TOKEN@";
    Seed("server", "register", "role\n" + core::ToJson(fresh));
    Seed("server", "login", "login\n" + core::ToJson(known));
    Seed("server", "update", "update\n" + core::ToJson(up));
    Seed("server", "update-rank", "updateRank\n" + core::ToJson(rank));
    Seed("server", "get-rank", "getRank\n" + core::ToJson(query));
    Seed("server", "get-role", "getRole\n" + core::ToJson(byAccount));
    Seed("server", "list-order", "listOrder\n" + core::ToJson(byAccount));
    Seed("server", "admin-login", "adminLogin\n{}");
    // A fixed account's upload of its shared record, as the server seeds it.
    std::size_t index = 0;
    for (const core::FixedAccount& f : core::FixedAccounts()) {
        if (f.writable) {
            core::PGSave shared;
            shared.playerData1 =
                core::EncryptionCode::CompressString(server::EmptySharedRecordJson(f.kind));
            core::UpRole upload;
            upload.update = core::ToJson(shared);
            upload.account = std::string(f.alias);
            upload.token = "@TOKEN" + std::to_string(index) + "@";
            Seed("server", "shared-" + std::string(f.account), "update\n" + core::ToJson(upload));
        }
        ++index;
    }
    return 0;
}
