// The leaderboard panel ("TopPanel/RankingPanel"): five server boards of up to 100
// rows, twelve rows a page.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "data/services/game_services.hpp"

namespace ui {

class Ranking {
public:
    using Rows = std::vector<services::RankRow>;
    static constexpr int kBoards = 5;

    int currentPage = 1;  // 1 to 9
    bool rush = true;     // the next opening first drops the cached lists
    int abc = 1;          // the board shown, 1 to 5
    // The list each board draws from, taken when a page of it is first drawn.
    std::array<std::optional<Rows>, kBoards> lists;
    // The newest reply of each board. Replies are filed under the board they were
    // asked for, so one that arrives late never lands in another board.
    std::array<std::optional<Rows>, kBoards> replies;

    // The requested board type of a shown board (level 1, ce 2, pvp 3, endles 4,
    // answer 5), and back.
    static int TypeOfBoard(int board);
    static int BoardOfType(int type);
    static const char* NameOfType(int type);

    void Start();
    void OpenRank();
    void R(int board, bool ac);
    void RM();
    void Open();
    void Page(int pagetype);
    // `ScreenHub.GetRank`: asks for a board with open-on-reply.
    void GetRank(int type);
    // A reply of the cloud service for board type `type`.
    void OnRows(int type, const Rows& rows, bool open);

private:
    void Request(int type, bool open);
};

}  // namespace ui
