/*
 * Runs the guild panel: it switches the tabs, draws them from the guild document held by the live
 * LoginRole, and sends the master's changes back. IsJoin is the usual way in; it binds the buttons
 * once through FirstShow and then draws the document, asks the cloud object for it or tries to
 * join. Settings run from Set through Confirm or a field's end of edit to UpdateGang and
 * NewMethod7, which fetches, edits, uploads and only then takes payment. The document can be
 * replaced during any wait, so code after a co_await asks for it again.
 */
#include "guild/gang_join.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "cloud/login/login_role.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "guild/gang_development.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace guild {

namespace {

using ui::kit::Bind;
using ui::kit::Changed;
using ui::kit::Roll;
using ui::kit::SetText;
using ui::kit::Show;
using ui::kit::Tip;

constexpr ui::kit::PathsUnder Path{GangJoin::kRoot};

// std::to_chars writes the shortest text that reads back as the same float, so 12 gives "12" and
// 12.5 gives "12.5", without the trailing zeros of std::to_string.
std::string NumberText(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

engine::InputField* Input(std::string_view sub) { return ui::kit::InputAt(Path(sub)); }

// Binds the end of an edit, the old listeners removed.
void OnEndEdit(std::string_view sub, std::function<void(const std::string&)> handler) {
    if (engine::InputField* field = Input(sub)) {
        // Set runs at every opening of the settings, so without this removal one edit would be
        // handled once for each earlier opening.
        field->onEndEdit.RemoveAllListeners();
        field->onEndEdit.AddListener(std::move(handler));
    }
}

void SetInput(std::string_view sub, const std::string& text) {
    // The listeners are not told, so filling the field from the document is not taken for an edit
    // by the player.
    if (engine::InputField* field = Input(sub)) field->SetTextWithoutNotify(text);
}

}  // namespace

GangJoin* PanelOfScreen() { return ui::kit::ComponentAt<GangJoin>(GangJoin::kRoot); }

// Looked up at each call and not stored. The callers test the result for null, and those that wait
// ask again afterwards.
cloud::LoginRole* GangJoin::Cloud() { return services::Services().Live<cloud::LoginRole>(); }

// The pointer leads into the optional inside the cloud object. It holds only until the document is
// replaced or cleared, so it must not be kept across a co_await or in a button's closure.
core::Gang* GangJoin::gang() const {
    cloud::LoginRole* cloud = Cloud();
    return cloud && cloud->gang ? &*cloud->gang : nullptr;
}

// The empty document has no nickname and no Master, the two fields IsJoin tests to decide whether
// to ask the cloud object. A document that is already there is left alone.
void GangJoin::OnCreated() {
    // Before the first load the panel holds an empty document, which makes the first
    // opening refresh it.
    if (cloud::LoginRole* cloud = Cloud(); cloud && !cloud->gang) cloud->gang = core::Gang{};
}

// --- The panel --------------------------------------------------------------------------

void GangJoin::FirstShow() {
    // The bindings below are made once per panel; IsJoin calls this at every showing.
    if (shown_) return;
    shown_ = true;
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Random* random = rt ? rt->services().random : nullptr;
    atd = random ? random->Range(0, 10) : 0;
    // IsElite and NewMethod3 search the member rows by this id, so they depend on this method
    // having run.
    if (const core::Player* p = core::LiveRole::Find()) pid = p->id;
    engine::NodeHandle self(node());
    // Turns a member function into a button action that holds the node's handle and not this. A
    // click that arrives after the panel or its component is gone does nothing.
    auto on = [self](void (GangJoin::*method)()) {
        return [self, method] {
            engine::Node* n = self.get();
            if (GangJoin* g = n ? n->GetComponent<GangJoin>() : nullptr) (g->*method)();
        };
    };
    Bind(Path("Content/GangList/Member"), on(&GangJoin::Member), true);
    Bind(Path("Content/GangList/Builds"), on(&GangJoin::Builds), true);
    Bind(Path("Content/GangList/Set"), on(&GangJoin::Set), true);
    Bind(Path("Content/GangList/AddGroup"), on(&GangJoin::AddGroup), true);
    Bind(Path("Content/GangList/GangHelp"), on(&GangJoin::Help), true);
    Bind(
        Path("Content/GangList/Join"),
        [self] {
            engine::Node* n = self.get();
            if (GangJoin* g = n ? n->GetComponent<GangJoin>() : nullptr)
                g->StartCoroutine(g->AddGangGroup());
        },
        true);
    Bind(Path("Content/GangList/Boss"), on(&GangJoin::BossTab), true);
    Bind(
        Path("Content/GangList/Shop"),
        [self] {
            engine::Node* n = self.get();
            if (GangJoin* g = n ? n->GetComponent<GangJoin>() : nullptr) g->GangShop(0);
        },
        true);
    // The practice page is an empty page.
    Bind(
        Path("Content/GangList/Practice"),
        [self] {
            engine::Node* n = self.get();
            if (GangJoin* g = n ? n->GetComponent<GangJoin>() : nullptr) g->SelectNode("Practice");
        },
        true);
    Bind(Path("Practice/Return"), on(&GangJoin::IsJoin), true);
    Bind(Path("Shop/Return"), on(&GangJoin::IsJoin), true);
    Bind(
        Path("Sign/Accept"), [] {}, true);
    // The profile's invite button is shown to masters and has no action.
    Bind(
        Path("Member/View/Please"), [] {}, true);
    Bind(Path("Sign/Sign/Sure"), on(&GangJoin::UpdatePanel), true);
    Bind(Path("Member/Return"), on(&GangJoin::IsJoin), true);
    Bind(Path("Set/Return"), on(&GangJoin::IsJoin), true);
    Show(Path("Sign/Sign"), false);
}

void GangJoin::SelectNode(std::string name) {
    // A name outside kTabs falls back to "Sign", so a misspelt tab still leaves one page open.
    if (std::find_if(std::begin(kTabs), std::end(kTabs),
                     [&](const char* t) { return name == t; }) == std::end(kTabs))
        name = "Sign";
    // This loop first hides every tab but the chosen one, and the branches then adjust the parts.
    // The order matters for "Member": Content is hidden here as another tab and shown again below,
    // with its icon but without its text and buttons.
    for (const char* t : kTabs) Show(Path(t), name == t);
    if (name == "Member") {
        Show(Path("Member/View"), false);
        Show(Path("Content"), true);
        Show(Path("Content/Icon"), true);
        Show(Path("Content/Text"), false);
        Show(Path("Content/GangList"), false);
    } else if (name == "Content") {
        Show(Path("Content/Icon"), true);
        Show(Path("Content/Text"), true);
        Show(Path("Content/GangList"), true);
        if (const core::Gang* g = gang())
            SetText(Path("Content/GangList/Text"), g->mIndex > 0
                                                       ? std::string("修仙帮长老正在入侵本帮")
                                                       : "修仙帮长老将在 " + g->next + " 抵达战场");
    } else if (name == "Sign") {
        for (const char* s : {"Sign/Text", "Sign/Creat", "Sign/Accept"}) Show(Path(s), true);
    } else if (name == "GangRank") {
        Show(Path("GangRank/View"), false);
    }
    Changed();
}

// --- Membership -------------------------------------------------------------------------

void GangJoin::IsJoin() {
    FirstShow();
    SelectNode("Content");
    core::Player* p = core::LiveRole::Find();
    cloud::LoginRole* cloud = Cloud();
    if (!p || !cloud) return;
    // Level 130 is the lowest that passes. Below it the stored guild id is dropped too, and
    // nothing is fetched or joined.
    if (p->level < 130) {
        SetText(Path("Content/Text"), "130级才可加入门派");
        p->gang.clear();
        return;
    }
    core::Gang* g = gang();
    // Only an id of exactly ten characters counts as a stored membership; one of nine goes the
    // same way as none. With a valid id, an empty nickname means the document is not loaded yet,
    // so the cloud object is asked; otherwise the loaded one is drawn.
    if (!p->gang.empty() && p->gang.size() == 10) {
        if (g && g->gangNickname.empty())
            cloud->IsJoin();
        else
            UpdatePanel();
    } else if (g) {
        // Without a valid id, a document without a Master is not loaded and the cloud object is
        // asked. A loaded one leads to AddGangGroup, which either finds the player already listed
        // or asks to join.
        if (g->Master.empty())
            cloud->IsJoin();
        else if (node()->activeInHierarchy())
            StartCoroutine(AddGangGroup());
    }
    Show(Path("Sign"), false);
    Show(Path("Content"), true);
    Show(Path("Content/GangList"), true);
    Changed();
}

bool GangJoin::IsMaster() const {
    const core::Player* p = core::LiveRole::Find();
    return p && guild::IsMaster(gang(), p->id);
}

// Any idt above 0 in the player's own row is enough; without a document or a row the answer is
// false.
bool GangJoin::IsElite() const {
    const core::Gang* g = gang();
    if (!g) return false;
    return std::any_of(g->gangNumberList.begin(), g->gangNumberList.end(),
                       [&](const core::GangGroup& m) { return m.id == pid && m.idt > 0; });
}

// Gives the first row with the player's id, or null. The row belongs to the document's list, so
// the pointer ends with that document or with a change to the list.
const core::GangGroup* GangJoin::NewMethod3() const {
    const core::Gang* g = gang();
    if (!g) return nullptr;
    for (const core::GangGroup& m : g->gangNumberList)
        if (m.id == pid) return &m;
    return nullptr;
}

void GangJoin::NewMethod4() {
    core::Player* p = core::LiveRole::Find();
    const core::Gang* g = gang();
    if (!p || !g) return;
    // The live role's id is compared here and not pid, so the check also works before FirstShow
    // has run.
    const bool member = std::any_of(g->gangNumberList.begin(), g->gangNumberList.end(),
                                    [&](const core::GangGroup& m) { return m.id == p->id; });
    if (member) {
        Show(Path("Content/GangList/Join"), false);
        UpdatePanel();
        services::Services().screen().UpdateTopUI(true, true);
    } else {
        // Clearing the stored id makes the next IsJoin take its path for players without a guild.
        p->gang.clear();
        Roll("你还没有加入帮会");
        Show(Path("Content/GangList/Join"), true);
    }
    Changed();
}

void GangJoin::NumPepole() {
    core::Gang* g = gang();
    cloud::LoginRole* cloud = Cloud();
    if (!g || !cloud) return;
    // The login's role id is a number while the rows hold text, so it is converted before the
    // comparison.
    const std::string roleId = std::to_string(cloud->pdd.roleId);
    jg = std::any_of(g->gangNumberList.begin(), g->gangNumberList.end(),
                     [&](const core::GangGroup& m) { return m.id == roleId; });
    // The capacities are written into the live document, and this comes first so that UpdatePanel
    // draws the new values.
    SetCapacities(*g);
    UpdatePanel();
}

// Brings posts in line with the current document. GetATT, getATTSTR and the member list's labels
// read it, so they go by the last call of this method; without a document it stays as it was.
void GangJoin::GetPost() {
    if (const core::Gang* g = gang()) guild::GetPost(*g, posts);
}

void GangJoin::UpdatePanel() {
    const core::Gang* g = gang();
    // An empty Master marks a document that is not loaded; the panel then keeps its present text
    // and icon.
    if (!g || g->Master.empty()) return;
    SetText(Path("Content/Text"), OverviewText(*g));
    SetText(Path("Content/Icon/Text"), g->gangNickname);
    if (engine::Node* icon = ui::kit::At(Path("Content/Icon"))) {
        auto* image = icon->GetComponent<engine::Image>();
        const std::string sprite = "icon/Gang/" + g->gangIcon;
        engine::Runtime* rt = icon->runtime();
        const engine::Resources* res = rt ? rt->services().resources : nullptr;
        // A document naming no sprite the game packs keeps the panel's own picture.
        if (image && !g->gangIcon.empty() && res && res->SpriteExists(sprite))
            image->sprite = sprite;
    }
    Changed();
}

engine::Task GangJoin::AddGangGroup() {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    // The document is fetched before the membership test, so a player who is already listed on the
    // server is not sent through a second join.
    co_await cloud->GetGangIEnumerator();
    cloud = Cloud();
    core::Gang* g = gang();
    core::Player* p = core::LiveRole::Find();
    if (!cloud || !g || !p) co_return;
    const bool listed = std::any_of(g->gangNumberList.begin(), g->gangNumberList.end(),
                                    [&](const core::GangGroup& m) { return m.id == p->id; });
    if (listed) {
        // The server already lists the player, so only the local record is brought in line and
        // nothing is uploaded.
        p->gang = g->gangId;
        p->gangnickname = g->gangNickname;
        Tip("你已经在帮会里了");
        co_return;
    }
    // The callback is empty: this method neither reports the outcome nor sets the player's guild
    // id itself.
    co_await cloud->UpdateGangEnumerator({}, 3);
}

float GangJoin::GetATT(float all) const {
    const core::Player* p = core::LiveRole::Find();
    if (!p) return all;
    // The post found for the player scales the value. Without a live player it is returned
    // unchanged, while getATTSTR below gives an empty line.
    return all * PostFactor(PostOf(posts, p->id));
}

std::string GangJoin::getATTSTR() const {
    const core::Player* p = core::LiveRole::Find();
    const core::Gang* g = gang();
    if (!p || !g) return {};
    return PostLine(PostOf(posts, p->id), g->gangNickname);
}

// --- Member list and profile -------------------------------------------------------------

void GangJoin::Member() {
    const core::Gang* g = gang();
    const core::Player* p = core::LiveRole::Find();
    if (!g || g->Master.empty() || !p) return;
    SelectNode("Member");
    engine::Node* content = ui::kit::At(Path(kMemberContent));
    if (!content) return;
    // The entries point into the document's own list. They are used up before this method returns,
    // with no wait in between, and the click handlers copy the id instead.
    const std::vector<const core::GangGroup*> rows = MemberOrder(*g, p->id);
    // The rows follow the member count at every showing: more are made when the guild
    // grew, and rows past it are hidden rather than left with an earlier member.
    while (content->children().size() < rows.size()) {
        std::string error;
        // A failed creation has to leave the loop: the child count would not grow and the
        // condition would stay true.
        if (!content->runtime()->Instantiate(kRowTemplate, content, &error)) {
            engine::Log::Error(std::string(kRowTemplate) + ": " + error);
            break;
        }
    }
    const std::chrono::local_seconds now = ui::kit::Now();
    engine::NodeHandle self(node());
    for (std::size_t i = 0; i < content->children().size(); ++i) {
        engine::Node* row = content->children()[i].get();
        // With 8 row nodes and 5 members, rows 0 to 4 are filled and 5 to 7 hidden. They stay in
        // place and are used again when the guild grows.
        if (i >= rows.size()) {
            row->SetActive(false);
            continue;
        }
        const core::GangGroup& m = *rows[i];
        row->SetActive(true);
        SetText(row->Find("identity"), IdentityLabel(*g, posts, m.id));
        SetText(row->Find("nickname"), m.nickname);
        SetText(row->Find("level"), NumberText(m.level));
        SetText(row->Find("art"), m.art);
        // The cell named contribution holds the time since the member's last attack, and the one
        // named kill holds the position in the list, counted from 1.
        SetText(row->Find("contribution"), SinceText(now, m.aAttack));
        SetText(row->Find("kill"), std::to_string(i + 1));
        const std::string id = m.id;
        Bind(
            row,
            [self, id] {
                engine::Node* n = self.get();
                GangJoin* panel = n ? n->GetComponent<GangJoin>() : nullptr;
                const core::Player* role = core::LiveRole::Find();
                if (!panel || !role) return;
                if (id == role->id) {
                    Tip("不能查看自己的信息");
                    return;
                }
                Roll("正在查询玩家信息。。。");
                panel->StartCoroutine(panel->MemberInfo(id));
            },
            true);
    }
    // The height follows the members and not the nodes, so hidden rows leave no empty space to
    // scroll through.
    content->size = {0, kRowHeight * static_cast<float>(rows.size())};
    Changed();
}

// The id is taken by value because the coroutine is suspended during the fetch and a reference to
// the caller's string might not last. An id of ten characters is turned away before anything is
// fetched.
engine::Task GangJoin::MemberInfo(std::string objectid) {
    if (objectid.size() == 10) {
        Tip("此玩家还没有更新新版本，无法获取信息");
        co_return;
    }
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    // A failed fetch must not show (or copy) the member fetched before.
    cloud->pl.reset();
    co_await cloud->GetRoleInfoIEnumerator(objectid);
    cloud = Cloud();
    if (!cloud || !cloud->pl) co_return;
    const std::shared_ptr<core::Player> member = cloud->pl;
    const bool master = IsMaster();
    std::string text = "Lv." + std::to_string(static_cast<int64_t>(member->level)) + " " +
                       member->nickName + "\n门派:" + member->artstr +
                       "\n战力:" + ui::UIManager::ConvertNum2(member->ce2);
    if (master) text += "\n金币:" + ui::UIManager::ConvertNum2(member->Gold());
    text +=
        "\n注册时间:" + (member->log.signlist.empty() ? std::string() : member->log.signlist[0]);
    // The clipboard text "name_id" is what the transfer button in Set reads later, so a master
    // picks the new master by opening that member's profile first. Other members neither see the
    // gold nor fill the clipboard.
    if (master)
        if (engine::Clipboard* clip = runtime().services().clipboard)
            clip->Set(member->nickName + "_" + member->id);
    if (engine::Node* head = ui::kit::At(Path("Member/View/head"))) {
        const std::string sprite = std::string(member->sex ? "icon/Boy/" : "icon/Girl/") +
                                   std::to_string(member->iconpath);
        const engine::Resources* res = runtime().services().resources;
        if (auto* image = head->GetComponent<engine::Image>();
            image && res && res->SpriteExists(sprite))
            image->sprite = sprite;
    }
    SetText(Path("Member/View/head/Text"), member->nickName);
    SetText(Path("Member/View/introduce"), text);
    Show(Path("Member/View"), true);
    Show(Path("Member/View/Please"), master);
    // The gem and heart-method view belongs to the repair tools, which are later work.
    Bind(
        Path("Member/View/ViewGem"), [] { Tip("尚未开放"); }, true);
    Changed();
}

// --- Settings -------------------------------------------------------------------------------

const core::Item* GangJoin::SealStack() {
    // An empty stack counts as none, so a result that is not null means a seal can be paid. The
    // pointer is into the bag and is asked for again at each use.
    const core::Item* seal = services::Services().bag().GetBagItem(kSeal);
    return seal && seal->count >= 1 ? seal : nullptr;
}

std::string GangJoin::SealName() const {
    // The catalogue gives the name in its quality colour; if it does not know the item, the plain
    // key is shown.
    if (std::optional<core::Item> item = services::Services().catalogue().GetItem(kSeal, 0))
        return services::Services().hub().GetQualityColor(*item);
    return kSeal;
}

// Makes the dialog's Return button the confirmation: its earlier listeners are replaced by one
// that closes the dialog and runs the action. Without a dialog or such a button nothing is bound,
// and the action cannot run.
void GangJoin::Confirm(engine::Node* dialog, std::function<void(GangJoin&)> action) {
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    auto* button = ret ? ret->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    button->onClick.RemoveAllListeners();
    engine::NodeHandle own(dialog), panel(node());
    button->onClick.AddListener([own, panel, action] {
        // The dialog is closed before the action runs, and it also closes when the panel is
        // already gone; in that case the action is dropped.
        if (engine::Node* d = own.get()) d->runtime()->Destroy(d);
        engine::Node* n = panel.get();
        if (GangJoin* g = n ? n->GetComponent<GangJoin>() : nullptr) action(*g);
    });
}

void GangJoin::Set() {
    Tip("旧版本的帮派BOSS开启等级和实际等级相差1000级，看到这个弹窗时说明已经与实际等级同步了");
    Show(Path("Set/ChangeName/BGClick"), false);
    const core::Gang* g = gang();
    if (!g || !IsMaster()) {
        Roll("没有权限使用此功能");
        return;
    }
    engine::NodeHandle self(node());
    // The closures below copy this small lookup and call it when they run, so each finds the panel
    // as it is at the click and gives up if there is none.
    auto panel = [self]() -> GangJoin* {
        engine::Node* n = self.get();
        return n ? n->GetComponent<GangJoin>() : nullptr;
    };
    SetInput("Set/LimitLevel/InputField", std::to_string(g->gangJoinLimit));
    OnEndEdit("Set/LimitLevel/InputField", [panel](const std::string& s) {
        if (GangJoin* p = panel()) p->ChangeLimitLV(s);
    });
    SetInput("Set/Notice/InputField", g->gangNotice);
    OnEndEdit("Set/Notice/InputField", [panel](const std::string& s) {
        if (GangJoin* p = panel()) p->Notice(s);
    });
    SetInput("Set/BossLV/InputField", std::to_string(g->copyLV));
    OnEndEdit("Set/BossLV/InputField", [panel](const std::string& s) {
        if (GangJoin* p = panel()) p->ChangBossLV(s);
    });
    Show(Path("Set/BossLV/Scroll View"), false);

    Bind(
        Path("Set/ChangeName"),
        [panel] {
            GangJoin* p = panel();
            if (!p) return;
            Show(Path("Set/ChangeName/BGClick"), true);
            Tip("输入新的名字然后点击确定即可更名");
            SetText(Path("Set/ChangeName/BGClick/Title"), "帮会更名");
            Bind(
                Path("Set/ChangeName/BGClick/Sure"),
                [panel] {
                    GangJoin* q = panel();
                    if (!q) return;
                    const std::string seal = q->SealName();
                    engine::Node* d = services::Services().hub().ShowTip(
                        "更改帮会名字需要消耗一个" + seal + "\n确定要更改");
                    q->Confirm(d, [seal](GangJoin&) {
                        engine::InputField* name = Input("Set/ChangeName/BGClick/InputField");
                        if (!name || core::Trim(name->text()).empty())
                            Tip("帮会名字不能为空");
                        else if (SealStack())
                            Tip("有违规字符");
                        else
                            Tip("更改帮会名字需要消耗一个" + seal);
                    });
                },
                true);
            Changed();
        },
        true);
    Bind(
        Path("Set/TransferMaster"),
        [panel] {
            GangJoin* p = panel();
            if (!p) return;
            const std::string clip = services::Services().Live<ui::UIManager>()
                                         ? services::Services().Live<ui::UIManager>()->Paste()
                                         : std::string();
            // The clipboard can hold anything, so the text is tested before its first piece is
            // shown as the target's name.
            if (!TransferTargetOk(clip)) {
                Tip("在成员列表查看目标信息，然后回到此页面");
                return;
            }
            const std::string seal = p->SealName();
            engine::Node* d = services::Services().hub().ShowTip("是否要将帮会转让给 " +
                                                                 core::SplitCopies(clip, '_')[0] +
                                                                 "\n转让需要消耗一个" + seal);
            // The closure keeps its own copy of the text, so the member named in the question is
            // the one sent, even if the clipboard changes before the answer.
            p->Confirm(d, [clip, seal](GangJoin& g) {
                // The seal is only looked for here. NewMethod7 takes it after the server has
                // accepted the transfer.
                if (SealStack())
                    g.UpdateGang(7, clip);
                else
                    Tip("转让需要消耗一个" + seal);
            });
        },
        true);
    Bind(
        Path("Set/Dissolution"),
        [panel] {
            GangJoin* p = panel();
            if (!p) return;
            const std::string seal = p->SealName();
            engine::Node* d =
                services::Services().hub().ShowTip("解散帮会需要消耗一个" + seal + "\n是否要解散");
            p->Confirm(d, [seal](GangJoin& g) {
                // The document is read at the confirmation and not when the dialog opened, as it
                // may have been replaced in between.
                const core::Gang* doc = g.gang();
                if (SealStack() && doc)
                    g.UpdateGang(2, doc->gangId);
                else
                    Tip("解散帮会需要消耗一个" + seal);
            });
        },
        true);
    // The page is opened last, when its fields and buttons are ready. Players who are not the
    // master returned above and do not reach it.
    SelectNode("Set");
}

void GangJoin::Notice(const std::string& s) {
    const core::Gang* g = gang();
    if (!g) return;
    if (s.empty()) {
        Roll("公告不能为空");
        return;
    }
    // An unchanged notice is reported as a success at once, which saves a fetch and an upload.
    if (s == g->gangNotice) {
        Roll("设置成功");
        return;
    }
    UpdateGang(8, s);
}

void GangJoin::ChangeLimitLV(const std::string& s) {
    const core::Gang* g = gang();
    if (!g) return;
    const int32_t level = ReadLevel(s);
    // The text is turned into a number first: 129 is refused, 130 passes. What is sent is the
    // number written out again and not the player's own spelling.
    if (level < 130) {
        Roll("等级必须>=130");
        return;
    }
    if (level == g->gangJoinLimit) {
        Roll("设置成功");
        return;
    }
    UpdateGang(9, std::to_string(level));
}

// Returns at once. The outcome is told by the coroutine, so a caller must not take the change as
// done.
void GangJoin::UpdateGang(int32_t state, std::string content) {
    StartCoroutine(NewMethod7(state, std::move(content)));
}

engine::Task GangJoin::NewMethod7(int32_t state, std::string content) {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    // The change is made on a freshly fetched document, so the upload does not put back rows and
    // settings that were out of date on this device.
    co_await cloud->GetGangIEnumerator();
    cloud = Cloud();
    core::Gang* g = gang();
    if (!cloud || !g) co_return;
    // The edits go into a copy that replaces the document in one step, after repeated rows are
    // removed, so no half-changed document is visible.
    core::Gang copy = *g;
    RemoveDuplicateRows(copy);
    if (state == 2) {
        copy.demotion = false;
    } else if (state == 7) {
        // The id is the second piece: "Ann_20001" gives "20001", and the row with that id gets idt
        // 9. Text without an underscore gives an empty target.
        const std::vector<std::string> fields = core::SplitCopies(content, '_');
        const std::string target = fields.size() > 1 ? fields[1] : std::string();
        for (core::GangGroup& m : copy.gangNumberList)
            if (m.id == target) m.idt = 9;
    } else if (state == 8) {
        copy.gangNotice = content;
    } else if (state == 9) {
        // The lower limit is applied again here for callers other than ChangeLimitLV: 120 would
        // become 130.
        copy.gangJoinLimit = std::max(130, ReadLevel(content));
    }
    *g = std::move(copy);
    // The flag is shared between the callback and this coroutine, so it stays valid whichever of
    // them ends last.
    auto accepted = std::make_shared<bool>(false);
    // Named first: GCC frees a closure written inside the awaited call twice.
    std::function<void()> taken = [accepted] { *accepted = true; };
    co_await cloud->UpdateGangEnumerator(taken, 0);
    // A refused or failed upload changed nothing on the server: no seal is taken and no
    // success is told.
    if (!*accepted) co_return;
    core::Player* p = core::LiveRole::Find();
    services::Bag& bag = services::Services().bag();
    if (state == 2) {
        // The stack is looked up again after the upload, since the bag may have changed during the
        // wait. One seal is taken, or none if the stack is gone by then.
        if (const core::Item* seal = SealStack()) bag.AddItem(seal, false, 1, 216);
        // The id is cleared before IsJoin runs, so the panel treats the player as one without a
        // guild.
        if (p) p->gang.clear();
        Roll("你的帮会已经解散");
        IsJoin();
    } else if (state == 7) {
        if (const core::Item* seal = SealStack()) bag.AddItem(seal, false, 1, 217);
        Roll("帮会转让成功");
        IsJoin();
    } else if (state == 8) {
        IsJoin();
        Roll("公告更新成功");
    } else if (state == 9) {
        // The level told is read from the document as it stands after the upload, with 130 used if
        // there is none.
        const core::Gang* now = gang();
        Roll("设置成功\n等级低于" + std::to_string(now ? now->gangJoinLimit : 130) +
             "级的玩家将无法加入");
    }
    // Refused uploads returned earlier, so the game is saved only after an accepted change.
    services::Services().saves().SaveGame(false);
}

// --- The other tab buttons ---------------------------------------------------------------

void GangJoin::Builds() {
    Show(Path("Build/Donate/DonatePanel"), false);
    SelectNode("Build");
    Show(Path("Build/Upgrade"), IsMaster());
    if (engine::Node* page = ui::kit::At(Path("Build"))) {
        // The page's component is added at the first opening and reused later, so repeated visits
        // do not stack several of them. FindGJ is called at every opening.
        GangDevelopment* dev = page->GetComponent<GangDevelopment>();
        if (!dev) dev = page->AddComponent<GangDevelopment>();
        dev->FindGJ();
    }
    Changed();
}

void GangJoin::AddGroup() {
    cloud::LoginRole* cloud = Cloud();
    std::string link;
    if (cloud && cloud->notice) {
        core::CodecResult<std::string> text =
            core::EncryptionCode::TryDecompressString(cloud->notice->playerData1);
        if (text.ok) {
            // The link is the third piece of the unpacked notice: "a￥b￥c" gives "c", with the
            // spaces around it trimmed. With fewer pieces, no notice or a failed unpacking, link
            // stays empty.
            const std::vector<std::string> pieces = core::SplitCopies(text.value, "￥");
            if (pieces.size() > 2) link = std::string(core::Trim(pieces[2]));
        }
    }
    // The link is the notice's text: only a web address is opened, never another scheme.
    if (!IsWebLink(link)) {
        Tip("暂无群链接");
        return;
    }
    if (engine::UrlOpener* opener = runtime().services().urlOpener) opener->Open(link);
}

void GangJoin::Help() {
    // The help page is addressed by its full path and not through Path, as it does not lie under
    // this panel's root.
    Show("GangHelp", true);
    Changed();
}

}  // namespace guild
