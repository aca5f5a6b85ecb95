// A game screen and a login screen for the hub's tests: a runtime over the real
// templates ("Prefab/Dialog", "ShowAnim/Showtip2") with small screens of its own, fake
// platform services, a live role that wears its magic treasure, and a data folder of
// its own for the save file, whose rename step can be made to fail.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "engine/driver.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/files.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/resources.hpp"
#include "engine/services/settings.hpp"
#include "engine/widgets.hpp"
#include "tests/support/build_settings.hpp"
#include "tests/support/layered_resources.hpp"
#include "tests/support/memory_save_settings.hpp"
#include "ui/screen_hub.hpp"
#include "ui/register.hpp"
#include "ui/ui_manager.hpp"
#include "tests/support/scripted_services.hpp"

namespace uitest {

using testsupport::LayeredResources;

using testsupport::MemorySaveSettings;

// The disk, with a rename that fails on request: the moment between writing the new
// save beside the old one and putting it in place (a crash, a full disk).
class InterruptibleFiles : public engine::DiskFiles {
public:
    bool failRename = false;
    InterruptibleFiles() {
        SetFaultHook([this](engine::WriteStep step, const std::string&) {
            return failRename && step == engine::WriteStep::Rename ? Fault::Fail : Fault::None;
        });
    }
    InterruptibleFiles(const InterruptibleFiles&) = delete;
    InterruptibleFiles& operator=(const InterruptibleFiles&) = delete;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The game screen: the main canvas with the panels the hub touches, and "Main Camera"
// with the manager, the hub and the notice panel.
inline constexpr const char* kGameScreen = R"xml(<screen name="Start 2">
  <node name="Canvas" w="1080" h="1920">
    <node name="Fight">
      <node name="BigLog" w="1000" h="830" follow="end">
        <ScrollRect content="Viewport/Content"/>
        <node name="Viewport" w="1000" h="830">
          <node name="Content" w="8" h="0"><Text text=""/></node>
        </node>
        <node name="Scrollbar Vertical"><Scrollbar/></node>
      </node>
    </node>
    <node name="Role"/>
    <node name="Article"/>
    <node name="Shop"/>
    <node name="Other" active="false">
      <node name="About">
        <node name="AddGroup"><Button/></node>
        <node name="UpdateFile"><Button/></node>
      </node>
    </node>
    <node name="DownFunction">
      <node name="Fight"><Button/></node>
      <node name="Role"><Button/></node>
    </node>
    <node name="TipPool"/>
    <node name="Panel" active="false"/>
  </node>
  <node name="Main Camera">
    <UIManager/>
    <HelloBmob/>
    <CanvasScaler referenceWidth="1080" referenceHeight="1920"/>
    <node name="Notice" active="false">
      <node name="Toggle"><Toggle/></node>
      <node name="Scroll View"><node name="Viewport"><node name="Content" w="700" h="100">
        <node name="Text"><Text text="(operator notice)"/></node>
      </node></node></node>
      <node name="Adder"><Button/><node name="Text"><Text text=""/></node></node>
      <node name="AddGroup"><Button/></node>
      <node name="AboutGame"><Button/></node>
      <node name="Image" active="false"/>
    </node>
    <node name="DragPanel"><node name="Notice"/></node>
    <node name="Top"/>
    <node name="Bottom"/>
    <node name="Left"/>
    <node name="Right"/>
  </node>
</screen>
)xml";

// The login screen: the hub on "Canvas", with the update prompt's nodes.
inline constexpr const char* kLoginScreen = R"xml(<screen name="Login">
  <node name="Canvas" w="1080" h="1920">
    <HelloBmob/>
    <node name="FirstShow"/>
    <node name="TestPanel"/>
    <node name="ImageTip" active="false"><node name="Text"><Text text=""/></node></node>
    <node name="PercentText"><Text text=""/></node>
    <node name="Background"/>
    <node name="Notice" active="false">
      <node name="Toggle"><Toggle/></node>
      <node name="Scroll View"><node name="Viewport"><node name="Content" w="700" h="100">
        <node name="Text"><Text text=""/></node>
      </node></node></node>
      <node name="Adder"><Button/><node name="Text"><Text text=""/></node></node>
      <node name="AddGroup"><Button/></node>
      <node name="AboutGame"><Button/></node>
      <node name="Image" active="false"/>
    </node>
  </node>
</screen>
)xml";

// A role that may be saved: level 30, its magic treasure worn in slot 10.
inline std::shared_ptr<core::Player> SaveableRole() {
    auto role = std::make_shared<core::Player>();
    role->nickName = "青云子";
    role->level = 30;
    role->equipmentlist[10].use = true;
    role->equipmentlist[10].nickName = "法宝";
    return role;
}

class Stage : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::ComposedGame> game;
    void SetUp() override {
        ui::RegisterUiComponents();
        game.reset();  // a scope must end before the next one begins
        game = std::make_unique<testsupport::ComposedGame>();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("xiuxian_ui_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
                  info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        services::Services().localSave().Configure(folder.string(), &saveSettings, &files);
        services::Services().localSave().GetFilepath("data2.xml");

        resources.AddXml("Screens/Start 2", kGameScreen);
        resources.AddXml("Screens/Login", kLoginScreen);
        engine::Services s;
        s.resources = &resources;
        s.settings = &settings;
        s.clipboard = &clipboard;
        s.urlOpener = &urls;
        s.quit = &quit;
        s.clock = &clock;
        s.dataFolder = folder.string();
        s.deviceId = "a1b2c3d4e5f6a7b8";
        runtime = std::make_unique<engine::Runtime>(s);
        driver = std::make_unique<engine::Driver>(*runtime);
        role = std::make_unique<core::LiveRole::Scope>(SaveableRole());
    }

    void TearDown() override {
        role.reset();
        driver.reset();
        runtime.reset();
        game.reset();
        services::Services().localSave().Configure("", nullptr, nullptr);
        services::Services().localSave().SetPath("");
        services::Services().localSave().Reset();
        std::filesystem::remove_all(folder);
    }

    // Opens a screen and sets the hub up as the boot script does.
    ui::ScreenHub& Open(const std::string& screen) {
        std::string error;
        EXPECT_TRUE(runtime->LoadScreenNow(screen, &error)) << error;
        ui::ScreenHub* hub = services::Services().Live<ui::ScreenHub>();
        EXPECT_NE(hub, nullptr);
        hub->Init();
        runtime->Step();
        return *hub;
    }
    ui::ScreenHub& OpenGame() { return Open("Start 2"); }
    ui::ScreenHub& OpenLogin() { return Open("Login"); }

    // Runs frames until the scaled play clock has passed seconds.
    void PlayUntil(double seconds) {
        while (runtime->time().time <= seconds) runtime->Step();
    }

    core::Player& role_() { return core::LiveRole::Get(); }
    engine::Node* Find(const std::string& path) { return driver->Resolve(path); }
    std::string LogText() {
        ui::ScreenHub* hub = services::Services().Live<ui::ScreenHub>();
        engine::Text* log = hub ? hub->Content() : nullptr;
        return log ? log->text : std::string("<no log>");
    }
    std::string DialogText(engine::Node* dialog) {
        engine::Node* label = dialog ? dialog->Find("Image/Text") : nullptr;
        auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : std::string("<no dialog>");
    }
    // Dialogs under the canvas that are still alive, shown or hidden.
    int LiveDialogs() {
        int count = 0;
        for (auto& h : services::Services().Live<ui::ScreenHub>()->lg)
            count += h && !h->IsDestroyPending() ? 1 : 0;
        return count;
    }
    std::filesystem::path SavePath() const { return folder / "data2.xml"; }

    std::filesystem::path folder;
    LayeredResources resources;
    engine::MemorySettings settings;
    engine::MemoryClipboard clipboard;
    engine::LoggingUrlOpener urls;
    engine::QuitRequest quit;
    engine::ManualClock clock{1700000000000LL, 8 * 3600};
    MemorySaveSettings saveSettings;
    InterruptibleFiles files;
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::Driver> driver;
    std::unique_ptr<core::LiveRole::Scope> role;
};

// A notice record as the cloud service keeps it.
inline core::PGSave MakeNotice(const std::string& text, const std::string& version) {
    core::PGSave notice;
    notice.playerData1 = text.empty() ? std::string() : core::EncryptionCode::CompressString(text);
    notice.playerData2 = version;
    return notice;
}

}  // namespace uitest
