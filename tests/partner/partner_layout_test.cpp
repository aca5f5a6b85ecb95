// The partner's piece view as the window lays out the packaged game screen: opened over
// the bag page (a piece of the bag) or the role page (a worn piece), it covers that page
// whole, so nothing of the page shows at its edges or takes the pointer there while the
// view, its gem panel or its enhancement is open.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_components.hpp"
#include "app/window/layout.hpp"
#include "engine/node.hpp"
#include "engine/screen_loader.hpp"

namespace {

using app::window::Layout;
using app::window::Rect;

std::string Show(const Rect& r) {
    return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h) + "}";
}

class PartnerLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterGameComponents();
        std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/Screens/Start 2.xml");
        ASSERT_TRUE(in) << "the game screen";
        std::stringstream xml;
        xml << in.rdbuf();
        std::string error;
        ASSERT_TRUE(
            engine::ScreenLoader::ParseScreen(xml.str(), "Screens/Start 2.xml", top, &error))
            << error;
        for (const engine::NodePtr& n : top)
            if (n->name == "Canvas") canvas = n.get();
        ASSERT_NE(canvas, nullptr);
    }
    engine::Node* At(const std::string& path) { return canvas->Find(path); }
    // The node's rectangle, its ancestors laid out from the canvas's reference size.
    Rect RectOf(engine::Node* node) {
        std::vector<engine::Node*> chain;
        for (engine::Node* n = node; n && n != canvas; n = n->parent())
            chain.insert(chain.begin(), n);
        Rect r{0, 0, canvas->size.x, canvas->size.y};
        engine::Node* parent = canvas;
        for (engine::Node* n : chain) {
            const std::vector<Rect> rects = layout.Children(*parent, r);
            for (int c = 0; c < parent->ChildCount(); ++c)
                if (parent->GetChild(c) == n) r = rects[static_cast<std::size_t>(c)];
            parent = n;
        }
        return r;
    }
    static bool Covers(const Rect& outer, const Rect& inner) {
        return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
               outer.y + outer.h >= inner.y + inner.h;
    }

    std::vector<engine::NodePtr> top;
    engine::Node* canvas = nullptr;
    Layout layout;
};

TEST_F(PartnerLayoutTest, ThePieceViewCoversThePageItOpensOver) {
    engine::Node* view = At("Partner/ShowEquipment");
    ASSERT_NE(view, nullptr);
    At("Partner")->SetActive(true);
    view->SetActive(true);
    for (const char* page : {"Partner/Bag", "Partner/Role"}) {
        for (const char* other : {"Partner/Fight", "Partner/Bag", "Partner/Role"})
            At(other)->SetActive(std::string(other) == page);
        const Rect pageRect = RectOf(At(page));
        const Rect viewRect = RectOf(view);
        ASSERT_FALSE(pageRect.Empty()) << page;
        EXPECT_TRUE(Covers(viewRect, pageRect))
            << page << " " << Show(pageRect) << " shows around the view " << Show(viewRect);
        // Its gem panel and its enhancement fill the view.
        for (const char* inner :
             {"Partner/ShowEquipment/GemPanel", "Partner/ShowEquipment/EnhanceEquipment"}) {
            At(inner)->SetActive(true);
            EXPECT_TRUE(Covers(RectOf(At(inner)), viewRect)) << inner;
            At(inner)->SetActive(false);
        }
    }
}

}  // namespace
