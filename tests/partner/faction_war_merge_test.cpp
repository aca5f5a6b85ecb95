// The role server's rules for the faction war's record: a sign-up adds only the
// uploader's own entry, and a resolution is taken only when it is exactly the war the
// rules make of the stored sign-up list, from the day's hour on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/json/fields.hpp"
#include "core/progression/faction_war.hpp"
#include "server/shared_merge.hpp"

namespace {

namespace war = core::faction_war;
using nlohmann::json;

constexpr int64_t kMorning = 1767225600;            // 2026-01-01 08:00 on the game clock
constexpr int64_t kEvening = kMorning + 10 * 3600;  // 18:00

json J(const core::FengYun& r) { return json::parse(core::ToJson(r)); }

core::FengYun R(const json& j) {
    core::FengYun r;
    EXPECT_TRUE(core::FromJson(j, r).ok);
    return r;
}

core::FengYunPlayer Entry(int32_t id, int32_t ce, int32_t sign) {
    core::FengYunPlayer p;
    p.id = id;
    p.nick = "n" + std::to_string(id);
    p.ce = ce;
    p.sign = sign;
    return p;
}

server::MergeResult Upload(const core::FengYun& base, const core::FengYun& upload,
                           const core::FengYun& current, int32_t uploader, int64_t now) {
    server::Uploaders who;
    if (uploader) who.push_back(std::to_string(uploader));
    return server::MergeUpload(core::SharedRecordKind::FengYun, J(base), J(upload), J(current), who,
                               {}, now);
}

// Yesterday's war stands; one player has signed up for today's.
core::FengYun Stored() {
    core::FengYun r;
    r.lv = 4;
    r.erro = true;
    r.reset = true;
    r.log = {"\n1.old", "\n云岚宗取得了最后的胜利", "\nn1：…"};
    r.win = 1;
    r.logWin = {1};
    r.player = {Entry(1, 100, 1)};
    return r;
}

TEST(FactionWarServer, ASignUpAddsTheUploadersEntryToTheStoredList) {
    const core::FengYun base = Stored();
    core::FengYun upload = base;
    upload.player.push_back(Entry(7, 50, 2));
    upload.reset = false;
    // Meanwhile another player signed up: both entries stay.
    core::FengYun current = base;
    current.player.push_back(Entry(8, 60, 1));
    server::MergeResult r = Upload(base, upload, current, 7, kMorning);
    ASSERT_EQ(r.refusal, "");
    const core::FengYun merged = R(r.merged);
    ASSERT_EQ(merged.player.size(), 3u);
    EXPECT_EQ(merged.player[1].id, 8);
    EXPECT_EQ(merged.player[2].id, 7);
    EXPECT_FALSE(merged.reset) << "a sign-up before 18:00 opens the day's war";
    EXPECT_EQ(merged.log, base.log);
    // After 18:00 the sign-up waits for the next war: the day stays closed.
    r = Upload(base, upload, current, 7, kEvening + 60);
    ASSERT_EQ(r.refusal, "");
    EXPECT_TRUE(R(r.merged).reset);
}

TEST(FactionWarServer, HostileSignUpsAreRefused) {
    const core::FengYun base = Stored();
    struct Case {
        const char* what;
        std::function<void(core::FengYun&)> change;
        int32_t uploader;
    };
    const Case cases[] = {
        {"two entries at once",
         [](core::FengYun& u) {
             u.player.push_back(Entry(7, 50, 2));
             u.player.push_back(Entry(9, 50, 2));
         },
         7},
        {"another player's entry", [](core::FengYun& u) { u.player.push_back(Entry(9, 50, 2)); },
         7},
        {"an entry without the player's token",
         [](core::FengYun& u) { u.player.push_back(Entry(7, 50, 2)); }, 0},
        {"an entry that changes another's camp",
         [](core::FengYun& u) {
             u.player[0].sign = 2;
             u.player.push_back(Entry(7, 50, 2));
         },
         7},
        {"an entry of no camp", [](core::FengYun& u) { u.player.push_back(Entry(7, 50, 3)); }, 7},
        {"an entry with kills",
         [](core::FengYun& u) {
             u.player.push_back(Entry(7, 50, 2));
             u.player.back().kill = 5;
         },
         7},
        {"a sign-up that rewrites the log",
         [](core::FengYun& u) {
             u.player.push_back(Entry(7, 50, 2));
             u.log.push_back("\nforged");
         },
         7},
        {"a sign-up that names the winner",
         [](core::FengYun& u) {
             u.player.push_back(Entry(7, 50, 2));
             u.win = 2;
         },
         7},
        {"a second sign-up of the same player",
         [](core::FengYun& u) { u.player.push_back(Entry(1, 50, 2)); }, 1},
        {"a record that closes the war", [](core::FengYun& u) { u.erro = false; }, 7},
    };
    for (const Case& c : cases) {
        core::FengYun upload = base;
        c.change(upload);
        const server::MergeResult r = Upload(base, upload, base, c.uploader, kMorning);
        EXPECT_NE(r.refusal, "") << c.what;
        EXPECT_NE(r.refusal.find("FengYun"), std::string::npos) << c.what << ": " << r.refusal;
    }
}

TEST(FactionWarServer, OnlyTheExactResolutionOfTheStoredListIsTaken) {
    core::FengYun stored = Stored();
    stored.reset = false;
    stored.player = {Entry(1, 100, 1), Entry(2, 90, 2), Entry(3, 500, 2), Entry(4, 10, 1)};
    core::FengYun resolved = stored;
    war::Resolve(resolved);

    // From 18:00 the exact war is stored.
    server::MergeResult r = Upload(stored, resolved, stored, 2, kEvening);
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(core::ToJson(R(r.merged)), core::ToJson(resolved));
    // Before 18:00 no war is resolved.
    EXPECT_NE(Upload(stored, resolved, stored, 2, kEvening - 1).refusal, "");
    // A day already closed is not resolved again.
    core::FengYun closed = stored;
    closed.reset = true;
    EXPECT_NE(Upload(closed, resolved, closed, 2, kEvening).refusal, "");
    // A list changed otherwise meanwhile is not the list this war was made from.
    core::FengYun shrunk = stored;
    shrunk.player.pop_back();
    EXPECT_NE(Upload(stored, resolved, shrunk, 2, kEvening).refusal, "");

    struct Forgery {
        const char* what;
        std::function<void(core::FengYun&)> change;
    };
    const Forgery forgeries[] = {
        {"the other camp wins",
         [](core::FengYun& u) {
             u.win = 3 - u.win;
             u.logWin.back() = u.win;
         }},
        {"a log line rewritten", [](core::FengYun& u) { u.log[0] = "\n1.我赢了"; }},
        {"a first place taken", [](core::FengYun& u) { u.first.id = 4; }},
        {"more kills", [](core::FengYun& u) { u.second.kill += 10; }},
        {"the list kept", [](core::FengYun& u) { u.player = {Entry(4, 10, 1)}; }},
        {"another count", [](core::FengYun& u) { u.upCount = 99; }},
    };
    for (const Forgery& f : forgeries) {
        core::FengYun forged = resolved;
        f.change(forged);
        EXPECT_NE(Upload(stored, forged, stored, 2, kEvening).refusal, "") << f.what;
    }
    // The operator's edition number and switch are not the client's to set.
    core::FengYun relabelled = resolved;
    relabelled.lv = 99;
    r = Upload(stored, relabelled, stored, 2, kEvening);
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(R(r.merged).lv, 4);
}

// The resolving client reads the list at 18:00 and uploads its war a moment later; a
// sign-up stored in between must neither be lost nor block the day's war.
TEST(FactionWarServer, ASignUpStoredWhileTheWarWasComputedFightsInIt) {
    core::FengYun read = Stored();
    read.reset = false;
    read.player = {Entry(1, 100, 1), Entry(2, 90, 2), Entry(3, 500, 2)};
    core::FengYun fromRead = read;
    war::Resolve(fromRead);

    struct Case {
        const char* what;
        std::function<void(core::FengYun&)> meanwhile;
        bool taken;
    };
    const Case cases[] = {
        {"nothing changed", [](core::FengYun&) {}, true},
        {"one late sign-up", [](core::FengYun& c) { c.player.push_back(Entry(4, 10, 1)); }, true},
        {"two late sign-ups",
         [](core::FengYun& c) {
             c.player.push_back(Entry(4, 10, 1));
             c.player.push_back(Entry(5, 700, 1));
         },
         true},
        {"an entry read is gone", [](core::FengYun& c) { c.player.erase(c.player.begin()); },
         false},
        {"an entry read was changed",
         [](core::FengYun& c) {
             c.player[1].ce = 1;
             c.player.push_back(Entry(4, 10, 1));
         },
         false},
        {"the log was rewritten",
         [](core::FengYun& c) {
             c.log.push_back("\nother");
             c.player.push_back(Entry(4, 10, 1));
         },
         false},
        {"another client resolved it",
         [](core::FengYun& c) {
             war::Resolve(c);
             c.player.push_back(Entry(4, 10, 1));
         },
         false},
    };
    for (const Case& c : cases) {
        core::FengYun current = read;
        c.meanwhile(current);
        const server::MergeResult r = Upload(read, fromRead, current, 2, kEvening + 5);
        if (!c.taken) {
            EXPECT_NE(r.refusal, "") << c.what;
            continue;
        }
        ASSERT_EQ(r.refusal, "") << c.what;
        // What is stored is the war of the stored list, late entrants included.
        core::FengYun expected = current;
        war::Resolve(expected);
        EXPECT_EQ(core::ToJson(R(r.merged)), core::ToJson(expected)) << c.what;
        EXPECT_EQ(R(r.merged).upCount, static_cast<int32_t>(current.player.size())) << c.what;
        EXPECT_TRUE(R(r.merged).player.empty()) << c.what;
    }
    // The late entrant's war is the one computed: a forged war of the read list is still
    // refused.
    core::FengYun grown = read;
    grown.player.push_back(Entry(4, 10, 1));
    core::FengYun forged = fromRead;
    forged.win = 3 - forged.win;
    EXPECT_NE(Upload(read, forged, grown, 2, kEvening + 5).refusal, "");
    // And before 18:00 nothing is resolved, grown or not.
    EXPECT_NE(Upload(read, fromRead, grown, 2, kEvening - 1).refusal, "");
}

TEST(FactionWarServer, WarsWithAnEmptyCampResolveOnTheServerToo) {
    core::FengYun stored = Stored();
    stored.reset = false;
    stored.player = {Entry(1, 100, 1)};
    core::FengYun resolved = stored;
    war::Resolve(resolved);
    const server::MergeResult r = Upload(stored, resolved, stored, 1, kEvening);
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(R(r.merged).win, 1);
    EXPECT_TRUE(R(r.merged).player.empty());
}

}  // namespace
