// The game against the test's own role server over HTTPS: the server started with its
// certificate, and a web client that trusts it and records every request, for the
// devices of the test to send through.
#pragma once

#include <memory>
#include <string>

#include "engine/http/http_client.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/server/harness.hpp"

namespace cloudtest {

class GameServerFixture : public servertest::ServerFixture {
protected:
    // A fresh composition and the server; the cloud service is not pointed at it yet,
    // since some tests make a composition of their own first.
    void SetUp() override {
        ServerFixture::SetUp();
        ResetProcessState();
        StartServer(true);
        engine::HttpOptions options;
        options.caFile = (dir_.Path() / "cert.pem").string();
        curl = std::make_unique<engine::CurlHttpClient>(options);
        http = std::make_unique<RecordingHttp>(*curl);
    }
    // The devices' processes end first, in the subclass's own TearDown.
    void TearDown() override {
        ResetProcessState();
        http.reset();
        curl.reset();
        ServerFixture::TearDown();
    }
    // A start of the device's process over the recording client: the login screen, then
    // the login chain, which must end on the game screen.
    void BootAndLogin(Device& d) {
        d.StartProcess(*http);
        d.Boot();
        ASSERT_TRUE(d.RunLogin()) << "the login chain did not end";
        ASSERT_TRUE(d.OnGameScreen()) << d.LastDialog();
    }
    // The game's address of the server.
    std::string ServerUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

    std::unique_ptr<engine::CurlHttpClient> curl;
    std::unique_ptr<RecordingHttp> http;
};

}  // namespace cloudtest
