// The game screen with the real partner face, for the partner's tests that press through
// the headless driver: a stored role opened past the partner's warm-up, presses that
// name their line, the partner hub and its newest dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>
#include <string>

#include "core/records/item2.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/widgets.hpp"
#include "partner/services.hpp"
#include "partner/shell.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {

// A stack of a partner item, for a stored bag.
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
    PartnerScreenTest() { framesAfterPress = 1; }
    // The real partner face, over the scripted stand-in the other game-screen tests use.
    void SetUp() override {
        GameScreenTest::SetUp();
        partner::InstallPartnerServices(services::Services());
    }
    void OpenWith(const core::Player& p) {
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        // The warm-up: 2 s after the first save the partner root starts once.
        driver->Seconds(3);
    }
    partner::PartnerHub* Hub() { return services::Services().Live<partner::PartnerHub>(); }
    std::string PartnerDialog() {
        engine::Node* go = Hub() ? Hub()->go.get() : nullptr;
        if (!go || !go->activeInHierarchy()) return "";
        engine::Node* label = go->Find("Content");
        auto* t = label ? label->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
};

}  // namespace startuptest
