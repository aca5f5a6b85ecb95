// The partner on the game screen for its tests: the real partner face installed over the
// scripted stand-ins, presses as a player makes them, and the newest partner dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>
#include <string>

#include "data/services/game_services.hpp"
#include "partner/services.hpp"
#include "partner/shell.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {

inline core::Item2 Stack2(const std::string& id, const std::string& nick, int64_t count) {
    core::Item2 s;
    s.id = id;
    s.nick = nick;
    s.count = count;
    s.quality = 4;
    return s;
}

class PartnerScreenTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        partner::InstallPartnerServices(services::Services());
    }
    // The role's save opened as an earlier run left it; the warm-up (2 s after the first
    // save) starts the partner root once.
    void OpenWith(const core::Player& p) {
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        driver->Seconds(3);
    }
    void Press(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages(path, &error)) << error << " (line " << at.line() << ")";
        driver->Frames(1);
    }
    partner::PartnerHub* Hub() { return services::Services().Live<partner::PartnerHub>(); }
    // The newest partner dialog's text, "" when none is open.
    std::string PartnerDialog() {
        engine::Node* go = Hub() ? Hub()->go.get() : nullptr;
        if (!go || !go->activeInHierarchy()) return "";
        engine::Node* label = go->Find("Content");
        auto* t = label ? label->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
};

}  // namespace startuptest
