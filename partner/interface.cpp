/*
 * Turns a partner's record into label texts and runs three small screens: the role sub-pages, the
 * blessing page and the hang-up screen. The text functions only read the record they are given;
 * the blessing page fetches the live partner and passes it to them. Handlers are bound at the
 * first enabling, guarded by `bound_`, while the blessing redraw and the start of the hang-up
 * clock happen at every enabling.
 */
#include "partner/interface.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "combat/fight_ui.hpp"
#include "core/text/text.hpp"
#include "data/config/load_config.hpp"
#include "data/services/game_services.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clock.hpp"
#include "engine/widgets.hpp"
#include "partner/equipment.hpp"
#include "partner/shell.hpp"
#include "partner/sign.hpp"
#include "ui/number_format.hpp"

namespace partner {

// The length is part of the type. An extra entry fails to compile, but a missing one leaves a null
// pointer at the end, so change the size here and in the declaration together with the list.
const std::array<const char*, 35> kWelcomeHints = {"装备回收的价格=装备的等级*装备的品质~",
                                                   "欢迎回来~",
                                                   "上线10分钟，挂机24小时~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "熬死大佬，你就是大佬~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "多看攻略哦~",
                                                   "欢迎回来~",
                                                   "签到第31天会获得3000的vip积分~",
                                                   "签到第61天会获得5000的vip积分~",
                                                   "签到第91天会获得10000的vip积分~",
                                                   "签到第91天以上每30天会获得10000vip积分~",
                                                   "欢迎回来~",
                                                   "欢迎回来~",
                                                   "更新游戏正确的方法是覆盖安装~",
                                                   "云存档可以把你的存档放到服务器~",
                                                   "手机丢失或者卸载游戏都可以通过id找回~",
                                                   "点击头像，右下角，可以复制自己的id~"};

const std::array<const char*, 12> kEmptySlotDialogs = {
    "当前位置没有装备，长剑可以从关卡获得",         "当前位置没有装备，战盔可以从关卡获得",
    "当前位置没有装备，项链可以从关卡获得",         "当前位置没有装备，铠甲可以从关卡获得",
    "当前位置没有装备，戒指可以从关卡获得",         "当前位置没有装备，短裤可以从关卡获得",
    "当前位置没有装备，玉佩可以从关卡获得",         "当前位置没有装备，战靴可以从关卡获得",
    "当前位置没有装备，坐骑可以从关卡获得",         "当前位置没有装备，时装可以从关卡获得",
    "当前位置没有装备，暗器可以从副本或者BOSS获得", "当前位置没有装备，法宝可以从BOSS获得"};

namespace {

// Goes through a whole number because std::to_string on a float would print six decimals.
std::string Int(float v) { return std::to_string(combat::Whole64(v)); }
// Expects a value already in percent; callers scale their fractions and multipliers first.
std::string Pct(float v) { return ui::FormatFixedFloat(v, 0) + "%"; }

}  // namespace

// `head` picks the short form, with experience alone instead of current/maximum. `moreExp` is a
// multiplier where 1 means no bonus: 1.25 * 100 - 100 shows 25%.
std::string LeftAtt(const core::PlayerCopy& p, bool head) {
    const std::string exp =
        head ? ConvertNum2(p.exp) : ConvertNum0(p.exp) + "/" + ConvertNum0(p.maxExp);
    return "攻击：" + Int(p.attack) + "\n防御：" + Int(p.defence) + "\n生命：" + Int(p.maxHp) +
           "\n经验：" + exp + "\n魔核：" + ConvertNum2(static_cast<double>(p.killdog)) + "\nV币：" +
           ConvertNum2(p.lingshi) + "\n经验加成：" + Pct(p.moreExp * 100 - 100);
}

// The rates have different bases. `finalHit` and `moreSkill` are multipliers, so 1 is taken off
// (1.3 shows 30%), while `reduceHit` is a plain fraction (0.15 shows 15%). The short `head` form
// leaves out the skill line.
std::string RightAtt(const core::PlayerCopy& p, bool head) {
    std::string t = "力量：" + Int(p.attackPoint) + "\n耐力：" + Int(p.defencePoint) + "\n体力：" +
                    Int(p.hpPoint) + "\n所有属性：" + Int(p.allPoint) + "\n最终伤害：" +
                    Pct((p.finalHit - 1) * 100) + "\n伤害减免：" + Pct(p.reduceHit * 100);
    if (!head) t += "\n技能伤害：" + Pct(p.moreSkill * 100 - 100);
    return t;
}

// Compares whole strings, so `today` must be written in the same format as the entries of
// `signlist`.
std::string SignText(const core::PlayerCopy& p, std::string_view today) {
    return std::find(p.signlist.begin(), p.signlist.end(), today) != p.signlist.end() ? "已签到"
                                                                                      : "可签到";
}

std::string BlessingText(const core::PlayerCopy& p, const std::vector<std::string>& rateRows) {
    std::string cards;
    // A card with no days left adds no line at all, so the text grows only with the cards that are
    // running.
    if (p.log.goldCard > 0) cards += "\n黄金月卡：" + std::to_string(p.log.goldCard) + "天";
    if (p.log.GemCard > 0) cards += "\n钻石月卡：" + std::to_string(p.log.GemCard) + "天";
    if (p.log.MaxCard > 0) cards += "\n至尊月卡：" + std::to_string(p.log.MaxCard) + "天";
    int L = 0;
    // The resonance level is the lowest of the first eight entries: 5, 5, 4, 7, 5, 6, 5, 5 gives
    // 4. Fewer than eight entries leave it at 0.
    if (p.strongList.size() >= 8)
        L = *std::min_element(p.strongList.begin(), p.strongList.begin() + 8);
    float b = 0;
    float c = 0;
    // The level is the row index. When it lies outside the table, or the row has fewer than six
    // cells, both bonuses stay 0 while the level itself is still printed.
    if (L >= 0 && static_cast<std::size_t>(L) < rateRows.size()) {
        const std::vector<std::string_view> cells =
            core::Split(rateRows[static_cast<std::size_t>(L)], '^');
        if (cells.size() > 5) {
            // The cell is a view without a terminating zero, which strtof needs, hence the string
            // made from it. Text that is not a number gives 0.
            b = std::strtof(std::string(cells[4]).c_str(), nullptr);
            c = std::strtof(std::string(cells[5]).c_str(), nullptr);
        }
    }
    std::string job = "职业：无";
    const int q = p.jobQuality;
    if (q > 0) {
        // Starts with the percent sign that closes the partner bonus printed just before it.
        const std::string role = "%角色攻击+";
        if (p.jobs == "龙语者") {
            // At quality 3 this gives 8 * 3 = 24 for the partner and 3 * 3 * 1.61 = 14.49 for the
            // role, the latter shown with one decimal.
            job = p.jobs + "：伙伴攻防血+" + std::to_string(8 * q) + role +
                  ui::FormatFixed(3.0 * q * 1.61, 1) + "%";
        } else if (p.jobs == "法师" || p.jobs == "战士" || p.jobs == "骑士") {
            // These three jobs share one formula and differ only in the attribute named: quality 3
            // gives 30% and 9%. A job name that matches no branch keeps the "职业：无" text.
            const char* what = p.jobs == "法师"   ? "：伙伴攻击+"
                               : p.jobs == "战士" ? "：伙伴防御+"
                                                  : "：伙伴生命+";
            job = p.jobs + what + std::to_string(10 * q) + role + std::to_string(3 * q) + "%";
        }
    }
    // Keeps the first ten bytes; a shorter or empty time is taken whole.
    const std::string birth =
        p.log.birthtime.substr(0, std::min<std::size_t>(10, p.log.birthtime.size()));
    // `drop` is stored in hundredths of a percent, so 1250 reads 12.5%. The two resonance bonuses
    // are fractions and are multiplied by 100, and `maxClosed2` is divided by 60 to give hours,
    // 720 becoming 12.
    return "累计签到：" + std::to_string(p.signlist.size()) + "天" + cards + "\n注册时间：" +
           birth + "\n装备掉落：" + combat::FloatText(static_cast<float>(p.log.drop) / 100) +
           "%\n强化共鸣" + std::to_string(L) + "级：经验+" + combat::FloatText(b * 100) + "%生命+" +
           combat::FloatText(c * 100) + "%\n" + job + "\n离线有效时间：" +
           std::to_string(p.log.maxClosed2 / 60) + "小时";
}

// --- Role sub-pages ----------------------------------------------------------------------

void PartnerRolePanel::OnEnabled() {
    if (bound_) return;
    bound_ = true;
    const std::pair<const char*, const char*> buttons[] = {{"TopFunction/Skill", "SkillPanel"},
                                                           {"TopFunction/Job", "JobPanel"},
                                                           {"TopFunction/VIP", "VIPPanel"},
                                                           {"TopFunction/ZhuFu", "ZhuFuPanel"}};
    for (const auto& [path, page] : buttons) {
        // The page name is captured as a string of its own, the type OpenSkill takes.
        const std::string state = page;
        combat::OnClick(node()->Find(path), [this, state] { OpenSkill(state); });
    }
    for (const char* page : kSubPages) {
        // The close handler keeps a NodeHandle and resolves it at the press, not a raw pointer
        // taken now.
        engine::NodeHandle sub(node()->Find(page));
        combat::OnClick(node()->Find(std::string(page) + "/Close"),
                        [sub] { combat::SetActive(sub.get(), false); });
    }
}

// Hides all the sub-pages before showing one, so two are never left open together. `state` should
// be one of `kSubPages`, or a later call would not hide it.
void PartnerRolePanel::OpenSkill(const std::string& state) {
    for (const char* page : kSubPages) combat::SetActive(node()->Find(page), false);
    combat::SetActive(node()->Find(state), true);
    runtime().MarkChanged();
}

// --- Blessing ----------------------------------------------------------------------------

void BlessingPanel::OnEnabled() {
    if (!bound_) {
        bound_ = true;
        combat::OnClick(node()->Find("Sign"), [this] {
            // The redraw follows the sign-in so that the button text is read from the updated
            // `signlist`; it also runs when no settings component is live.
            if (auto* settings = services::Services().Live<PartnerSettings>()) settings->Sign();
            Redraw();
        });
    }
    Redraw();
}

// With no live partner the old texts stay. Without a config the rate list is empty, so
// BlessingText prints bonuses of 0.
void BlessingPanel::Redraw() {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!p) return;
    combat::SetText(node()->Find("Sign/Text"), SignText(*p, Today()));
    data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
    static const std::vector<std::string> kNone;
    combat::SetText(node()->Find("Introduce/Text"),
                    BlessingText(*p, config ? config->ratelist : kNone));
    runtime().MarkChanged();
}

// --- Hang-up screen ----------------------------------------------------------------------

void HangUpScreen::OnEnabled() {
    if (!bound_) {
        bound_ = true;
        if (auto* input = combat::Widget<engine::InputField>(node()->Find("InputField")))
            input->onValueChanged.AddListener([this](const std::string& v) { OnValueChanged(v); });
        engine::NodeHandle self(node());
        combat::OnClick(node()->Find("Button"), [self] { combat::SetActive(self.get(), false); });
    }
    // Stands outside the `bound_` block, so the clock starts at each showing, whereas the
    // listeners above are added once.
    StartCoroutine(Clock());
}

// Writes the time at once and then every second. The clock service is fetched anew on each pass,
// and a pass without one just waits for the next.
engine::Task HangUpScreen::Clock() {
    for (;;) {
        engine::Clock* clock = runtime().services().clock;
        if (clock) {
            const int64_t ms = clock->NowUnixMillis() + int64_t{clock->UtcOffsetSeconds()} * 1000;
            // Reduces local seconds to 0 to 86399. The added 86400 matters for negative times,
            // where % gives a negative remainder: -1 becomes 86399, or 23:59. For 100000 the
            // result is 13600, shown as 03:46.
            const int64_t s = ((ms / 1000) % 86400 + 86400) % 86400;
            char hm[8];
            std::snprintf(hm, sizeof hm, "%02d:%02d", static_cast<int>(s / 3600),
                          static_cast<int>(s / 60 % 60));
            combat::SetText(node()->Find("Button/Text"), hm);
            runtime().MarkChanged();
        }
        co_await engine::WaitSeconds{1};
    }
}

void HangUpScreen::OnValueChanged(const std::string& value) {
    std::string code = value;
    // Strips every leading '#', so "ff0000", "#ff0000" and "##ff0000" all reach the parser as
    // "#ff0000". Empty text, or nothing but '#', is erased whole.
    code.erase(0, code.find_first_not_of('#') == std::string::npos ? code.size()
                                                                   : code.find_first_not_of('#'));
    const std::optional<engine::Color> c = engine::ParseColor("#" + code);
    // This runs on every edit, so a half-typed code that does not parse keeps the last colour.
    if (!c) return;
    color = *c;
    // The images and the input field's labels get the same colour, so those labels blend into the
    // background. The clock text "Button/Text" is not among them and keeps its own colour.
    for (engine::Node* n : {node(), node()->Find("InputField"), node()->Find("InputField/Button"),
                            node()->Find("Button")}) {
        // A node without an Image is passed over, so the rest still take the colour.
        if (auto* image = combat::Widget<engine::Image>(n)) image->color = *c;
    }
    std::vector<engine::Text*> labels;
    if (engine::Node* input = node()->Find("InputField")) {
        input->GetComponentsInChildren(labels, true);
        for (engine::Text* t : labels) t->color = *c;
    }
    runtime().MarkChanged();
}

}  // namespace partner
