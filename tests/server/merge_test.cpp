// The merge rules on their own: base, upload and current value in, merged value out.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/shared_merge.hpp"

namespace servertest {
namespace {

using nlohmann::json;
using server::BaseCandidate;
using server::FindBase;
using server::MergeUpload;

// Builds one member row. The nickname is derived from the id ("n1" for "1"), and the master entry
// in the rights test has to spell both the same way.
json Row(const std::string& id, int contribution, float dayHit = 0) {
    return {{"id", id},
            {"nickname", "n" + id},
            {"contribution", contribution},
            {"dayHit", dayHit},
            {"idt", 1}};
}

// Builds a whole gang record around the given rows. Master starts empty, so a test that needs
// master rights must fill it in itself.
json Guild(double funds, std::vector<json> rows, std::vector<std::string> log = {}) {
    return {{"gangGoldCurrent", funds},
            {"gangNotice", "帮主很懒"},
            {"gangNumberList", rows},
            {"loger", log},
            {"mIndex", 1.0},
            {"Master", json::array()}};
}

TEST(Merge, ConcurrentChangesAreAllKept) {
    struct Case {
        const char* name;
        json base, upload, current, expected;
        bool conflicts;
    };
    // Both sides start from this value. A number changed on each side should end as current plus
    // the upload's own change.
    const json b = Guild(100, {Row("1", 0), Row("2", 0)}, {"a"});
    // Worked through: the funds go from 100 to 110 in the upload and to 105 in the current value,
    // so 105 + 10 = 115. For the day reset the base is 500, the upload 0 and the current value
    // 520, which leaves 0 + 20 = 20. In the joins the current value's new row comes before the
    // upload's, hence 4 before 3. Removing row 2 loses against the donation made to it meanwhile:
    // the row stays and the conflict is flagged.
    const Case cases[] = {
        {"two donations add up", b, Guild(110, {Row("1", 10), Row("2", 0)}, {"a"}),
         Guild(105, {Row("1", 0), Row("2", 5)}, {"a"}),
         Guild(115, {Row("1", 10), Row("2", 5)}, {"a"}), false},
        {"equal donations are two donations", b, Guild(101, {Row("1", 1), Row("2", 0)}, {"a"}),
         Guild(101, {Row("1", 0), Row("2", 1)}, {"a"}),
         Guild(102, {Row("1", 1), Row("2", 1)}, {"a"}), false},
        {"joins on both sides", b, Guild(100, {Row("1", 0), Row("2", 0), Row("3", 0)}, {"a"}),
         Guild(100, {Row("1", 0), Row("2", 0), Row("4", 0)}, {"a"}),
         Guild(100, {Row("1", 0), Row("2", 0), Row("4", 0), Row("3", 0)}, {"a"}), false},
        {"a member leaves while another donates", b, Guild(100, {Row("1", 0)}, {"a"}),
         Guild(103, {Row("1", 0), Row("2", 3)}, {"a"}),
         Guild(103, {Row("1", 0), Row("2", 3)}, {"a"}), true},
        {"logs keep both appends", b, Guild(100, {Row("1", 0), Row("2", 0)}, {"a", "u"}),
         Guild(100, {Row("1", 0), Row("2", 0)}, {"a", "c"}),
         Guild(100, {Row("1", 0), Row("2", 0)}, {"a", "c", "u"}), false},
        {"a day reset meets a hit", Guild(0, {Row("1", 0, 500)}), Guild(0, {Row("1", 0, 0)}),
         Guild(0, {Row("1", 0, 520)}), Guild(0, {Row("1", 0, 20)}), false},
    };
    for (const Case& c : cases) {
        // All three ids count as uploaders here, so changes to any of these rows pass the rights
        // check and only the merging is tested.
        server::MergeResult r =
            MergeUpload(core::SharedRecordKind::Gang, c.base, c.upload, c.current, {"1", "2", "3"});
        EXPECT_EQ(r.refusal, "") << c.name;
        EXPECT_TRUE(server::SameValue(r.merged, c.expected)) << c.name << ": " << r.merged.dump();
        EXPECT_EQ(r.conflicts, c.conflicts) << c.name;
    }
    // Both changed the notice: the upload's value, flagged so the upload is kept.
    json u = b, cur = b;
    u["gangNotice"] = "u";
    cur["gangNotice"] = "c";
    server::MergeResult r = MergeUpload(core::SharedRecordKind::Gang, b, u, cur, {"1"});
    EXPECT_EQ(r.merged["gangNotice"], "u");
    EXPECT_TRUE(r.conflicts);
}

TEST(Merge, RightsOfTheUploader) {
    // Row 2 starts with a contribution and a day hit above zero, so that lowering or resetting
    // them is a real change.
    const json r1 = Row("1", 0), r2 = Row("2", 50, 30);
    const json b = Guild(100, {r1, r2});
    struct Case {
        const char* name;
        json upload;
        server::Uploaders uploaders;
        bool refused;
    };
    // For another's row, the day hit may go to 0 (30 to 0 passes), but any other new value is
    // refused (30 to 37), and so is a lowered contribution. Uploader 1 may remove row 1 but not
    // row 2. A repeated id is refused even when it is the uploader's own.
    const Case cases[] = {
        {"own row", Guild(100, {Row("1", 9), r2}), {"1"}, false},
        {"another's row", Guild(100, {r1, Row("2", 0, 30)}), {"1"}, true},
        {"nobody bound", Guild(100, {Row("1", 9), r2}), {}, true},
        {"removing another", Guild(100, {r1}), {"1"}, true},
        {"leaving", Guild(100, {r2}), {"1"}, false},
        {"adding another", Guild(100, {r1, r2, Row("3", 0)}), {"1"}, true},
        {"a reset of another's day", Guild(100, {r1, Row("2", 50, 0)}), {"1"}, false},
        {"a hit in another's row", Guild(100, {r1, Row("2", 50, 37)}), {"1"}, true},
        {"duplicate ids", Guild(100, {r1, Row("1", 5), r2}), {"1"}, true},
    };
    for (const Case& c : cases) {
        // The base is also passed as the current value, so every difference comes from the upload.
        // An empty refusal means the upload was accepted.
        server::MergeResult r =
            MergeUpload(core::SharedRecordKind::Gang, b, c.upload, b, c.uploaders);
        EXPECT_EQ(!r.refusal.empty(), c.refused) << c.name << ": " << r.refusal;
    }
    // A guild master sets the posts of others.
    json withMaster = b;
    // The braces make an array with one string, which carries the nickname and the id of row 1.
    withMaster["Master"] = {"<color=red>n1</color>_1"};
    json promoted = withMaster;
    // Index 1 is the row of member 2, so this edits a row that uploader 1 does not own.
    promoted["gangNumberList"][1]["idt"] = 6;
    EXPECT_EQ(
        MergeUpload(core::SharedRecordKind::Gang, withMaster, promoted, withMaster, {"1"}).refusal,
        "");
    // The same change from an id that the Master list does not name is refused.
    EXPECT_NE(
        MergeUpload(core::SharedRecordKind::Gang, withMaster, promoted, withMaster, {"3"}).refusal,
        "");

    // The trumpet's switch and texts: refused when changed, kept when the operator changed them.
    const json suona = {{"prefix", "p"},  {"suffix", "s"},
                        {"error", false}, {"numberlist", {"a-b-1"}},
                        {"radioID", ""},  {"effectiveTime", "2022-9-3-18-19-39"}};
    json flipped = suona;
    flipped["error"] = true;
    EXPECT_NE(MergeUpload(core::SharedRecordKind::SuoNa, suona, flipped, suona, {"1"}).refusal, "");
    json announce = suona;
    announce["radioID"] = "1";
    json maintenance = suona;
    maintenance["error"] = true;
    // The upload still has error as false, just as in its base, so that is no change by the
    // player: the current true survives, while the new radioID is taken over.
    server::MergeResult r =
        MergeUpload(core::SharedRecordKind::SuoNa, suona, announce, maintenance, {"1"});
    EXPECT_EQ(r.refusal, "");
    EXPECT_EQ(r.merged["error"], true);
    EXPECT_EQ(r.merged["radioID"], "1");
}

TEST(Merge, TheBaseIsTheValueThePlayerRead) {
    // r0 --(player 2 donates 1)--> r1; player 1 read r0 and donates 1.
    const json r0 = Guild(100, {Row("1", 0), Row("2", 0)});
    const json r1 = Guild(101, {Row("1", 0), Row("2", 1)});
    // Against r0 the funds (100 to 101) and row 1 differ; against r1 it is row 1 and row 2 (1 back
    // to 0). Taking r1 as the base would make this donation look like an undoing of player 2's.
    const json upload = Guild(101, {Row("1", 1), Row("2", 0)});
    // Content alone cannot tell r0 from r1 (each differs in two places); what player 1 read can.
    std::vector<BaseCandidate> candidates{{&r1, {}, true}, {&r0, {"1"}, false}};
    // The result is an index into the candidates, which hold pointers, so r0 and r1 must outlive
    // them.
    EXPECT_EQ(FindBase(core::SharedRecordKind::Gang, upload, candidates), 1u);
    // A fresh-copy change from the login's value.
    const json join = Guild(101, {Row("1", 0), Row("2", 1), Row("3", 0)});
    candidates = {{&r1, {}, true}, {&r0, {"3"}, false}};
    EXPECT_EQ(FindBase(core::SharedRecordKind::Gang, join, candidates), 0u);
    // Nothing known of who read what: the closest, the oldest of equals.
    candidates = {{&r1, {}, false}, {&r0, {}, false}};
    // Both candidates are two differences away; the tie goes to index 1, the older value, as the
    // newer one is listed first.
    EXPECT_EQ(FindBase(core::SharedRecordKind::Gang, upload, candidates), 1u);
}

TEST(Merge, NumbersCompareAtSinglePrecision) {
    // The float is widened to a double when stored and is then no longer equal to the double 0.99;
    // the two match only once both are rounded to single precision.
    EXPECT_TRUE(server::SameValue(json(0.99f), json(0.99)));
    EXPECT_TRUE(server::SameValue(json(1), json(1.0)));
    EXPECT_FALSE(server::SameValue(json(0.99), json(0.98)));
    // A string never equals a number, even when its text spells the same value.
    EXPECT_FALSE(server::SameValue(json("1"), json(1)));
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

// The id field is 0 in every copy, so the tests tell copies apart by their captain.
json RaidCopy(const std::string& captain, const std::string& made) {
    return {{"nickname", "10级"}, {"mIndex", 1.0},        {"id", 0},
            {"title", "队伍"},    {"maxPeople", 6},       {"minPeople", 3},
            {"kill", ""},         {"lsp", json::array()}, {"captain", {{"id", captain}}},
            {"error", false},     {"cTime", made}};
}

// Raid copies live 25 hours from their stamp (the game clock, UTC+8): from then on any
// upload leaves them out of the record, and a client may drop them; younger copies are
// never removed.
TEST(Merge, RaidCopiesOf25HoursLeaveAtTheNextUpload) {
    const int64_t now = 1767225600 + 25 * 3600;  // 2026-01-02 09:00 in UTC+8
    // At now, "old" is exactly 90000 seconds old and expires, while "edge" is 89999 seconds old
    // and stays. The stamp "1" is not a date, and that copy does not expire.
    const json base = {{"boss",
                        {RaidCopy("old", "2026-01-01 08:00:00"),
                         RaidCopy("edge", "2026-01-01 08:00:01"), RaidCopy("never", "1")}}};
    // The upload still contains "old", so its absence from the result comes from the merge and not
    // from the player.
    json upload = base;
    upload["boss"].push_back(RaidCopy("new", "2026-01-02 08:59:00"));
    server::MergeResult r =
        MergeUpload(core::SharedRecordKind::TeamBoss, base, upload, base, {"1"}, {}, now);
    ASSERT_TRUE(r.refusal.empty()) << r.refusal;
    std::vector<std::string> kept;
    for (const json& c : r.merged["boss"]) kept.push_back(c["captain"]["id"]);
    EXPECT_EQ(kept, (std::vector<std::string>{"edge", "never", "new"}));

    // Dropping the aged copy is anyone's; dropping a younger one is nobody's.
    json dropped = base;
    dropped["boss"].erase(0);
    EXPECT_TRUE(MergeUpload(core::SharedRecordKind::TeamBoss, base, dropped, base, {"1"}, {}, now)
                    .refusal.empty());
    json young = base;
    // Index 1 is "edge", one second short of the limit, so its removal is still refused.
    young["boss"].erase(1);
    EXPECT_FALSE(MergeUpload(core::SharedRecordKind::TeamBoss, base, young, base, {"1"}, {}, now)
                     .refusal.empty());
    // Without the server's time nothing expires.
    EXPECT_FALSE(
        MergeUpload(core::SharedRecordKind::TeamBoss, base, dropped, base, {"1"}).refusal.empty());
}

}  // namespace
}  // namespace servertest
