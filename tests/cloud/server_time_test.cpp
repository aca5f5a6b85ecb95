// The server time a caller asks for: only a time reply whose code is 200 sets the game
// clock and is passed on; an error reply, one that does not read and a transport error
// are passed on as their error, and the clock keeps its time.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cloud/login/game_clock.hpp"
#include "cloud/login/login_role.hpp"
#include "engine/node.hpp"
#include "tests/cloud/cloud_test_support.hpp"

namespace {

TEST(ServerTime, OnlyATimeReplyOfCode200SetsTheClock) {
    struct Case {
        engine::FakeHttpClient::Reply reply;
        std::optional<int32_t> time;
        const char* why;
    };
    const Case cases[] = {
        {engine::FakeHttpClient::Ok(R"({"code":200,"time":1700003600})"), 1700003600, "a time"},
        {engine::FakeHttpClient::Ok(R"({"code":500,"time":0})"), std::nullopt, "an error reply"},
        {engine::FakeHttpClient::Ok("{}"), std::nullopt, "a reply without a code"},
        {engine::FakeHttpClient::Ok("<html>busy</html>"), std::nullopt, "not a record"},
        {engine::FakeHttpClient::Status(503, R"({"code":503})"), std::nullopt, "HTTP 503"},
        {engine::FakeHttpClient::Failure("Cannot connect to destination host"), std::nullopt,
         "no connection"},
    };
    for (const Case& c : cases) {
        cloudtest::ResetProcessState();
        engine::FakeHttpClient http;
        const engine::FakeHttpClient::Reply reply = c.reply;
        http.SetHandler([reply](const engine::HttpRequest&) { return reply; });
        cloudtest::Device d;
        d.StartProcess(http);
        cloud::LoginRole& role = *d.runtime().CreateNode("sdk")->AddComponent<cloud::LoginRole>();
        role.clock.ParseTime(1700000000);
        std::optional<services::Cloud::ServerTime> got;
        role.StartCoroutine(
            role.FetchServerTime([&got](const services::Cloud::ServerTime& t) { got = t; }));
        ASSERT_TRUE(d.RunUntil([&got] { return got.has_value(); })) << c.why;
        EXPECT_EQ(got->time, c.time) << c.why;
        EXPECT_EQ(got->error.empty(), c.time.has_value()) << c.why << ": " << got->error;
        EXPECT_EQ(role.nowtime(), cloud::FromServerSeconds(c.time.value_or(1700000000))) << c.why;
    }
}

}  // namespace
