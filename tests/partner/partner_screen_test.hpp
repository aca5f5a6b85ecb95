// The game screen with the real partner face, for the partner's tests that press through
// the headless driver: presses past the main game's messages, and the newest partner
// dialog.
#pragma once

#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "partner/services.hpp"
#include "partner/shell.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {

class PartnerScreenTest : public GameScreenTest {
protected:
    // The real partner face, over the scripted stand-in the other game-screen tests use.
    void SetUp() override {
        GameScreenTest::SetUp();
        partner::InstallPartnerServices(services::Services());
    }
    void Press(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages(path, &error)) << error << " (line " << at.line() << ")";
        driver->Frames(1);
    }
    partner::PartnerHub* Hub() { return services::Services().Live<partner::PartnerHub>(); }
    // The text of the newest partner dialog, "" when it is closed.
    std::string PartnerDialog() {
        engine::Node* go = Hub() ? Hub()->go.get() : nullptr;
        if (!go || !go->activeInHierarchy()) return "";
        engine::Node* label = go->Find("Content");
        auto* t = label ? label->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
};

}  // namespace startuptest
