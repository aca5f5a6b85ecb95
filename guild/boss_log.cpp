/*
 * Shows a boss fight on its panel: names, health bars, an experience bar and a running text log.
 * Each call looks its nodes up again by path and writes straight into their widgets, so the log's
 * text lives in the widget and no copy is kept here. Prepare sets the starting picture and draws
 * both health bars through SetBar, which then redraws one side at a time. Append and Clear work on
 * the same log text.
 */
#include "guild/boss_log.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/node.hpp"
#include "engine/rich_text.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace guild {

namespace {

std::string Num(double value) { return ui::UIManager::ConvertNum2(value); }

// Negative, infinite and NaN values become 0; others lose their fraction, so 0.7 shows as 0.
double Shown(double value) {
    if (!std::isfinite(value) || value < 0) return 0;
    return std::trunc(value);
}

void Fill(const std::string& path, double share) {
    engine::Node* node = ui::kit::At(path);
    auto* image = node ? node->GetComponent<engine::Image>() : nullptr;
    if (!image) return;
    // NaN fails both range comparisons, so it is caught by the finite test before clamping.
    // Infinity also gives an empty bar, not a full one.
    if (!std::isfinite(share) || share < 0) share = 0;
    image->fillAmount = static_cast<float>(share > 1 ? 1 : share);
}

}  // namespace

// Unlike Shown, this keeps the sign: -3.7 gives "-3", while 12.9 gives "12".
std::string WholeText(double v) {
    if (!std::isfinite(v)) return "0";
    return std::to_string(static_cast<int64_t>(std::trunc(v)));
}

void BossLog::Prepare(const std::string& playerName, const std::string& enemyName, double playerHp,
                      double playerMax, double enemyHp, double enemyMax) {
    Fill(Path("MapProgress/Image"), 1);
    ui::kit::SetText(Path("MapProgress/Text"), "1/1");
    ui::kit::SetText(Path("Battle/Player/Name"), playerName);
    ui::kit::SetText(Path("Battle/Enemy/Name"), enemyName);
    SetBar(false, playerHp, playerMax);
    SetBar(true, enemyHp, enemyMax);
}

void BossLog::SetBar(bool enemy, double value, double max) {
    const std::string side = enemy ? "Battle/Enemy/" : "Battle/Player/";
    const double shown = Shown(value);
    // Bar and text use the same cut value: 250.9 of 500 fills exactly half and reads as 250, and
    // 0.6 leaves the bar empty. A maximum of 0 or less skips the division.
    Fill(Path(side + "HP"), max > 0 ? shown / max : 0);
    ui::kit::SetText(Path(side + "Text"), Num(shown) + "/" + Num(max));
}

void BossLog::SetExperience(float exp, float max) {
    engine::Node* node = ui::kit::At(Path("Exp/Image"));
    // Only the bar is capped: 150 of 100 fills it fully while the text still reads "150/100".
    if (auto* image = node ? node->GetComponent<engine::Image>() : nullptr)
        image->fillAmount = max > 0 ? std::min(1.0f, exp / max) : 0;
    ui::kit::SetText(Path("Exp/Text"), WholeText(exp) + "/" + WholeText(max));
}

void BossLog::Append(const std::string& line) {
    engine::Node* box = ui::kit::At(Path("FightLog/Viewport/Content"));
    auto* content = box ? box->GetComponent<engine::Text>() : nullptr;
    if (!content) return;
    // Tested before the new line is added, in characters rather than bytes. Past the limit the
    // whole log is dropped and restarts with this line.
    if (engine::Utf8Length(content->text) > 10000) content->text.clear();
    content->text += line + "\n";
    // The height comes from the line count, so it must follow the text change.
    box->size.y = kLineHeight * static_cast<float>(content->LineCount());
    engine::Node* scroll = ui::kit::At(Path("FightLog/Scrollbar Vertical"));
    if (auto* bar = scroll ? scroll->GetComponent<engine::Scrollbar>() : nullptr) bar->SetValue(0);
    ui::kit::Changed();
}

void BossLog::Clear() {
    engine::Node* box = ui::kit::At(Path("FightLog/Viewport/Content"));
    if (auto* content = box ? box->GetComponent<engine::Text>() : nullptr) content->text.clear();
    ui::kit::Changed();
}

}  // namespace guild
