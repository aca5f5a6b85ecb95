// The game's composition against the README: every face and panel the real game still
// serves through a not-built stand-in is named in the README's "Not yet" section, and
// nothing there is built already.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/composition.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/services/log.hpp"

namespace {

std::vector<std::string> ReadmeNotYet() {
    std::ifstream in(std::string(XIUXIAN_TEST_DIR) + "/../../README.md");
    std::vector<std::string> names;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Not yet";
            continue;
        }
        if (!inSection || line.rfind("- `", 0) != 0) continue;
        const std::size_t end = line.find('`', 3);
        if (end != std::string::npos) names.push_back(line.substr(3, end - 3));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Composition, TheNotBuiltServicesAreTheReadmesNotYetList) {
    services::GameServices::Scope scope;
    app::ComposeGame(*scope);
    const std::vector<std::string> readme = ReadmeNotYet();
    ASSERT_FALSE(readme.empty()) << "README.md has no \"Not yet\" section";
    EXPECT_EQ(scope->NotBuiltList(), readme);
}

TEST(Composition, TheBuiltFacesAreInstalled) {
    services::GameServices::Scope scope;
    app::ComposeGame(*scope);
    for (const services::Service* face : {static_cast<services::Service*>(&scope->hub()),
                                          static_cast<services::Service*>(&scope->saves()),
                                          static_cast<services::Service*>(&scope->screen()),
                                          static_cast<services::Service*>(&scope->catalogue()),
                                          static_cast<services::Service*>(&scope->bag()),
                                          static_cast<services::Service*>(&scope->cloud()),
                                          static_cast<services::Service*>(&scope->fight()),
                                          static_cast<services::Service*>(&scope->identity()),
                                          static_cast<services::Service*>(&scope->workshop())})
        EXPECT_FALSE(face->NotBuilt()) << face->Name();
    // A fresh context before the composition serves everything with stand-ins.
    services::GameServices::Scope bare;
    EXPECT_TRUE(bare->hub().NotBuilt());
    EXPECT_TRUE(bare->bag().NotBuilt());
}

// The version step of every sign-in asks the cloud face to load the game screen; on the
// game screen the hub's object has no loading component, and nothing happens (nothing
// is logged either).
TEST(Composition, LoadingTheGameScreenFromItIsQuiet) {
    services::GameServices::Scope scope;
    app::ComposeGame(*scope);
    engine::LogCapture log;
    engine::Node camera("Main Camera");
    scope->cloud().startGame(camera);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << log.Text();
}

template <class... Faces>
constexpr std::size_t FaceCount(services::FaceList<Faces...>) {
    return sizeof...(Faces);
}

// The not-built list is made from the face table, so no face can be missing from it: in
// a fresh context every face but the panel table (real in every context) is a stand-in.
TEST(Composition, AFreshContextListsEveryFaceOfTheTable) {
    services::GameServices::Scope bare;
    const std::vector<std::string> list = bare->NotBuiltList();
    EXPECT_EQ(list.size(), FaceCount(services::AllFaces{}) - 1);
    for (const char* name : {"hub", "save trigger", "bag", "activities", "partner", "sweeps"})
        EXPECT_NE(std::find(list.begin(), list.end(), name), list.end()) << name;
    EXPECT_EQ(std::find(list.begin(), list.end(), "panels"), list.end());
}

// A face's switch set for a scope is put back when the scope ends, nested or not.
TEST(Composition, SwitchesSetForAScopeArePutBack) {
    services::GameServices::Scope bare;
    services::Hub& hub = bare->hub();
    services::SaveTrigger& saves = bare->saves();
    ASSERT_FALSE(hub.noshowtip());
    ASSERT_TRUE(saves.save());
    {
        services::TipsSilenced quiet(hub);
        services::SavesSwitched held(saves);
        EXPECT_TRUE(hub.noshowtip());
        EXPECT_FALSE(saves.save());
        {
            services::TipsSilenced loud(hub, false);
            EXPECT_FALSE(hub.noshowtip());
        }
        EXPECT_TRUE(hub.noshowtip());
    }
    EXPECT_FALSE(hub.noshowtip());
    EXPECT_TRUE(saves.save());
}

struct Watched {};

// A live component is seen only by the context it attached to, leaves when its
// attachment ends, and never takes a newer component of its class with it; an attachment
// that outlives its context does nothing.
TEST(Composition, LiveComponentsBelongToTheirContext) {
    Watched first, second;
    services::GameServices::Scope outer;
    {
        services::LiveAttachment<Watched> a;
        outer->Attach(a, &first);
        EXPECT_EQ(outer->Live<Watched>(), &first);
        {
            services::GameServices::Scope inner;
            EXPECT_EQ(inner->Live<Watched>(), nullptr);
        }
        services::LiveAttachment<Watched> b;
        outer->Attach(b, &second);
        EXPECT_EQ(outer->Live<Watched>(), &second);
        a.Reset();
        EXPECT_EQ(outer->Live<Watched>(), &second);
    }
    EXPECT_EQ(outer->Live<Watched>(), nullptr);

    services::LiveAttachment<Watched> outlives;
    {
        services::GameServices::Scope gone;
        gone->Attach(outlives, &first);
    }
    outlives.Reset();
}

}  // namespace
