/*
 * Fills a 30-button grid with the portrait ids the live role owns for one sex, previews a tapped
 * one in the top bar and writes the choice to the role. OnEnabled binds the bar once and goes on
 * to Offer, which rebuilds the list and resets the page; Offer and Turn both end in DrawPage.
 * Buttons carry their grid position, so page and list decide at tap time which id Preview shows.
 * Until Sure stores and saves an id, the role record stays unchanged.
 */
#include "cloud/identity/icon_list.hpp"

#include <algorithm>
#include <charconv>
#include <functional>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "ui/ui_manager.hpp"

namespace cloud {

namespace {

constexpr int32_t kPerPage = 30;

engine::Node* FindNode(std::string_view path) {
    return services::Services().screen().FindNode(path);
}

// DrawPage binds the same grid buttons again at each draw, so old listeners go first; otherwise
// one tap would run a handler per earlier draw.
void Bind(engine::Node* node, std::function<void()> handler) {
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(handler));
}

std::string ButtonPath(int32_t k) {
    return "Role/Blessing/IconList/Grid/Button (" + std::to_string(k) + ")";
}

std::string Sprite(int32_t id) {
    return std::string(id >= 200 ? "icon/Girl/" : "icon/Boy/") + std::to_string(id);
}

void Changed() {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
}

}  // namespace

// "101+205+100+" gives 100, 101 for male and 205 for female. A piece must be a number to its last
// character; "12a" becomes 0, which lies in neither range and drops out. Repeated ids stay
// repeated.
std::vector<int32_t> IconList::Owned(std::string_view iconlist, bool male) {
    std::vector<int32_t> ids;
    std::size_t start = 0;
    while (start < iconlist.size()) {
        std::size_t at = iconlist.find('+', start);
        if (at == std::string_view::npos) at = iconlist.size();
        const std::string_view piece = iconlist.substr(start, at - start);
        int32_t id = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
        if (ec != std::errc() || end != piece.data() + piece.size()) id = 0;
        if (male ? (id >= 100 && id <= 199) : id >= 200) ids.push_back(id);
        start = at + 1;
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// With 45 ids page 0 shows 30 buttons and page 1 shows 15; with 30 or fewer, the clamp makes page
// 1 come out as 0, not negative.
int32_t IconList::Shown(int32_t page, int32_t count) {
    if (page == 0) return std::min(count, kPerPage);
    return std::clamp(count - kPerPage, 0, kPerPage);
}

void IconList::OnEnabled() {
    // Offer sets pageindex to 0 and Turn keeps it at 0 or 1, so this block runs for the first
    // showing alone; later showings keep the sex last chosen in the picker.
    if (pageindex == -100) {
        if (core::Player* p = core::LiveRole::Find()) sex = p->sex;
        Bind(FindNode("Role/Blessing/IconList/Bar/Up"), [this] { Turn(-1); });
        Bind(FindNode("Role/Blessing/IconList/Bar/Down"), [this] { Turn(1); });
        Bind(FindNode("Role/Blessing/IconList/Bar/Sure"), [this] { Sure(); });
        Bind(FindNode("Role/Blessing/IconList/Bar/Return"), [this] { Return(); });
        Bind(FindNode("Role/Blessing/IconList/Bar/Sex"), [this] { FlipSex(); });
    }
    Offer();
}

void IconList::Offer() {
    if (engine::Node* label = FindNode("Role/Blessing/IconList/Bar/Sex"))
        ui::UIManager::UseText(label, sex ? "Boy" : "Girl");
    pageindex = 0;
    const core::Player* p = core::LiveRole::Find();
    list = Owned(p ? std::string_view(p->log.iconlist) : std::string_view(), sex);
    DrawPage();
}

void IconList::Turn(int32_t step) {
    pageindex = std::clamp(pageindex + step, 0, 1);
    DrawPage();
}

void IconList::DrawPage() {
    const int32_t shown = Shown(pageindex, static_cast<int32_t>(list.size()));
    for (int32_t k = 0; k < kPerPage; ++k) {
        engine::Node* button = FindNode(ButtonPath(k));
        if (!button) continue;
        // This test has to precede the list access: on page 1 with 45 ids, shown is 15 and k runs
        // from 0 to 14, which reads indexes 30 to 44.
        if (k >= shown) {
            button->SetActive(false);
            continue;
        }
        const int32_t id = list[static_cast<std::size_t>(pageindex * kPerPage + k)];
        button->SetActive(true);
        if (auto* image = button->GetComponent<engine::Image>()) image->sprite = Sprite(id);
        if (engine::Node* label = button->Find("Text"))
            ui::UIManager::UseText(label, "ID:" + std::to_string(id));
        Bind(button, [this, k] { Preview(k); });
    }
    Changed();
}

void IconList::Preview(int32_t k) {
    const std::size_t at = static_cast<std::size_t>(pageindex * kPerPage + k);
    if (at >= list.size()) return;
    previewed_ = list[at];
    engine::Node* icon = FindNode("Top/Icon");
    if (auto* image = icon ? icon->GetComponent<engine::Image>() : nullptr)
        image->sprite = Sprite(previewed_);
    Changed();
}

void IconList::Sure() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    if (sex != p->sex) {
        services::Services().hub().ShowRollTip("无法使用异性头像");
        return;
    }
    // The portrait in the top bar now: the last preview, or the role's own.
    int32_t id = p->iconpath;
    engine::Node* icon = FindNode("Top/Icon");
    if (auto* image = icon ? icon->GetComponent<engine::Image>() : nullptr) {
        const std::string& sprite = image->sprite;
        const std::size_t slash = sprite.rfind('/');
        // The id is read back from the sprite name: "icon/Boy/101" gives 101. No slash, or a tail
        // that is not wholly a number, leaves the role's present id.
        const std::string_view digits = slash == std::string::npos
                                            ? std::string_view()
                                            : std::string_view(sprite).substr(slash + 1);
        int32_t shown = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), shown);
        if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty())
            id = shown;
    } else if (previewed_ >= 0) {
        // Used when the top bar has no image to read from.
        id = previewed_;
    }
    p->iconpath = id;
    services::Services().hub().ShowRollTip("更换成功,id为：" + std::to_string(id));
    services::Services().saves().SaveGame(false);
}

void IconList::Return() {
    if (engine::Node* panel = FindNode("Role/Blessing/IconList")) panel->SetActive(false);
    Changed();
}

// Flips the picker's sex, not the role's; Sure refuses while the two differ.
void IconList::FlipSex() {
    sex = !sex;
    Offer();
}

}  // namespace cloud
