/*
 * Draws the leaderboard panel and fetches its boards from the cloud service. A board button or
 * OpenRank sets `abc`, the shown board, and either draws what is held or sends a request whose
 * answer arrives in OnRows. OnRows files the rows in `replies`; Page copies them into `lists` when
 * it first draws the board, and draws that copy until Open, finding `rush` set, drops all copies.
 * Boards are numbered by button, while requests and titles go by type, so the two are converted on
 * the way out and back.
 */
#include "ui/ranking.hpp"

#include <charconv>
#include <string>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"
#include "engine/rich_text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

using namespace kit;

namespace {

constexpr const char* kPanel = "TopPanel/RankingPanel";
// Indexed by board minus 1, while the names below are indexed by type minus 1. Board 3 asks for
// type 5, whose title is "无尽", and BoardOfType(5) leads back to 3. Each type may stand here only
// once, or replies would be filed under the wrong board.
constexpr int kBoardTypes[Ranking::kBoards] = {1, 2, 5, 3, 4};
constexpr const char* kTypeNames[Ranking::kBoards] = {"等级", "战力", "通天塔", "幻境", "无尽"};
const engine::Color kOwnRow{0.094f, 0.635f, 0.737f, 1.f};

std::string RowPath(int k, const char* part) {
    return std::string(kPanel) + "/Ranklist/RankItem" + std::to_string(k) + part;
}

// The role's id is text and the row's is a number. The text counts only when from_chars consumes
// all of it, so an empty id or one with trailing letters matches no row.
bool IsOwnRow(const services::RankRow& row) {
    const core::Player* role = core::LiveRole::Find();
    if (!role) return false;
    long long id = 0;
    const std::string& text = role->id;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    return ec == std::errc() && end == text.data() + text.size() && id == row.roleId;
}

void Tint(engine::Node* row, const engine::Color& color) {
    if (!row) return;
    std::vector<engine::Text*> texts;
    row->GetComponentsInChildren(texts, true);
    for (engine::Text* t : texts) t->color = color;
}

}  // namespace

int Ranking::TypeOfBoard(int board) {
    return board >= 1 && board <= kBoards ? kBoardTypes[board - 1] : 1;
}

int Ranking::BoardOfType(int type) {
    for (int b = 1; b <= kBoards; ++b) {
        if (kBoardTypes[b - 1] == type) return b;
    }
    return 0;
}

const char* Ranking::NameOfType(int type) {
    return type >= 1 && type <= kBoards ? kTypeNames[type - 1] : "";
}

void Ranking::Start() {
    const std::string panel = kPanel;
    Bind(panel + "/Up", [this] { Page(1); });
    Bind(panel + "/Down", [this] { Page(2); });
    Bind(panel + "/First", [this] { Page(3); });
    Bind(panel + "/Last", [this] { Page(4); });
    for (int b = 1; b <= kBoards; ++b)
        Bind(panel + "/Rank" + std::to_string(b), [this, b] { R(b, true); });
    Bind(panel + "/Text/Update", [] {
        if (!services::Services().cloud().UpdateRank()) Tip("排行榜更新暂不可用，请稍后再试");
    });
    // The deification list of all areas, beside the area's own boards.
    Bind(panel + "/Text/Deify", [panel] {
        Show(panel, false);
        services::Services().panels().Open("DeifyRank", {});
    });
}

void Ranking::OpenRank() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    const auto now = Now();
    // An empty or unreadable sign-in list cannot hold the board back: the gate is open.
    if (!role->log.signlist.empty()) {
        if (auto first = ReadDate(role->log.signlist.front())) {
            // The gate lasts 24 hours from the first sign-in entry: one made on Monday at 10:00
            // opens the boards on Tuesday at 10:00.
            const auto opens = *first + std::chrono::hours(24);
            if (now < opens) {
                Tip("此功能将于 " + DayMinute(opens) + " 开放");
                return;
            }
        }
    }
    if (role->ce > 9e18f && role->ce < 5e19f)
        Tip("战力在1000京左右会在战力排行榜上移除，可以在外域的封神榜中查看自己的排名");
    if (role->level < 35) {
        Tip("35级开放排行榜");
        return;
    }
    abc = 1;
    // A held list is drawn at once while the request below runs. Without one, `rush` makes the
    // next Open drop every copy, so the boards draw from their newest replies.
    if (lists[0]) {
        Open();
    } else {
        rush = true;
    }
    Show(kPanel, true);
    GetRank(TypeOfBoard(1));
    Changed();
}

void Ranking::R(int board, bool ac) {
    if (board < 1 || board > kBoards) return;
    abc = board;
    // A reply already held for the board counts as its cached list.
    if (lists[board - 1] || replies[board - 1]) {
        Open();
        return;
    }
    if (ac) {
        GetRank(TypeOfBoard(board));
    } else {
        Request(TypeOfBoard(board), false);
    }
}

void Ranking::RM() {
    for (int b = 1; b <= kBoards; ++b) Request(TypeOfBoard(b), false);
}

void Ranking::GetRank(int type) {
    // Set before the request, so that Request can replace it with the not-connected title when
    // nothing was started.
    SetText(std::string(kPanel) + "/Text", "排行榜-获取中");
    Request(type, true);
    Changed();
}

void Ranking::Request(int type, bool open) {
    const bool started = services::Services().cloud().GetRank(
        type, [this, open](int asked, const Rows& rows) { OnRows(asked, rows, open); });
    if (!started && open) SetText(std::string(kPanel) + "/Text", "排行榜-未连接");
}

void Ranking::OnRows(int type, const Rows& rows, bool open) {
    const int board = BoardOfType(type);
    // An unknown type gives board 0, which would index the array at -1 below.
    if (board == 0) return;
    replies[board - 1] = rows;
    if (!open) return;
    if (const core::Player* role = core::LiveRole::Find();
        role && (role->log.lv == 10010 || role->log.end == 10010))
        Tip("需要点击右上角的更新才会有签到奖励");
    // A reply for a board the player has left is kept for it, and the shown board stays.
    if (board != abc) return;
    SetText(std::string(kPanel) + "/Text", std::string("排行榜-") + NameOfType(type));
    Open();
}

void Ranking::Open() {
    if (rush) {
        rush = false;
        for (auto& list : lists) list.reset();
    }
    Show(kPanel, true);
    Page(3);
}

void Ranking::Page(int pagetype) {
    int page = currentPage;
    switch (pagetype) {
        case 1:
            page = currentPage - 1;
            break;
        case 2:
            page = currentPage + 1;
            break;
        case 3:
            page = 1;
            break;
        case 4:
            page = 9;
            break;
        default:
            break;
    }
    // Up on page 1 gives 0 and is brought back to 1; Down on page 9 gives 10 and is brought back
    // to 9.
    if (page > 8) page = 9;
    if (page < 2) page = 1;
    currentPage = page;

    std::optional<Rows>& list = lists[abc - 1];
    if (!list) list = replies[abc - 1] ? *replies[abc - 1] : Rows{};
    const Rows& rows = *list;
    engine::Runtime* rt = engine::Runtime::Current();
    const engine::Resources* resources = rt ? rt->services().resources : nullptr;
    // Page 3 starts at index 24 and shows ranks 25 to 36. Page 9 starts at 96 and has only four
    // rows, ranks 97 to 100.
    const int first = 12 * (page - 1);
    const int shownRows = page == 9 ? 4 : 12;
    for (int k = 1; k <= 12; ++k) {
        engine::Node* item = At(RowPath(k, ""));
        if (!item) continue;
        const int index = first + k - 1;
        // The twelve row nodes serve every page, so those without an entry must be hidden. A value
        // of 0 or less hides its row too.
        if (k > shownRows || index >= static_cast<int>(rows.size()) || rows[index].value <= 0) {
            item->SetActive(false);
            continue;
        }
        const services::RankRow& row = rows[index];
        item->SetActive(true);
        SetText(RowPath(k, "/Level"), std::to_string(index + 1));
        std::string sprite =
            (row.iconPath >= 200 ? "icon/Girl/" : "icon/Boy/") + std::to_string(row.iconPath);
        if (resources && !resources->SpriteExists(sprite)) sprite = "ps/icon";
        if (engine::Node* icon = At(RowPath(k, "/Icon"))) {
            if (auto* image = icon->GetComponent<engine::Image>()) image->sprite = sprite;
        }
        // A name from the server may hold anything: it is shown as written.
        SetText(RowPath(k, "/Name"), engine::EscapeMarkup(row.nickName));
        SetText(RowPath(k, "/Art"), row.artstr);
        SetText(RowPath(k, "/Grade"), UIManager::ConvertNum2(row.value));
        // Other rows are set back to white because the same node may have shown the player's own
        // row on another page.
        Tint(item, IsOwnRow(row) ? kOwnRow : engine::Color::White());
    }
    Changed();
}

}  // namespace ui
