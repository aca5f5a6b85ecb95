/*
 * Plays the summoning with the seven balls, lists the wishes and grants them. Open binds the
 * buttons once and resets the look; CallDragon lights the balls step by step and ends in
 * OpenDragShop, which a button also reaches directly. A pressed wish goes to Offer, which picks
 * bulk runs or a confirmation, and both lead to NewMethod2. Neither the summoning nor the list
 * takes balls: NewMethod2 checks and removes them for each grant.
 */
#include "domain/dragon_page.hpp"

#include "core/records/item.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "domain/dragon_wishes.hpp"
#include "domain/page_kit.hpp"
#include "engine/node.hpp"
#include "engine/services/random.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"

namespace domain {

namespace {

services::GameServices& S() { return services::Services(); }

constexpr int32_t kWishSource = 196;

constexpr ui::kit::PathsUnder Path{DragonPage::kRoot};

engine::Button* ButtonAt(const std::string& path) { return ui::kit::ButtonOf(ui::kit::At(path)); }

// Stops at the first ball that is missing. The summoning asks early and NewMethod2 asks again for
// each grant, as balls may have been spent in between.
bool AllBalls() {
    for (const char* ball : dragon::kBalls)
        if (kit::Held(ball) < 1) return false;
    return true;
}

}  // namespace

void DragonPage::SetBall(int k, bool interactable) {
    if (engine::Button* b = ButtonAt(Path(std::to_string(k)))) b->interactable = interactable;
}

void DragonPage::Open() {
    if (!bound_) {
        bound_ = true;
        // The listeners outlive this call, so they keep a handle and look the page up on each
        // press; a destroyed page makes them do nothing.
        engine::NodeHandle self(node());
        auto page = [self]() -> DragonPage* {
            engine::Node* n = self.get();
            return n ? n->GetComponent<DragonPage>() : nullptr;
        };
        ui::kit::Bind(
            Path("Call"),
            [page] {
                if (DragonPage* p = page()) p->StartCoroutine(p->CallDragon());
            },
            true);
        ui::kit::Bind(
            Path("JumpCall"),
            [page] {
                if (DragonPage* p = page()) p->OpenDragShop();
            },
            true);
        // The dragon, once it came, shows its wishes again; a lit ball tells how many of
        // it the bag holds.
        ui::kit::Bind(
            Path("BGType"),
            [page] {
                if (DragonPage* p = page()) p->OpenDragShop();
            },
            true);
        for (int k = 1; k <= 7; ++k) {
            // Balls count from 1 on the page but from 0 in kBalls. The listener copies the name
            // because this variable is gone by the time of a press.
            const std::string ball = dragon::kBalls[static_cast<std::size_t>(k - 1)];
            ui::kit::Bind(
                Path(std::to_string(k)),
                [ball] {
                    S().hub().ShowRollTip(kit::Colored(ball) + "*" +
                                          std::to_string(static_cast<int64_t>(kit::Held(ball))));
                },
                true);
        }
    }
    // Runs at every opening, outside the one-time binding, so buttons lit by an earlier summoning
    // go dark again.
    for (int k = 1; k <= 7; ++k) SetBall(k, false);
    if (engine::Button* b = ButtonAt(Path("BGType"))) b->interactable = false;
    ui::kit::Show(Path("Image"), false);
    ui::kit::Changed();
}

// Gives way at each co_await, so nodes are looked up anew after the waits instead of being kept. A
// full run waits 19.6 seconds: 0.8, six times 0.8, then 1, 7, 2, 1 and 3.
engine::Task DragonPage::CallDragon() {
    if (!AllBalls()) {
        S().hub().ShowTip(
            "据说集齐七颗龙珠可以召唤出神龙，实现自己的愿望。一、二、三、四、五星龙珠分别在外域中的"
            "装备"
            "幻境、经验幻境、金币幻境、元宝幻境、vip幻境有较低概率获得；六星龙珠可在帮派商店获取；"
            "七星龙"
            "珠可在襄阳战功商店购买");
        co_return;
    }
    co_await engine::WaitSeconds{0.8};
    for (int k = 1; k <= 6; ++k) {
        SetBall(k, true);
        ui::kit::Changed();
        co_await engine::WaitSeconds{0.8};
    }
    SetBall(7, true);
    ui::kit::Changed();
    co_await engine::WaitSeconds{1};
    for (int k = 1; k <= 7; ++k)
        if (engine::Node* ball = ui::kit::At(Path(std::to_string(k))))
            if (auto* anim = ball->GetComponent<engine::Animator>()) anim->Play(anim->clip, 7.0);
    co_await engine::WaitSeconds{7};
    for (int k = 1; k <= 7; ++k) {
        engine::Node* ball = ui::kit::At(Path(std::to_string(k)));
        if (!ball) continue;
        if (auto* image = ball->GetComponent<engine::Image>())
            image->color = engine::Color::White();
    }
    ui::kit::Changed();
    co_await engine::WaitSeconds{2};
    if (engine::Node* dragon = ui::kit::At(Path("BGType")); dragon && dragon->parent()) {
        engine::Random* random = runtime().services().random;
        // Without a random service the dragon takes place 3 among its siblings.
        const int place = random ? random->Range(3, 8) : 3;
        dragon->SetSiblingIndex(place);
        if (engine::Button* b = dragon->GetComponent<engine::Button>()) b->interactable = true;
    }
    ui::kit::Changed();
    co_await engine::WaitSeconds{1};
    ui::kit::Show(Path("Image"), true);
    ui::kit::Changed();
    co_await engine::WaitSeconds{3};
    OpenDragShop();
}

void DragonPage::OpenDragShop() {
    engine::Node* list = ui::kit::At(Path("ShowItem"));
    if (!list) return;
    const auto& children = list->children();
    engine::NodeHandle self(node());
    // The last child is not treated as a wish entry, and j + 1 < size keeps an empty list from
    // wrapping the unsigned size. With five wishes and eight children, 0 to 4 are filled, 5 and 6
    // hidden, and 7 is left as it is.
    for (std::size_t j = 0; j + 1 < children.size(); ++j) {
        engine::Node* entry = children[j].get();
        if (j >= dragon::kWishes.size()) {
            entry->SetActive(false);
            continue;
        }
        const std::string wish = dragon::kWishes[j];
        entry->SetActive(true);
        ui::kit::SetText(entry, wish);
        ui::kit::Bind(
            entry,
            [self, wish] {
                engine::Node* n = self.get();
                if (DragonPage* p = n ? n->GetComponent<DragonPage>() : nullptr) p->Offer(wish);
            },
            true);
    }
    list->SetActive(true);
    ui::kit::Changed();
}

void DragonPage::Offer(const std::string& wish) {
    core::Player* role = kit::Role();
    if (!role) return;
    // At level 650 this gives 10 runs, each costing one of every ball. Once the balls run out, the
    // remaining runs return without a grant.
    if (const int32_t runs = dragon::RunsAt(role->level); runs > 0) {
        // Saving is off during the runs and has to be on again before the single SaveGame that
        // follows them.
        S().saves().SetSave(false);
        for (int32_t i = 0; i < runs; ++i) NewMethod2(wish, false);
        S().saves().SetSave(true);
        S().hub().ShowRollTip("神龙许愿完毕，500级以上许愿不会有提示信息，请自行查看背包");
        S().saves().SaveGame(false);
        ui::kit::Changed();
        return;
    }
    engine::Node* dialog = kit::Say(dragon::ConfirmText(wish), true);
    kit::Confirm(dialog, *this, [self = engine::NodeHandle(node()), wish] {
        engine::Node* n = self.get();
        if (DragonPage* p = n ? n->GetComponent<DragonPage>() : nullptr) p->NewMethod2(wish, true);
    });
}

// Grants first and charges last, so each failing branch returns before the balls are taken. Item
// wishes are tried first, then gold, experience and energy by the words in the text.
bool DragonPage::NewMethod2(const std::string& wish, bool save) {
    core::Player* role = kit::Role();
    if (!role) return false;
    if (!AllBalls()) {
        kit::Say("背包里没有足够的龙珠", true);
        return false;
    }
    if (std::optional<dragon::ItemWish> item = dragon::ItemOf(wish)) {
        // The balls go only for a grant the bag took.
        if (!kit::Grant(item->name, item->count, kWishSource)) return false;
        role->log.lzxy += 1;
        // The lock covers the whole stack, so scrolls won this way stay out of the cornucopia's
        // trade until unlocked.
        if (core::Item* stack = S().bag().GetBagItem(item->name)) stack->lockItem = true;
        S().hub().ShowRollTip("许愿成功，得到" + std::string(item->name) + "*" +
                              std::to_string(item->count));
    } else if (wish.find("金币") != std::string::npos) {
        // The amount is divided by the role's speGold before it is added: at 2, AddGold receives
        // half of kGoldWish. Experience is treated the same way with speExp.
        role->AddGold(dragon::kGoldWish / role->speGold, kWishSource);
        S().hub().ShowRollTip("许愿成功，得到  " + wish);
    } else if (wish.find("经验") != std::string::npos) {
        role->AddExp(dragon::kExpWish / role->speExp, kWishSource);
        S().hub().ShowRollTip("许愿成功，得到  " + wish);
    } else if (wish.find("精力") != std::string::npos) {
        role->SetECOUNT();
        S().hub().ShowRollTip("许愿成功，  " + wish);
    } else {
        kit::Say("数据库中无此物品\n请联系GM或者群主", true);
        return false;
    }
    for (const char* ball : dragon::kBalls) kit::Take(ball, 1, kWishSource);
    // Bulk runs pass false, which spares seven messages and a save in each run; Offer then saves
    // once for all.
    if (save) {
        for (const char* ball : dragon::kBalls)
            S().hub().ShowRollTip("失去物品 " + kit::Colored(ball) + "*1");
        S().saves().SaveGame(false);
        S().screen().UpdateTopUI(false, false);
    }
    ui::kit::Changed();
    return true;
}

}  // namespace domain
