// The pet panel: its page switch and wiring, the summon page and its batches, pet levels
// with the quick runs, and the commander.
#include "pets/pet.hpp"

#include <algorithm>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "ui/ui_manager.hpp"

namespace pets {

namespace {

services::GameServices& S() { return services::Services(); }

void Redraw(engine::Node* n) {
    if (engine::Runtime* rt = n ? n->runtime() : nullptr) rt->MarkChanged();
}

// Saving held off for a summon batch: the switch comes back on when the last batch of the
// panel ends, by its last step or by being cut short (its panel closed, the screen left).
class BatchSaveHold {
public:
    // The counter is shared by the panel's batches, and the first one in turns saving off. With
    // two overlapping, the count goes 1, 2, 1, 0 and the switch moves at the first and last step.
    explicit BatchSaveHold(std::shared_ptr<int> running) : running_(std::move(running)) {
        if ((*running_)++ == 0) S().saves().SetSave(false);
    }
    // Runs when the coroutine's scope ends and also when its frame is destroyed midway, so a batch
    // cut short still gives up its hold.
    ~BatchSaveHold() {
        if (--*running_ == 0) S().saves().SetSave(true);
    }
    // A copy would decrement the counter a second time for one increment, turning saving on too
    // early.
    BatchSaveHold(const BatchSaveHold&) = delete;
    BatchSaveHold& operator=(const BatchSaveHold&) = delete;

private:
    // Shared ownership keeps the counter alive for a batch that outlasts the panel.
    std::shared_ptr<int> running_;
};

}  // namespace

// Null when the panel has no node or the path finds nothing; callers test the result.
engine::Node* Pet::At(std::string_view path) const { return node() ? node()->Find(path) : nullptr; }

void Pet::Text(std::string_view path, const std::string& text) const {
    engine::Node* n = At(path);
    if (!n) return;
    // A label on the node itself wins; otherwise its child "Text" is tried, so a path may name a
    // button. With neither, nothing is written.
    auto* label = n->GetComponent<engine::Text>();
    if (!label) {
        engine::Node* child = n->Find("Text");
        label = child ? child->GetComponent<engine::Text>() : nullptr;
    }
    if (label) label->text = text;
}

// Makes the dialog's Return button close the dialog and then run the action on this panel. Without
// a dialog or such a button the action is dropped.
void Pet::Confirm(engine::Node* dialog, std::function<void(Pet&)> action) {
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    auto* button = ret ? ret->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    // The button's earlier listeners go first, so that one press runs this action alone.
    button->onClick.RemoveAllListeners();
    engine::NodeHandle own(dialog), panel(node());
    button->onClick.AddListener([own, panel, action] {
        // The dialog goes before the action runs, since an action may open a dialog of its own, as
        // QuickLevelUp does. The panel is looked up at the click: if it has been closed, the
        // dialog still closes but the action is skipped.
        if (engine::Node* d = own.get()) d->runtime()->Destroy(d);
        engine::Node* n = panel.get();
        if (Pet* pet = n ? n->GetComponent<Pet>() : nullptr) action(*pet);
    });
}

// --- The panel --------------------------------------------------------------------------

void Pet::OpenPanel(const std::string& name) {
    // Shows the named page and hides the others in kPages; a name not among them hides them all.
    for (const char* page : kPages)
        if (engine::Node* n = At(page)) n->SetActive(name == page);
    Redraw(node());
}

void Pet::OpenPetHelp() { OpenPanel("PetZhuZhan"); }

void Pet::Wire() {
    // The listeners below are added without removing old ones, so a second run would make each
    // press act twice. This flag records that the wiring is done.
    wired_ = true;
    auto bind = [this](std::string_view path, std::function<void(Pet&)> action) {
        engine::Node* n = At(path);
        auto* button = n ? n->GetComponent<engine::Button>() : nullptr;
        if (!button) return;
        // The listener keeps a handle rather than this, so a press after the panel is destroyed
        // finds no Pet and does nothing.
        engine::NodeHandle panel(node());
        button->onClick.AddListener([panel, action] {
            engine::Node* p = panel.get();
            if (Pet* pet = p ? p->GetComponent<Pet>() : nullptr) action(*pet);
        });
    };
    bind("Tabs/Button", [](Pet& p) { p.EaPetFignt(false); });
    bind("Tabs/Button (1)", [](Pet& p) { p.PetCall(); });
    bind("Tabs/Button (2)", [](Pet& p) { p.PetBody(); });
    bind("Tabs/Button (3)", [](Pet& p) { p.OpenPetHelp(); });
    bind("PetPeiYang/Button (5)", [](Pet& p) { p.EaPetFignt(true); });
    // Each cost button summons ten times what its name says.
    bind("PetCall/Cost/One", [](Pet& p) { p.GetPet(10); });
    bind("PetCall/Cost/Ten", [](Pet& p) { p.GetPet(100); });
    bind("PetCall/Cost/Hundred", [](Pet& p) { p.GetPet(1000); });
    bind("PetCall/Cost/Thousand", [](Pet& p) { p.TenThousand(); });
    bind("PetCall/CallResult/Close", [](Pet& p) {
        if (engine::Node* r = p.At("PetCall/CallResult")) r->SetActive(false);
        Redraw(p.node());
    });
    for (int k = 1; k <= pets::kPets; ++k) {
        // Rows run opposite to pet numbers: row 1 is pet kPets and the last row is pet 1.
        // UpdatePetBag uses the same mapping, and the two must agree or a button would act on
        // another row's pet.
        const int n = pets::kPets + 1 - k;
        const std::string row = std::string(kKennel) + "/One (" + std::to_string(k) + ")";
        bind(row + "/Up", [n](Pet& p) { p.PetLevelUP(n); });
        bind(row + "/Fight", [n](Pet& p) { p.FightPet(n); });
        bind(row, [k, n](Pet& p) { p.ViewPet(k, n); });
    }
    for (int i = 0; i < pets::kTemperEntries; ++i)
        bind("PetBody/TheHeart/HeartItem (" + std::to_string(i) + ")/Fight (2)",
             [i](Pet& p) { p.UpgradeLT(i); });
    // The component is added just when absent, so one already on the page is kept.
    if (engine::Node* help = At("PetZhuZhan"); help && !help->GetComponent<PetHelp>())
        help->AddComponent<PetHelp>();
    // Entries 1, 3 and 5 at their top level when the panel is first shown.
    if (core::Player* role = core::LiveRole::Find()) {
        for (int i : {1, 3, 5}) {
            // A list too short for the entry is skipped before it is indexed.
            if (static_cast<std::size_t>(i) >= role->mo.LT.size() || role->mo.LT[i].lv != 100)
                continue;
            const std::string button =
                "PetBody/TheHeart/HeartItem (" + std::to_string(i) + ")/Fight (2)";
            if (engine::Node* b = At(button))
                if (auto* w = b->GetComponent<engine::Button>()) w->interactable = false;
            Text(button + "/Text", "已满级");
        }
    }
}

// --- Summons ------------------------------------------------------------------------------

bool Pet::Summon(int32_t count, pets::Yield& yield) {
    // All the tests come before the charge, so a false result means nothing was spent and yield is
    // untouched. On success the results are added to yield, which lets a caller run several
    // batches into one total.
    core::Player* role = core::LiveRole::Find();
    // A count below 1 would pay nothing (or give stones back).
    if (!role || count < 1) return false;
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Random* random = rt ? rt->services().random : nullptr;
    if (!random) return false;
    // A balance equal to the count is enough and leaves 0.
    if (role->LingShi() < count) {
        S().hub().ShowTip("灵石不足，无法召唤宠物");
        return false;
    }
    role->LingShi(role->LingShi() - count);
    core::PetInfo& info = role->mo.petinfo;
    // Batches of these four exact sizes have their own counters; kc goes up by one per batch
    // whatever its size.
    if (count == 10) ++info.a1;
    if (count == 100) ++info.a2;
    if (count == 1000) ++info.a3;
    if (count == 10000) ++info.a4;
    ++info.kc;
    for (int32_t i = 0; i < count; ++i) pets::SummonOnce(role->mo.kenl, info, yield, *random);
    S().saves().SaveGame(false);
    return true;
}

void Pet::ShowResult(const pets::Yield& yield) {
    const pets::ResultText r = pets::ResultOf(yield);
    const std::string content = "PetCall/CallResult/Scroll View (1)/Viewport/Content";
    Text(content + "/Text", r.left);
    Text(content + "/Text (1)", r.right);
    if (engine::Node* result = At("PetCall/CallResult")) result->SetActive(true);
    // Drops the pet remembered by PetLevelUP, so a summon interrupts a series of presses on its
    // button.
    reState_ = kRunEnded;
    UpdatePetBag(false);
    GetPetMaxLevelChip();
    // The scroll content grows by 38 per line of text: 5 lines make 190.
    if (engine::Node* c = At(content)) c->size = {0, 38.0f * static_cast<float>(r.lines)};
    // Must follow UpdatePetBag, which decides the rows that are shown and so counted here.
    SortActiveObj(At(kKennel), true, 75);
    Redraw(node());
}

void Pet::GetPet(int32_t count) {
    pets::Yield yield;
    // A refused summon leaves the result page alone; Summon has already given any message.
    if (Summon(count, yield)) ShowResult(yield);
}

void Pet::TenThousand() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    // At exactly 100000 stones one batch of 10000 runs without asking; from 100001 the player is
    // asked about spending everything in whole batches.
    if (role->LingShi() <= 100000) {
        GetPet(10000);
        return;
    }
    // Division drops the remainder: 257000 stones give 25 steps, which spend 250000 and leave
    // 7000. The number is fixed when asked, but Summon tests the balance again at each step.
    const int32_t steps = role->LingShi() / 10000;
    const std::string n = std::to_string(steps);
    engine::Node* dialog = S().hub().ShowTipALL(
        "是否消耗" + n + "万灵石召唤" + n + "万次，次数越多，手机卡住的概率越大。请耐心等待。。。");
    Confirm(dialog, [steps](Pet& p) { p.StartCoroutine(p.waitSuoha(steps)); });
}

engine::Task Pet::waitSuoha(int32_t steps) {
    pets::Yield total;
    // Turns true once a step pays. In the loop Summon stands left of the ||, so it still runs
    // after that.
    bool any = false;
    {
        // The inner block ends the hold before the save below; inside it, saving would still be
        // switched off by this batch.
        BatchSaveHold hold(batches_);
        for (int32_t i = 0; i < steps; ++i) {
            // The pause hands control back between batches, so the game keeps running: 100 steps
            // take at least 5 seconds.
            co_await engine::WaitSeconds{0.05};
            // The steps add up; the kennel and the result redraw once, below.
            any = Summon(10000, total) || any;
        }
    }
    S().saves().SaveGame(true);
    if (any) ShowResult(total);
}

// Rewrites the stone balance and the kennel rows from the record. The flag affects just the
// kennel's scrollbar: with false, the list stays where the player left it.
void Pet::UpdatePetBag(bool refresh) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    if (engine::Node* bar = At("PetCall/CallResult/Scroll View (1)/Scrollbar Vertical"))
        if (auto* s = bar->GetComponent<engine::Scrollbar>()) s->SetValue(1);
    Text("PetCall/Cost/Text",
         "灵石召唤：1灵石召唤1次     剩余灵石：" + std::to_string(role->LingShi()));
    if (refresh)
        if (engine::Node* bar = At("PetCall/Scroll View/Scrollbar Vertical"))
            if (auto* s = bar->GetComponent<engine::Scrollbar>()) s->SetValue(1);
    const core::Kennel1& kennel = role->mo.kenl;
    for (int r = 1; r <= pets::kPets; ++r) {
        // Pet k sits at index k - 1 of both arrays, so row 1 reads the last pet's entry.
        const int k = pets::kPets + 1 - r;
        engine::Node* row = At(std::string(kKennel) + "/One (" + std::to_string(r) + ")");
        if (!row) continue;
        const int32_t copies = kennel.p[static_cast<std::size_t>(k - 1)];
        const int32_t level = kennel.pl[static_cast<std::size_t>(k - 1)];
        // A negative number of copies hides the row; 0 still shows it.
        if (copies < 0) {
            row->SetActive(false);
            continue;
        }
        row->SetActive(true);
        // The labels are found by position among the children, first the name line and then the
        // copies, so reordering the row's children would swap or lose these texts.
        const auto& children = row->children();
        auto label = [&](std::size_t i) -> engine::Text* {
            return i < children.size() ? children[i]->GetComponent<engine::Text>() : nullptr;
        };
        if (engine::Text* t = label(0))
            t->text = pets::ColoredName(k) + "   " + std::to_string(pets::StarOf(k)) + "星   " +
                      std::to_string(level) + "级";
        if (engine::Text* t = label(1))
            t->text = level < pets::kMaxPetLevel
                          ? "拥有:" + std::to_string(pets::SpareCopies(kennel, k))
                          : std::string("已满级");
    }
    GetPetMaxLevelChip();
    Redraw(node());
}

// The description comes from the row's "Other" label and the rate from the pet, so the two
// arguments must belong together. A missing label leaves the description empty.
void Pet::ViewPet(int row, int pet) {
    engine::Node* other = At(std::string(kKennel) + "/One (" + std::to_string(row) + ")/Other");
    auto* label = other ? other->GetComponent<engine::Text>() : nullptr;
    // f is the percentage gained per level, and the full-level figure is a hundred times it: 0.05
    // per level becomes 5.
    const float f = pets::RateOf(pet) * 5;
    S().hub().ShowTip((label ? label->text : std::string()) + "\n每级提升角色 " +
                      pets::General(f, 7) + "% 角色总攻击、总防御、总生命。满级提升 " +
                      pets::Fixed(static_cast<double>(f) * 100, 2) + "%");
}

void Pet::SortActiveObj(engine::Node* content, bool lastFirst, float rowHeight) {
    if (!content) return;
    // Every shown child counts, whichever end the count starts from.
    (void)lastFirst;
    const auto& children = content->children();
    // Tests each child's own flag, so the count holds even while the page around it is hidden.
    // Three shown rows of 75 give a height of 225.
    const auto shown = std::count_if(children.begin(), children.end(),
                                     [](const auto& c) { return c->activeSelf(); });
    content->size = {0, rowHeight * static_cast<float>(shown)};
}

void Pet::PetCall() {
    reState_ = kRunEnded;
    // The rows are switched on or off here first, as the height computed at the end depends on
    // them.
    UpdatePetBag(true);
    OpenPanel("PetCall");
    SortActiveObj(At(kKennel), true, 75);
}

// --- Levels ---------------------------------------------------------------------------

void Pet::PetLevelUP(int k) {
    // reState_ holds either the pet last pressed or a marker of a run. A first press on pet 7
    // stores 7 with a count of 0; pressing it again makes the count 1 and brings the offer of a
    // quick run. Another pet starts again at 0.
    const int32_t old = reState_;
    reCount_ = k == old ? reCount_ + 1 : 0;
    if (old != kSilentRun) {
        if (reCount_ == 0) {
            reState_ = k;
        } else {
            // The offer does not replace this press: the code goes on and tries one level as
            // usual.
            engine::Node* offer = S().hub().ShowTip("是否快速升级当前宠物");
            Confirm(offer, [k](Pet& p) { p.QuickLevelUp(k); });
        }
    }
    core::Player* role = core::LiveRole::Find();
    if (!role || k < 1 || k > pets::kPets) return;
    core::Kennel1& kennel = role->mo.kenl;
    switch (pets::LevelUpOnce(kennel, k)) {
        case pets::LevelStep::Full:
            // Tells the quick runs to stop with this pet. It also overwrites the remembered pet,
            // so the next press starts a new count.
            reState_ = kMetFullLevel;
            S().hub().ShowTip("当前宠物已经满级，无法继续提升");
            return;
        case pets::LevelStep::Raised:
            // A silent run skips the message and redraws for every level; its caller refreshes
            // once at the end.
            if (reState_ == kSilentRun) return;
            S().hub().ShowRollTip("升级成功，" + pets::ColoredName(k) + "当前为" +
                                  std::to_string(kennel.PL(k)) + "级");
            UpdatePetBag(false);
            // The stored bonus is recomputed before the pet display is refreshed.
            UpdatePetAtt();
            UpdatePetUI(true, false);
            return;
        case pets::LevelStep::Short:
            // Running short sets no marker, so a silent run is not ended by this result.
            if (reState_ == kSilentRun) return;
            // The dog food shown is the dog food the test read.
            S().hub().ShowTip("材料不足，提升宠物等级需要\n" + pets::ColoredName(k) +
                              std::to_string(pets::SpareCopies(kennel, k)) + "/5，狗粮" +
                              std::to_string(kennel.gl) + "/10");
            return;
    }
}

void Pet::QuickLevelUp(int k) {
    // At most 100 tries, with the role fetched and the food tested before each one.
    for (int i = 0; i < 100; ++i) {
        core::Player* role = core::LiveRole::Find();
        if (!role) return;
        const core::Kennel1& kennel = role->mo.kenl;
        // Which food counter is tested depends on petinfo.kennel: gl below 27000, sgl from there
        // on. A count of 999 stops the run and 1000 lets it go on.
        const int32_t food = role->mo.petinfo.kennel < 27000 ? kennel.gl : kennel.sgl;
        if (food < 1000) {
            S().hub().ShowTipALL("狗粮拥有1000颗以上才能使用快速升级");
            return;
        }
        reState_ = kSilentRun;
        PetLevelUP(k);
        if (reState_ == kMetFullLevel) break;
    }
    // These three make up for the refreshes PetLevelUP left out during the run.
    UpdatePetAtt();
    UpdatePetUI(true, false);
    UpdatePetBag(false);
    // Ends the silence, so later presses show their messages and refresh the page again.
    reState_ = kRunEnded;
    engine::Node* offer = S().hub().ShowTip("当前宠物快速升级完毕\n是否一键升级所有宠物");
    Confirm(offer, [](Pet& p) { p.AllPetsLevelUp(); });
}

void Pet::AllPetsLevelUp() {
    // Pets are served in number order, pet 1 first, with up to 100 tries apiece. The floor of 1000
    // dog food that QuickLevelUp asks for is not tested here.
    for (int pet = 1; pet <= pets::kPets; ++pet) {
        for (int i = 0; i < 100; ++i) {
            // Set again on every pass, because a pet that reached its top level leaves
            // kMetFullLevel behind. Otherwise the next pet's first try would count as a button
            // press.
            reState_ = kSilentRun;
            PetLevelUP(pet);
            if (reState_ == kMetFullLevel) break;
        }
    }
    UpdatePetAtt();
    UpdatePetUI(true, false);
    UpdatePetBag(false);
    reState_ = kRunEnded;
}

// --- The commander ----------------------------------------------------------------------

void Pet::FightPet(int n) {
    // The bonus named is twice the star count: a 4-star pet promises 8%.
    const int s = pets::StarOf(n);
    engine::Node* dialog = S().hub().ShowTip("是否任命 " + pets::ColoredName(n) +
                                             " 为统帅\n该宠物作为统帅可提升所有宠物 " +
                                             std::to_string(2 * s) + "% 面板属性");
    Confirm(dialog, [n](Pet& p) {
        core::Player* role = core::LiveRole::Find();
        if (!role) return;
        // The commander is written before UpdatePetAtt, which computes the bonus from the kennel.
        // Until the dialog is confirmed nothing changes.
        role->mo.kenl.curP = n;
        S().hub().ShowTip("已经将" + pets::ColoredName(n) + "任命为统帅");
        p.UpdatePetAtt();
        p.UpdatePetUI(true, false);
    });
}

void Pet::UpdatePetAtt() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    // att is a stored result, not computed on reading, so this must run after a change of pet
    // levels or commander.
    role->mo.petinfo.att = pets::PetBonus(role->mo.kenl, ui::UIManager::GetPetHelp());
}

std::string Pet::GetPetLevel(int pet) const {
    core::Player* role = core::LiveRole::Find();
    // No live role or a pet number outside 1 to kPets gives an empty string, which also guards the
    // index below.
    if (!role || pet < 1 || pet > pets::kPets) return "";
    return std::to_string(role->mo.kenl.pl[static_cast<std::size_t>(pet - 1)]) + "级";
}

void Pet::PetBody() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    const int32_t total = pets::TotalLevels(role->mo.kenl);
    // A total of 499 is refused with the current sum and the open page stays; 500 is let in.
    if (total < 500) {
        S().hub().ShowTip("所有宠物总等级达到500级后开启炼体\n当前宠物总等级为" +
                          std::to_string(total) + "级");
        return;
    }
    OpenPanel("PetBody");
    GetPetMaxLevelChip();
    UpdateLianTi();
}

void Pet::PromoteWuxing() {
    // Opens the page directly, without the row refresh and resizing that PetCall does, and then
    // shows just a notice.
    OpenPanel("PetCall");
    S().hub().ShowTip("敬请期待");
}

}  // namespace pets
