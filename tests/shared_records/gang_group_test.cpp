// A guild member row made for the player comes from the live role; rows read from a
// document never do.
#include <gtest/gtest.h>

#include <memory>

#include "core/json/fields.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/records/shared_world.hpp"

namespace {

std::shared_ptr<core::Player> SomeRole() {
    auto role = std::make_shared<core::Player>();
    role->id = "88123";
    role->nickName = "云中鹤";
    role->level = 351;
    role->artstr = "明教";
    role->Server(31);
    return role;
}

TEST(GangGroupRow, FilledFromTheLiveRole) {
    core::LiveRole::Scope scope(SomeRole());
    core::GangGroup row = core::GangGroup::FromLiveRole();
    EXPECT_EQ(row.id, "88123");
    EXPECT_EQ(row.nickname, "云中鹤");
    EXPECT_EQ(row.level, 351.0f);
    EXPECT_EQ(row.art, "明教");
    EXPECT_EQ(row.server, "31");
    // Everything else is a new row's.
    EXPECT_EQ(row.contribution, 0);
    EXPECT_EQ(row.kill, 0);
    EXPECT_EQ(row.idt, 1);
    EXPECT_EQ(row.aAttack, "2019-05-23");
}

TEST(GangGroupRow, WithoutALiveRoleKeepsItsDefaults) {
    core::LiveRole::Scope scope(nullptr);
    core::GangGroup row = core::GangGroup::FromLiveRole();
    EXPECT_EQ(core::ToJson(row), core::ToJson(core::GangGroup{}));
    EXPECT_EQ(row.id, "");
    EXPECT_EQ(row.nickname, "");
    EXPECT_EQ(row.level, 1.0f);
    EXPECT_EQ(row.art, "天山");
    EXPECT_EQ(row.server, "");
}

TEST(GangGroupRow, GivenRoleIsCopiedAsItIs) {
    core::Player role;  // a new role: area 7, no sect name yet
    core::GangGroup row(role);
    EXPECT_EQ(row.server, "7");
    EXPECT_EQ(row.nickname, role.nickName);
    EXPECT_EQ(row.art, role.artstr);
}

// Another member's row that lacks a key must not take the reading player's values:
// the document is uploaded whole again, so that would rename or duplicate members.
TEST(GangGroupRow, RowsReadFromADocumentNeverBorrowTheLiveRole) {
    core::LiveRole::Scope scope(SomeRole());
    core::Gang gang;
    ASSERT_TRUE(core::FromJson(R"({"gangNumberList":[{"contribution":5}]})", gang).ok);
    ASSERT_EQ(gang.gangNumberList.size(), 1u);
    EXPECT_EQ(gang.gangNumberList[0].id, "");
    EXPECT_EQ(gang.gangNumberList[0].nickname, "");
    EXPECT_EQ(gang.gangNumberList[0].server, "");
    EXPECT_EQ(gang.gangNumberList[0].contribution, 5);
    core::WorldBoss boss;
    ASSERT_TRUE(core::FromJson(R"({"gangNumberList":[{}]})", boss).ok);
    EXPECT_EQ(core::ToJson(boss.gangNumberList.at(0)), core::ToJson(core::GangGroup{}));
}

}  // namespace
