// The detail view "ShowObject": one stack or one piece, its text, the lock, and the
// buttons that fit where it was opened from (bag, shop, worn gear, workshop preview).
#include <algorithm>
#include <cmath>
#include <string>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/runtime.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "items/equipment_make.hpp"
#include "items/equipment_upgrade.hpp"
#include "items/knapsack.hpp"
#include "items/panel_nodes.hpp"
#include "items/shop.hpp"
#include "items/upgrade_panels.hpp"

namespace items {

using items::Child;
using items::FindNode;
using items::Rebind;
using items::Show;
using items::Whole;

namespace {

// Fills and places the "ShowObject" panel for one stack or one piece. ShowEquipment drives it: it
// settles the subject, has ItemText or EquipmentText build the lines, passes them to SetObject for
// the label and lets TransitionButtonLocation arrange the buttons. The member prefix carries the
// subject's colour tag into the text builders, so it has to be set before they run. Button
// handlers hold ids, names or slots instead of pointers and look up the record on the click, since
// the lists can change while the panel is open.
constexpr const char* kObsolete[] = {"卷轴·强化15", "卷轴·强化+1", "强化石",      "卷轴·强化转移",
                                     "卷轴·强化11", "卷轴·强化14", "卷轴·强化12", "卷轴·强化13",
                                     "卷轴·强化10", "刻铭符",      "防爆符",      "重铸石"};
// Stands in for the whole description of a stack whose name equals an entry of the list above.
constexpr const char* kObsoleteText = "此道具已经作废\n当前版本已经没有用途";
constexpr const char* kWhite = "<color=#ffffffff>";

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

void SetInput(const std::string& text) {
    engine::Node* node = FindNode("ShowObject/Content/InputField");
    if (auto* field = node ? node->GetComponent<engine::InputField>() : nullptr)
        field->SetTextWithoutNotify(text);
}

// An empty id matches nothing; otherwise a piece without an id would be taken for the first slot
// that has none either. The pointer leads into the role's own list, so changes through it reach
// the worn piece.
core::Equipment* WornById(core::Player& role, const std::string& id) {
    for (core::Equipment& e : role.equipmentlist)
        if (!id.empty() && e.id == id) return &e;
    return nullptr;
}

}  // namespace

// Adds one "label + number" line. When coloured, the label and number stand between prefix and
// surfix, while `organ` follows outside the colour.
void Knapsack::EnterList(std::vector<std::string>& list, const std::string& str, double num,
                         bool color, const std::string& organ) {
    // Drops zero and negative values, and NaN as well, which a plain num <= 0 test would let
    // through. Callers can thus pass an attribute without checking it.
    if (!(num > 0)) return;
    // For pieces from this origin, smaller figures are left out: 99,999,999 gives no line,
    // 100,000,000 does. With no piece being described the rule is off.
    if (describing_ && Contains(describing_->madein, "仙界秘境") && num < 100000000) return;
    std::string line;
    if (color) line += prefix;
    line += str + services::Services().screen().ConvertNum2(num);
    if (color) line += surfix;
    line += organ;
    list.push_back(std::move(line));
}

// Builds the lines of a stack and may write prices into `item`; ShowEquipment passes its own copy,
// so the bag's stack keeps its values.
std::vector<std::string> Knapsack::ItemText(core::Item& item) {
    services::GameServices& s = services::Services();
    core::Player* role = core::LiveRole::Find();
    std::vector<std::string> list;
    if (item.smalltype != 329 && Contains(item.nickName, "易容丹")) {
        // Without a role the icon comes from the Girl folder.
        const bool male = role && role->sex;
        items::SetSprite(FindNode("Top/Icon"),
                         (male ? "icon/Boy/" : "icon/Girl/") + std::to_string(item.smalltype));
    }
    list.push_back(prefix + item.nickName + surfix);
    // The subject's colour is spent on the name line; coloured lines after it are white.
    // ShowEquipment sets prefix afresh at the next opening.
    prefix = kWhite;
    EnterList(list, "等级需求:", static_cast<double>(Whole(item.level)), false, "");
    list.push_back("类别:" + item.typeIntroduce);
    Shop* shop = FindShop();
    // This item's price comes from the shop at the moment of viewing, so it must be set before the
    // price line below reads it.
    if (item.nickName == "玄灵丹" && shop) {
        item.yBprice = static_cast<float>(shop->NewMethod());
        item.MBprice = item.yBprice;
    }
    // With no shop the type is 0 and the price gets the default label. A price of 0 yields no
    // line, because EnterList drops it.
    const int32_t shopType = shop ? shop->_bigtype : 0;
    const char* label = shopType == 9 ? "灵石价格:" : shopType == 8 ? "魔币价格:" : "元宝价格:";
    EnterList(list, label, static_cast<double>(Whole(item.yBprice)), true, "");
    // For gems from quality 17 the text is built here instead of taken from the item's introduce.
    // Fractions are cut, so 17.5 counts as 17, and each grade up to 20 is five times the one
    // before.
    if (item.typeIntroduce == "宝石" && item.quality >= 17) {
        float value = 0;
        const auto q = Whole(item.quality);
        if (q == 17)
            value = 1e15f;
        else if (q == 18)
            value = 5e15f;
        else if (q == 19)
            value = 2.5e16f;
        else if (q == 20)
            value = 1.25e17f;
        list.push_back("力量、体力、耐力各增加 " + s.screen().ConvertNum2(value));
    } else {
        list.push_back(item.introduce);
    }
    return list;
}

// Joins the lines and writes them to the label at `path` below "ShowObject". With `oldee` set, the
// lines are replaced by the fixed notice.
void Knapsack::SetObject(const std::vector<std::string>& list, const std::string& path,
                         bool adjustment, bool oldee) {
    std::string text;
    for (const std::string& line : list) text += line + "\n";
    // Text with this marker is swapped entirely for the "copyIN" resource; if that cannot be
    // loaded, the joined lines stay.
    if (Contains(text, "233级后")) {
        engine::Node* any = FindNode("ShowObject");
        const engine::Resources* resources =
            any && any->runtime() ? any->runtime()->services().resources : nullptr;
        if (resources) {
            if (auto help = resources->LoadText("copyIN")) text = *help;
        }
    }
    engine::Node* label = FindNode("ShowObject/" + path);
    if (oldee) {
        items::SetLabel(label, kObsoleteText);
    } else {
        std::string shown;
        // Texts may hold a line break written as two characters, a backslash and the letter n; the
        // pair becomes one real break. Other backslashes, including one at the very end, are
        // copied unchanged.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
                shown += '\n';
                ++i;
            } else {
                shown += text[i];
            }
        }
        items::SetLabel(label, shown);
    }
    // The path's length tells the two kinds of label apart: "Content/Image/Text" has 18 characters
    // and keeps its size, while the scroll view paths have 35 and need their content height set.
    // Callers ask for the taller one when the piece belongs to a suit.
    if (path.size() > 20 && label && label->parent()) {
        engine::Node* content = label->parent();
        content->size.x = 0;
        content->size.y = adjustment ? 1700.f : 1050.f;
    }
}

// Places Use and Close. State 1 hides Use; any other state shows it unless the panel is a preview.
// Stacks from the bag use the upper row at y -363 and pieces from the bag or the body the lower
// one at -745.
void Knapsack::TransitionButtonLocation(int32_t state, ItemState istate, bool isEquipment,
                                        bool view) {
    engine::Node* use = FindNode("ShowObject/Content/Use");
    engine::Node* close = FindNode("ShowObject/Content/Close");
    if (state == 1) {
        Show(use, false);
        items::SetPosition(use, 564, -745);
        // With Use hidden, Close moves left to about where Use would stand for a bag stack.
        if (istate != ItemState::Knapsack || isEquipment)
            items::SetPosition(close, 315, -745);
        else
            items::SetPosition(close, 315, -363);
        return;
    }
    Show(use, !view);
    if ((!isEquipment && istate == ItemState::Knapsack) || istate == ItemState::YBShop) {
        items::SetPosition(use, 316, -363);
        items::SetPosition(close, 522, -363);
    } else {
        items::SetPosition(use, 564, -745);
        items::SetPosition(close, 396, -745);
    }
}

// Opens, refreshes or closes the panel. `item` wins when both a stack and a piece are given.
// `view` marks a preview, which gets neither Use nor the upgrade buttons, and `onlyGetText` fills
// just the comparison text. Without a role or a panel nothing happens.
void Knapsack::ShowEquipment(bool open, const core::Equipment* e, const core::Item* item,
                             ItemState itemstate, bool onlyGetText, bool view) {
    services::GameServices& s = services::Services();
    core::Player* role = core::LiveRole::Find();
    engine::Node* panel = FindNode("ShowObject");
    if (!role || !panel) return;
    engine::Node* tran = panel->parent();

    // The comparison text only: the worn piece's lines go to their own label, and the
    // lock, the buttons and the subject stay those of the piece the player opened.
    if (onlyGetText) {
        if (!e) return;
        core::Equipment* worn = WornById(*role, e->id);
        // The text is built on a copy, so describing the worn piece for comparison leaves the real
        // one unchanged.
        core::Equipment piece = worn ? *worn : *e;
        // prefix still belongs to the piece opened in the main area, so it is put back once the
        // comparison lines are built.
        const std::string keepPrefix = prefix;
        prefix =
            items::QualityTag(static_cast<float>(StarCount(piece.qualityName)), piece.nickName);
        std::vector<std::string> lines = EquipmentText(piece, itemstate, true, false);
        prefix = keepPrefix;
        engine::Node* compare = FindNode("ShowObject/Scroll ViewT1/Viewport/Content/Text");
        Show(FindNode("ShowObject/Scroll ViewT1"), true);
        Show(compare, true);
        SetObject(lines, "Scroll ViewT1/Viewport/Content/Text", piece.suit != 0, false);
        if (panel->runtime()) panel->runtime()->MarkChanged();
        return;
    }

    // 1. The subject.
    std::optional<core::Item> stack;
    if (item) {
        // Works on a copy, so the synchronisation and the price changes of ItemText stay in this
        // view.
        stack = *item;
        stack->SynChronization();
    }
    std::optional<core::Equipment> piece;
    if (!stack && e) piece = *e;
    // One of the two names is cleared on each opening, so the lock cannot keep pointing at an
    // earlier subject of the other kind.
    lockItem = stack ? stack->nickName : std::string();
    lockEquipment = piece ? piece->id : std::string();
    // The workshop preview also arrives as OnBody, so the state alone is not enough; the id must
    // be found among the worn pieces.
    lockEquipmentWorn_ =
        piece && itemstate == ItemState::OnBody && WornById(*role, piece->id) != nullptr;
    engine::Node* lock = FindNode("ShowObject/Content/Lock");
    // 2. The lock's place.
    if (!view && (itemstate == ItemState::Knapsack || itemstate == ItemState::OnBody)) {
        if (stack)
            items::SetPosition(lock, 587, -281);
        else
            items::SetPosition(lock, 611.3f, -583.7f);
    }
    // 3. The piece shown.
    currentShowEquipment = piece ? piece->id : std::string();
    // 4. Open or close.
    Show(panel, open);
    if (tran) items::HideSubPanels(*tran);
    Show(FindNode("ShowObject/Scroll ViewT1"), false);
    // Past this return exactly one of stack and piece is set, which the unguarded dereferences
    // below rely on.
    if (!open || (!stack && !piece)) {
        Show(panel, false);
        if (panel->runtime()) panel->runtime()->MarkChanged();
        return;
    }
    // 5. Caption and count field.
    engine::Node* use = FindNode("ShowObject/Content/Use");
    engine::Node* input = FindNode("ShowObject/Content/InputField");
    std::string caption;
    bool field = false;
    // A worn piece matches no branch and keeps an empty caption and no count field. In the bag the
    // field appears just for usable stacks; in the shop it appears for both kinds.
    if (itemstate == ItemState::Knapsack && piece) {
        caption = "穿戴";
    } else if (itemstate == ItemState::Knapsack) {
        caption = "使用";
        field = stack->use;
    } else if (itemstate == ItemState::YBShop) {
        caption = "购买";
        field = true;
    }
    items::SetLabel(Child(use, "Text"), caption);
    Show(input, field);
    // Each opening starts at 1, so a count typed for the previous subject does not carry over.
    if (field) SetInput("1");
    // 6. The colour of the subject.
    prefix = stack ? items::QualityTag(stack->quality, stack->nickName)
                   : items::QualityTag(static_cast<float>(StarCount(piece->qualityName)),
                                       piece->nickName);
    // 7. The lines; a piece's text works on the real piece, whose combat power it refreshes.
    std::vector<std::string> lines;
    bool celestial = false;
    if (piece) {
        // Finds the real record by id, among the worn pieces or in the bag. A piece found in
        // neither, such as a preview, is described from the local copy.
        core::Equipment* own = nullptr;
        if (lockEquipmentWorn_)
            own = WornById(*role, piece->id);
        else
            for (core::Equipment& p : equipmentList)
                if (p.id == piece->id) own = &p;
        core::Equipment& subject = own ? *own : *piece;
        lines = EquipmentText(subject, itemstate, false, view, &celestial);
        // The lock's picture is taken from its "Yes" or "No" child.
        items::SetSprite(lock, items::SpriteOf(Child(lock, subject.lockItem ? "Yes" : "No")));
        *piece = subject;
    } else {
        items::SetSprite(lock, items::SpriteOf(Child(lock, stack->lockItem ? "Yes" : "No")));
        lines = ItemText(*stack);
    }
    // 8. Items that no longer do anything.
    const bool oldee = stack && std::find(std::begin(kObsolete), std::end(kObsolete),
                                          stack->nickName) != std::end(kObsolete);

    // 10. Buttons.
    engine::Node* contrast = FindNode("ShowObject/Content/Contrast");
    engine::Node* sell = FindNode("ShowObject/Content/Sell");
    engine::Node* star = FindNode("ShowObject/Content/Star");
    const bool bagPiece = piece && itemstate == ItemState::Knapsack;
    Show(contrast, bagPiece);
    Show(sell, bagPiece);
    int32_t state = 2;
    if (bagPiece) {
        s.hub().ShowRollTip("<color=#00ff00>在洞府可以设置批量出售装备</color>");
        const std::string id = piece->id;
        // A negative madeType would turn into a huge index when cast, so it is raised to 0; the
        // upper bound is tested on the click.
        const auto slot = static_cast<std::size_t>(std::max(0.f, piece->madeType));
        Rebind(contrast, [this, slot, itemstate] {
            core::Player* r = core::LiveRole::Find();
            // An empty slot has nothing to compare, so the click does nothing.
            if (!r || slot >= r->equipmentlist.size() || !r->equipmentlist[slot].use) return;
            const core::Equipment worn = r->equipmentlist[slot];
            ShowEquipment(true, &worn, nullptr, itemstate, true, false);
        });
        Rebind(sell, [this, id] {
            for (core::Equipment& own : equipmentList) {
                if (own.id != id) continue;
                // The copy is taken first because Recovery may remove the piece from the list and
                // leave `own` dangling. For the same reason the handler returns instead of
                // continuing the loop.
                core::Equipment sold = own;
                items::Recovery(own, true, true);
                ShowEquipment(false, &sold, nullptr, ItemState::Knapsack, false, false);
                services::Services().saves().SaveGame(false);
                OpenKnapsack(true, 1, 1);
                return;
            }
        });
    }
    if (piece) {
        Show(star, false);
        const std::string id = piece->id;
        // If the piece has left the bag since the panel opened, the loop finds no id and the
        // player gets the tip. UseEquipment receives a copy, as wearing can change the list being
        // walked.
        Rebind(use, [this, id] {
            for (const core::Equipment& own : equipmentList)
                if (own.id == id) {
                    const core::Equipment wear = own;
                    UseEquipment(wear, true, true);
                    return;
                }
            services::Services().hub().ShowTip("无效物品");
        });
    } else {
        Show(star, true);
        const std::string name = stack->nickName;
        const std::string coloured = items::Coloured(stack->quality, stack->nickName);
        Rebind(star, [this, name, coloured] {
            core::Player* r = core::LiveRole::Find();
            if (!r) return;
            std::vector<std::string>& hot = r->mo.hotNick;
            auto at = std::find(hot.begin(), hot.end(), name);
            services::Hub& hub = services::Services().hub();
            // In category 23 the button removes the name from hotNick; elsewhere it adds it.
            if (_bigtype == 23) {
                if (at != hot.end()) hot.erase(at);
                hub.ShowRollTip("已将" + coloured + "移除收藏列表");
            } else if (at != hot.end()) {
                // Names are kept once. Nothing has changed here, so the return also skips the
                // save.
                hub.ShowRollTip(coloured + "已经在收藏列表，无需操作");
                return;
            } else {
                hot.push_back(name);
                hub.ShowRollTip("已将" + coloured + "加入收藏列表");
            }
            services::Services().saves().SaveGame(false);
        });
        const bool usable = stack->use;
        const std::string id = stack->id;
        // Whether the stack is usable is fixed at opening, but the stack itself is looked up by
        // id, so one used up in the meantime leads to the tip.
        Rebind(use, [this, usable, id] {
            if (!usable) {
                services::Services().hub().ShowTip("该物品不能直接使用");
                return;
            }
            for (core::Item& own : itemList)
                if (own.id == id) {
                    UseItem(true, own, 1);
                    return;
                }
            services::Services().hub().ShowTip("无效物品");
        });
        // An unusable bag stack loses its Use button; outside the bag the button stays.
        if (!usable) state = itemstate == ItemState::Knapsack ? 1 : 2;
    }
    engine::Node* make = FindNode("ShowObject/Content/Make");
    const bool upgrades = piece && itemstate == ItemState::OnBody && !view;
    Show(make, upgrades);
    if (upgrades) {
        const std::string id = piece->id;
        // Each button finds the worn piece again, so it acts on the piece as it is now.
        auto worn = [id]() -> core::Equipment* {
            core::Player* r = core::LiveRole::Find();
            return r ? WornById(*r, id) : nullptr;
        };
        // Wraps an action so that the panel's parent is looked up on the click and handed over as
        // the node the upgrade panels work under.
        auto onTran = [](auto action) {
            return [action] {
                engine::Node* p = FindNode("ShowObject");
                if (p && p->parent()) action(*p->parent());
            };
        };
        Rebind(Child(make, "Intensify"), onTran([worn](engine::Node& t) {
                   if (core::Equipment* w = worn()) items::Intensify(t, *w);
               }));
        Rebind(Child(make, "Inlay"), onTran([worn](engine::Node& t) {
                   if (core::Equipment* w = worn()) items::Inlay(t, *w);
               }));
        Rebind(Child(make, "Inscription"), onTran([worn](engine::Node& t) {
                   if (core::Equipment* w = worn()) items::Inscription(t, *w);
               }));
        // These three buttons share one call and differ in the entry passed. The entry is copied
        // into `which` because the handler outlives the loop.
        const std::pair<const char*, items::BlessingEntry> blessings[] = {
            {"Organ", items::BlessingEntry::UpgradeE},
            {"Awaken", items::BlessingEntry::Awaken},
            {"Enchanting", items::BlessingEntry::Enchanting}};
        for (const auto& [node, entry] : blessings) {
            const items::BlessingEntry which = entry;
            Rebind(Child(make, node), [worn, which] {
                bool tt = true;
                if (core::Equipment* w = worn()) items::Bless(*w, which, true, tt);
            });
        }
        // A worn piece is already on, so Use is hidden and the upgrade buttons take its role.
        state = 1;
    }
    // 11. Buttons' places.
    TransitionButtonLocation(state, itemstate, piece.has_value(), view);
    // 12. The text area.
    if (auto* image = panel->GetComponent<engine::Image>()) image->SetEnabled(piece.has_value());
    // Pieces use the scroll view and stacks the plain image area; one is hidden whenever the other
    // is shown, so no text of an earlier subject remains visible.
    Show(FindNode("ShowObject/Scroll ViewT2"), piece.has_value());
    Show(FindNode("ShowObject/Content/Image"), !piece);
    if (piece)
        SetObject(lines, "Scroll ViewT2/Viewport/Content/Text", piece->suit != 0, false);
    else
        SetObject(lines, "Content/Image/Text", false, oldee);
    // 13. Room for the celestial-tier block.
    if (celestial) {
        // `celestial` was reported by EquipmentText. This has to follow SetObject, which sets the
        // same content node to 1700 or 1050; the height of 1210 replaces either.
        engine::Node* scroll = FindNode("ShowObject/Scroll ViewT2");
        items::SetPosition(scroll, 16, 74);
        if (scroll) scroll->size = {663, 1038};
        if (engine::Node* c = FindNode("ShowObject/Scroll ViewT2/Viewport/Content"))
            c->size.y = 1210;
    }
    if (panel->runtime()) panel->runtime()->MarkChanged();
}

}  // namespace items
