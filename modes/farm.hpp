// The unfinished corners of the cave abode: the farm ("Other/Farm": 25 plots, three open
// from the start, each further one after a wait the player starts; sowing and harvest
// do nothing yet), the life toy (a B3/S23 cellular automaton) and the achievement
// placeholder. None of their state outlives the game screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"

namespace engine {
class Random;
}

namespace modes {

struct Plant {
    int32_t id = 0;  // 0: nothing sown; else the crop's sprite name
    int64_t startTime = 0;
    int64_t endTime = 0;
};

namespace farm {

inline constexpr int32_t kPlots = 25;
inline constexpr int64_t kNoWait = 1630766600;

// Hours to wait for the next plot with `landCount` open.
int32_t GetNextLand(int32_t landCount);
int32_t GetFarmLV(int32_t landCount);
// A crop's label: "收获" once `now` is past its end, else the time left as
// hours (0..23) ":" minutes ":" seconds without leading zeros.
std::string PlotLabel(const Plant& plant, int64_t now);

}  // namespace farm

class Farm : public engine::Component {
public:
    static constexpr const char* kTypeName = "Farm";
    std::string_view TypeName() const override { return kTypeName; }

    int32_t LandCount = 3;
    bool getnextland = false;
    int64_t nextWaitST = farm::kNoWait;
    int64_t nextWaitET = farm::kNoWait;
    std::vector<int64_t> nws;
    std::vector<int64_t> ews;
    // One entry a plot, so every plot reads its own.
    std::vector<Plant> plantList = std::vector<Plant>(farm::kPlots);

    // Opens the plots whose wait is over, then draws the 25 plots.
    void OpenLand();
    void SetNextLandState(engine::Node* plot);
    // The confirm of the next plot's dialog.
    void StartWait();
    void Sow(int32_t) {}
    void OneKeySow() {}
    void OneKeyCollect() {}
    void UpdateLand() {}

private:
    void FirstShown();
    bool shown_ = false;
};

// A square grid of cells, 1 alive and 0 dead, stepped by the standard rule.
class LifeGrid {
public:
    explicit LifeGrid(int size) : size_(size), cells_(static_cast<std::size_t>(size * size), 0) {}
    int size() const { return size_; }
    int32_t At(int y, int x) const;
    void Set(int y, int x, int32_t alive);
    // Every cell alive or dead with equal chance.
    void Seed(engine::Random& random);
    // Live neighbours among the eight around; cells outside count as dead.
    int GetCellNumberInPos(int y, int x) const;
    // One generation; the cells that changed, as (y, x, now alive).
    struct Change {
        int y, x;
        bool alive;
    };
    std::vector<Change> UpdateMap();

private:
    int size_;
    std::vector<int32_t> cells_;
};

class Achievement : public engine::Component {
public:
    static constexpr const char* kTypeName = "Achievement";
    std::string_view TypeName() const override { return kTypeName; }
    void Init();
    void ShowAchievement(int32_t id);
};

}  // namespace modes
