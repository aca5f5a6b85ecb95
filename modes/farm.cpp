/*
 * Runs a plot farm that grows one plot at a time, together with a small life automaton and an
 * achievement stub. OpenLand drives the farm: it credits a finished wait, then redraws each plot
 * according to whether its index lies below, at or above LandCount. Tapping the plot at LandCount
 * asks for a confirm that leads to StartWait, whose end time a later OpenLand compares with the
 * clock. LifeGrid stands apart and touches no node; its UpdateMap returns the changed cells, so a
 * caller can redraw just those.
 */
#include "modes/farm.hpp"

#include "data/services/game_calendar.hpp"
#include "engine/node.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "modes/realm_kit.hpp"

namespace modes {

using kit::S;

namespace farm {

// From 4 open plots on, each further one adds 9 hours: 4 gives 12, 5 gives 21 and 24 gives 192.
// Counts outside 4 to 25 take the fixed 10086.
int32_t GetNextLand(int32_t landCount) {
    if (landCount >= 4 && landCount <= 25) return 9 * landCount - 24;
    return 10086;
}

int32_t GetFarmLV(int32_t n) {
    if (n >= 4 && n <= 6) return 2;
    if (n >= 7 && n <= 9) return 3;
    if (n >= 10 && n <= 12) return 4;
    if (n >= 13 && n <= 15) return 5;
    if (n >= 16 && n <= 17) return 6;
    if (n >= 18 && n <= 19) return 7;
    if (n >= 20 && n <= 21) return 8;
    if (n >= 22 && n <= 23) return 9;
    if (n >= 24 && n <= 25) return 10;
    return 1;
}

// The end second itself still counts as waiting and reads "0:0:0". Whole days drop out of the
// hours: 90061 seconds left is 25 hours, 1 minute and 1 second, and reads "1:1:1".
std::string PlotLabel(const Plant& plant, int64_t now) {
    if (now > plant.endTime) return "收获";
    const int64_t left = plant.endTime - now;
    return std::to_string(left / 3600 % 24) + ":" + std::to_string(left / 60 % 60) + ":" +
           std::to_string(left % 60);
}

}  // namespace farm

namespace {

int64_t NowSeconds() { return services::calendar::Now().time_since_epoch().count(); }

std::string Plot(int i) { return "Land/Button (" + std::to_string(i) + ")"; }

std::string SpriteOf(engine::Node* n) {
    auto* image = n ? n->GetComponent<engine::Image>() : nullptr;
    return image ? image->sprite : std::string();
}

void SetSprite(engine::Node* n, const std::string& sprite) {
    if (auto* image = n ? n->GetComponent<engine::Image>() : nullptr) image->sprite = sprite;
}

}  // namespace

// The handler keeps a node handle and resolves it on each tap, so it copes with a farm node that
// is gone by then.
void Farm::FirstShown() {
    shown_ = true;
    engine::NodeHandle self(node());
    if (engine::Node* sow = node()->Find("SowPlant")) {
        // The seed buttons do nothing yet; the chooser's own button closes it.
        for (int k = 0; k < 10; ++k)
            kit::Rebind(sow->Find("Button (" + std::to_string(k) + ")"), [] {});
        kit::Rebind(sow->Find("Return"), [self] {
            kit::SetActive(self.get() ? self.get()->Find("SowPlant") : nullptr, false);
            kit::Redraw();
        });
    }
}

void Farm::SetNextLandState(engine::Node* plot) {
    kit::SetText(plot, getnextland ? "点击开启" : "");
}

void Farm::OpenLand() {
    if (!shown_) FirstShown();
    const int64_t now = NowSeconds();
    // A finished wait opens its plot once; the flag ends with it so the next plot can
    // be waited for.
    if (getnextland && now >= nextWaitET && LandCount < farm::kPlots) {
        ews.push_back(nextWaitET);
        getnextland = false;
        ++LandCount;
        S().hub().ShowTip("恭喜你开启了第" + std::to_string(LandCount) + "块土地");
    }
    // The blank look is read from a button outside the "Land" plots, so the sprites set in the
    // loop below can't overwrite it.
    const std::string empty = SpriteOf(node()->Find("Button (25)"));
    engine::NodeHandle self(node());
    for (int i = 0; i < farm::kPlots; ++i) {
        engine::Node* plot = node()->Find(Plot(i));
        if (!plot) continue;
        // Just one plot can be waited for. Once LandCount reaches 25 no index matches, and the
        // offer disappears.
        if (i == LandCount) {
            plot->SetActive(true);
            SetSprite(plot, empty);
            SetNextLandState(plot);
            const int32_t hours = farm::GetNextLand(LandCount);
            kit::Rebind(plot, [self, hours] {
                kit::Confirm(S().hub().ShowTip("是否开启这块土地，需要等待 " +
                                               std::to_string(hours) + " 小时"),
                             [self] {
                                 engine::Node* n = self.get();
                                 if (Farm* f = n ? n->GetComponent<Farm>() : nullptr)
                                     f->StartWait();
                             });
            });
        } else if (i < LandCount) {
            plot->SetActive(true);
            const Plant& crop = plantList[static_cast<std::size_t>(i)];
            if (crop.id != 0) {
                SetSprite(plot, std::to_string(crop.id));
                kit::SetText(plot, farm::PlotLabel(crop, now));
                kit::Rebind(plot, [] {});
            } else {
                SetSprite(plot, empty);
                kit::SetText(plot, "点击播种");
                kit::Rebind(plot, [self] {
                    kit::SetActive(self.get() ? self.get()->Find("SowPlant") : nullptr, true);
                    kit::Redraw();
                });
            }
        } else {
            plot->SetActive(false);
        }
    }
    kit::Redraw();
}

void Farm::StartWait() {
    // A wait already running keeps its start: a second confirm does not restart it.
    if (getnextland || LandCount >= farm::kPlots) return;
    const int64_t now = NowSeconds();
    nextWaitST = now;
    // Hours become seconds here: with 4 plots open the wait ends 12 * 3600 = 43200 seconds from
    // now.
    nextWaitET = now + static_cast<int64_t>(farm::GetNextLand(LandCount)) * 3600;
    nws.push_back(nextWaitST);
    getnextland = true;
    // The farm lives only with the game screen: no save is made or announced for it.
    SetNextLandState(node()->Find(Plot(LandCount)));
    kit::Redraw();
}

// Reading 0 outside the grid lets the neighbour count run over edges and corners without special
// cases.
int32_t LifeGrid::At(int y, int x) const {
    if (y < 0 || x < 0 || y >= size_ || x >= size_) return 0;
    return cells_[static_cast<std::size_t>(y * size_ + x)];
}

// Writes outside the grid are dropped, and nonzero values are stored as 1, because the counting
// and stepping code compares with exactly 1.
void LifeGrid::Set(int y, int x, int32_t alive) {
    if (y < 0 || x < 0 || y >= size_ || x >= size_) return;
    cells_[static_cast<std::size_t>(y * size_ + x)] = alive ? 1 : 0;
}

void LifeGrid::Seed(engine::Random& random) {
    for (int32_t& c : cells_) c = random.Range(0, 2);
}

int LifeGrid::GetCellNumberInPos(int y, int x) const {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dy || dx) && At(y + dy, x + dx) == 1) ++n;
    return n;
}

// Changes are collected first and applied after the scan, so each count sees the old generation. A
// lone horizontal row of three away from the edges yields four changes: both ends die with one
// neighbour, and the cells above and below the middle are born with three.
std::vector<LifeGrid::Change> LifeGrid::UpdateMap() {
    std::vector<Change> changes;
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            const int n = GetCellNumberInPos(y, x);
            const bool alive = At(y, x) == 1;
            if (alive && (n < 2 || n > 3)) changes.push_back({y, x, false});
            if (!alive && n == 3) changes.push_back({y, x, true});
        }
    }
    for (const Change& c : changes) Set(c.y, c.x, c.alive ? 1 : 0);
    return changes;
}

void Achievement::Init() { node()->SetActive(false); }

void Achievement::ShowAchievement(int32_t) { S().hub().ShowTip("正在开发中"); }

}  // namespace modes
