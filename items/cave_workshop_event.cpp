// The Event page: the magic box, the realm breakthrough, the recyclers, the two exchange
// shops and the gem merchant.
#include <algorithm>

#include "core/records/enums.hpp"
#include "engine/services/random.hpp"
#include "items/knapsack.hpp"
#include "items/cave_workshop.hpp"
#include "items/cave_workshop_kit.hpp"
#include "items/workshop_rules.hpp"

namespace items {

namespace {

// Ends in a slash, so the code below appends a child's name directly: kEvent + "ShopMan" gives
// "Other/Event/ShopMan".
const std::string kEvent = "Other/Event/";

// One row of an exchange shop. `unit` goes into the price rule together with the batch, so it is
// not the final price. `always` keeps the row on sale for a role that has lost the full list
// (level 350 or more without `cardB`).
struct Offer {
    const char* name;
    int32_t unit;
    bool always;
};
// Row order matters: after filtering, rows are matched to the panel's "Offer" buttons by position.
// The scroll named first is also recognised by its name in PayOffer, so renaming it here alone
// would lift its purchase limit.
constexpr Offer kMagicOffers[] = {
    {"卷轴·九级速度", 1500, false}, {"门派邀请函", 200, false}, {"防爆符", 15, false},
    {"卷轴·强化12", 72, false},     {"刻铭符", 45, false},      {"宝石合成符", 5, false},
    {"重铸石", 6, false},           {"六级原石", 25, true},     {"棉布4级", 10, true},
    {"棉布5级", 25, true},
};
// Sold for 天罚残页 and priced by SuperBookPrice, which unlike the magic shop's rule is not given the
// role's `rb`.
constexpr Offer kBookOffers[] = {
    {"心法·七星卷", 150, false}, {"心法·阴阳卷", 188, false},    {"心法·战神图录", 233, false},
    {"技能·天罚", 1000, false},  {"技能·越战越勇", 1600, false}, {"卷轴·强化13", 300, false},
    {"卷轴·强化14", 500, false}, {"卷轴·强化15", 900, false},    {"青龙宝珠", 3, true},
    {"白虎宝珠", 3, true},       {"朱雀宝珠", 3, true},          {"玄武宝珠", 3, true},
};
// Button node names with the batch each one asks for. Go by the number, not the name: "Million"
// asks for 1000 and "Billion" for 10000. The gem merchant skips the entries above 100.
constexpr std::pair<const char*, int64_t> kBatchButtons[] = {
    {"One", 1}, {"Ten", 10}, {"Hundred", 100}, {"Million", 1000}, {"Billion", 10000}};

// Catalogue texts can hold a line break as two characters, a backslash and an n. Each pair becomes
// one real newline, so a four-character text with one pair shrinks to three. The search resumes
// just past the inserted newline.
std::string Lines(std::string text) {
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

// Tells whether the panel's toggle asks to buy without a confirmation. A missing panel or toggle
// counts as off, so the purchase then still asks first.
bool QuickBuy(const std::string& panel) {
    engine::Node* n = ScreenNode(kEvent + panel + "/Toggle");
    auto* t = n ? n->GetComponent<engine::Toggle>() : nullptr;
    return t && t->isOn();
}

// The offer buttons of the shared shop panel: its children named "Offer ...", in order.
std::vector<engine::Node*> OfferButtons() {
    // The pointers are borrowed from the node tree and valid only while those children exist, so
    // the list is built anew at each repaint. It stays empty when the panel is not found.
    std::vector<engine::Node*> out;
    if (engine::Node* shop = ScreenNode(kEvent + "ShopMan")) {
        for (const auto& child : shop->children()) {
            if (child->name.rfind("Offer", 0) == 0) out.push_back(child.get());
        }
    }
    return out;
}

}  // namespace

// Runs each entry's own check, which shows or hides its button and binds its click. `why` must be
// cleared before these calls, because the closing "nothing here" line reads it after they have
// run.
void CaveWorkshop::EventALL() {
    core::Player& p = core::LiveRole::Get();
    why = false;
    // This check can only show the box. Hiding it is left to Register at the start and to MagicBox
    // once it has been opened.
    if (p.level > 20 && p.magicevent == "MAGIC") {
        Show(kEvent + "MagicBox", true);
    }
    Transfer();
    RecoverySkillBook();
    MagicStoneMan();
    SuperBook();
    StoneMan();
    GemsMan();
    HeadWeap_1(true);
    HeadWeap_2(true);
    FunctionCoat_1(true);
    FuctionCoat_2(true);
    Mounts_1(true);
    Mounts_2(true);
    MagicWeaponLV(true);
    Quick(true);
    QuickOrgan();
    QuickBOSS();
    QuickCopy();
    QuickSpe();
    if (!why) Roll("这里似乎什么都没有");
    Changed();
}

// Opens the box once: from level 120 it gives a random number of 极冰石胆, below that a generated
// piece of equipment in a random slot.
void CaveWorkshop::MagicBox() {
    core::Player& p = core::LiveRole::Get();
    if (p.level >= 120) {
        // Without a running engine there is no random service, so the count falls back to 1, and
        // the slot in the other branch to 0.
        const int32_t n = engine::Runtime::Current()
                              ? engine::Runtime::Current()->services().random->Range(1, 4)
                              : 1;
        if (Give("极冰石胆", n, 189))
            Roll("得到 " + ColoredName("极冰石胆") + "*" + std::to_string(n));
    } else {
        const int32_t slot = engine::Runtime::Current()
                                 ? engine::Runtime::Current()->services().random->Range(0, 8)
                                 : 0;
        core::Equipment piece;
        CreatEquipment(piece, slot, static_cast<int32_t>(p.level), "魔法宝箱", 5, false, -1, -1);
        if (Knapsack* bag = services::Services().Live<Knapsack>()) bag->AddEquipment(piece, true);
        Roll("得到 " + Colored(piece));
    }
    // Any value other than "MAGIC" stops EventALL from showing the box again. It is set before
    // SaveLocal so that the save holds the box as spent.
    p.magicevent = "NOMAIGC";
    Show(kEvent + "MagicBox", false);
    SaveLocal();
}

// Shows the breakthrough button when the rule allows it for the role's `rb` and level. The click
// hands the live role to the fight service, then hides the button and saves.
void CaveWorkshop::Transfer() {
    core::Player& p = core::LiveRole::Get();
    int32_t rb = static_cast<int32_t>(p.rb);
    const bool shown = items::BreakthroughShown(rb, static_cast<int32_t>(Whole(p.level)));
    // Written back before the early return, so whatever value the rule call leaves in `rb` reaches
    // the role even when the button stays hidden.
    p.rb = static_cast<core::Rebirth>(rb);
    Show(kEvent + "Transfer", shown);
    if (!shown) return;
    Rebind(kEvent + "Transfer", [] {
        services::Services().fight().Transfer(core::LiveRole::Get());
        Show(kEvent + "Transfer", false);
        SaveLocal();
    });
}

// Closes the whole Event page, not just the button, and only when the level is exactly 119 and the
// breakthrough button is active.
void CaveWorkshop::CloseTransfer() {
    engine::Node* t = ScreenNode(kEvent + "Transfer");
    if (core::LiveRole::Get().level == 119 && t && t->activeSelf()) Show("Other/Event", false);
}

// Offers to recycle one stack per visit: the first unlocked one of kind 88 or 89 in bag order.
// After a trade the button hides until this check runs again.
void CaveWorkshop::RecoverySkillBook() {
    const core::Item* book = nullptr;
    for (const core::Item& s : Stacks()) {
        const int32_t kind = static_cast<int32_t>(s.madeType);
        if ((kind == 88 || kind == 89) && !s.lockItem) {
            book = &s;
            break;
        }
    }
    Show(kEvent + "RecoverySkill", book != nullptr);
    if (!book) return;
    if (!(book->count > 0)) return;
    // The click keeps the stack's id instead of the pointer, because the bag may change between
    // showing the button and pressing it. A stack that is gone by then ends the click quietly.
    const std::string id = book->id;
    Rebind(kEvent + "RecoverySkill", [id] {
        auto it = std::find_if(Stacks().begin(), Stacks().end(),
                               [&](const core::Item& s) { return s.id == id; });
        if (it == Stacks().end()) return;
        // A copy, since the bag calls below may change or remove the stack while its name, level
        // and count are still needed.
        const core::Item stack = *it;
        const std::string& n = stack.nickName;
        auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
        // Must come before the "·天罚" test further down: "·真·天罚" contains that text too and would
        // otherwise be recycled for 1000.
        if (has("·真·天罚") || has("不死")) {
            Roll("背包里有尚未学习过的技能书，全部学习后重进游戏即可");
            return;
        }
        if (has("仙法")) {
            Roll("仙法技能书不能回收");
            return;
        }
        std::string rewardId = "6001334";
        int64_t amount = 0;
        if (has("·天罚")) {
            rewardId = "6001258";
            amount = 1000;
        } else if (has("越战")) {
            rewardId = "6001258";
            amount = 1600;
        } else {
            // The other books pay by level: 5% of `yBprice` at 45, 65, 75 and 90, 4% at 85, and a
            // flat 500 elsewhere. The rate is multiplied by the count and by 0.01, so three books
            // at the flat rate give 500 * 3 * 0.01 = 15.
            const int32_t lv = static_cast<int32_t>(stack.level);
            double rate = 500;
            if (lv == 45 || lv == 65 || lv == 75 || lv == 90) rate = stack.yBprice * 0.05;
            if (lv == 85) rate = stack.yBprice * 0.04;
            amount = Whole(rate * stack.count * 0.01);
        }
        auto reward = services::Services().catalogue().GetItem(rewardId, 1);
        if (!reward) return;
        // The reward goes in before the books come out, so a failed add leaves the stack
        // untouched.
        if (!BagFace().AddItem(&*reward, true, static_cast<int32_t>(amount), 27)) return;
        Roll("回收成功，获得" + Colored(*reward) + "*" + Num(amount));
        BagFace().AddItem(&stack, false, static_cast<int32_t>(Whole(stack.count)), 28);
        Show(kEvent + "RecoverySkill", false);
        SaveLocal();
    });
}

// The merchant appears from 50 小魔石 on, and a click opens the shared shop panel with a batch of 1.
void CaveWorkshop::MagicStoneMan() {
    const bool shown = Amount("小魔石") >= 50;
    Show(kEvent + "MagicShopMan", shown);
    if (!shown) return;
    Rebind(kEvent + "MagicShopMan", [this] { RegisterStoneShop(true, 1); });
}

// The same panel as the magic shop, opened with `magicShop` false and shown from 150 天罚残页 on.
void CaveWorkshop::SuperBook() {
    const bool shown = Amount("天罚残页") >= 150;
    Show(kEvent + "SuperBookMan", shown);
    if (!shown) return;
    Rebind(kEvent + "SuperBookMan", [this] { RegisterStoneShop(false, 1); });
}

// Paints the shared panel for one shop and one batch. The batch buttons call it again, so each
// press recomputes the prices and rebinds the offers; a handler left from the former batch would
// charge the former price.
void CaveWorkshop::RegisterStoneShop(bool magicShop, int64_t shift) {
    core::Player& p = core::LiveRole::Get();
    if (p.level > 350) Tip("玩家等级大于350级时\n数量10为10万\n数量100为100万\n数量1000为1000万");
    // ShopBatch turns the requested batch into the one really sold at this level. Everything
    // below, prices and labels included, uses the converted value.
    shift = items::ShopBatch(shift, p.level);
    if (!magicShop && p.level <= 100) {
        Roll("100级以上再来找我吧");
        return;
    }
    if (magicShop) Roll("每次转生价格都会上涨25%");
    magicShop_ = magicShop;
    shopShift_ = shift;
    const char* currency = magicShop ? "小魔石" : "天罚残页";
    const bool all = p.level < 350 || p.cardB;
    struct Shown {
        std::string name;
        int32_t unit;
        int64_t price;
    };
    std::vector<Shown> offers;
    const Offer* begin = magicShop ? std::begin(kMagicOffers) : std::begin(kBookOffers);
    const Offer* end = magicShop ? std::end(kMagicOffers) : std::end(kBookOffers);
    for (const Offer* o = begin; o != end; ++o) {
        // From level 350 without `cardB` just the `always` rows remain: three in the magic shop,
        // four in the book shop.
        if (!o->always && !all) continue;
        // The price covers the whole batch, not one item; PayOffer relies on this when it divides
        // by `shift`.
        const int64_t price =
            magicShop ? items::MagicStonePrice(static_cast<int32_t>(p.rb), shift, o->unit)
                      : items::SuperBookPrice(shift, o->unit);
        offers.push_back({o->name, o->unit, price});
    }
    Show(kEvent + "ShopMan", true);
    std::vector<engine::Node*> buttons = OfferButtons();
    // Offers fill the buttons in order. Surplus buttons are hidden, which clears rows left by the
    // other shop's longer list; an offer beyond the last button would not appear.
    for (std::size_t j = 0; j < buttons.size(); ++j) {
        if (j >= offers.size()) {
            Show(buttons[j], false);
            continue;
        }
        // Copied because the click outlives the local `offers` list; the handler captures this
        // copy by value.
        const Shown o = offers[j];
        SetText(buttons[j], "兑换" + ColoredName(o.name) + "*" + Num(shift) + "需要" +
                                Myriad(static_cast<double>(o.price)) + "个" + currency);
        Rebind(buttons[j],
               [this, magicShop, shift, o] { BuyOffer(magicShop, shift, o.name, o.price); });
        Show(buttons[j], true);
    }
    for (const auto& [name, batch] : kBatchButtons) {
        // The handler passes the raw batch, not the converted `shift`, because RegisterStoneShop
        // converts it again by level. Passing the converted one would apply the conversion twice.
        const int64_t b = batch;
        Rebind(kEvent + "ShopMan/" + name,
               [this, magicShop, b] { RegisterStoneShop(magicShop, b); });
        Show(kEvent + "ShopMan/" + name, true);
    }
    SetText(ScreenNode(kEvent + "ShopMan/Hundred/MatCount"),
            std::string(currency) + ":" + Num(Whole(Amount(currency))));
}

// Stands between an offer's click and the payment: it refuses prices over the limit, then pays at
// once if the quick toggle is on or asks first. PayOffer does not repeat the limit check.
void CaveWorkshop::BuyOffer(bool magicShop, int64_t shift, const std::string& nick, int64_t price) {
    if (price > items::kPriceLimit) {
        Tip("单次购买物品消耗的货币不能超过20亿，请将数量减小一个等级再尝试");
        return;
    }
    // Captures by value, since the confirmation may run it after this call has returned. The price
    // is therefore the one shown on the button.
    auto go = [this, magicShop, shift, nick, price] { PayOffer(magicShop, shift, nick, price); };
    if (QuickBuy("ShopMan")) {
        go();
        return;
    }
    auto lib = services::Services().catalogue().GetItem(nick, 0);
    Confirm("是否要兑换" + ColoredName(nick) + "*" + Num(shift) + "\n\n" +
                Lines(lib ? lib->introduce : ""),
            go);
}

// Checks the stock, takes the currency, gives the goods, then counts and saves. The currency is
// looked up afresh here, so a confirmation answered late still meets the current stock.
void CaveWorkshop::PayOffer(bool magicShop, int64_t shift, const std::string& nick, int64_t price) {
    core::Player& p = core::LiveRole::Get();
    const bool speed = magicShop && nick == "卷轴·九级速度";
    // The quoted price is for the whole batch, so it must be divided before `shift` is reset: a
    // quote of 15000 for 10 becomes 1500 for one. The panel closes even when no purchases remain.
    if (speed) {
        // One scroll at a time, whatever the batch; the tips below name that one.
        price /= shift;
        shift = 1;
        Tip("此物品限购三次，剩余次数：" + std::to_string(p.log.nineSpeed));
        Show(kEvent + "ShopMan", false);
        if (p.log.nineSpeed <= 0) return;
    }
    const char* currency = magicShop ? "小魔石" : "天罚残页";
    core::Item* stock = Stack(currency);
    if (stock && stock->count >= static_cast<float>(price)) {
        if (!Take(currency, price, magicShop ? 29 : 31)) return;
        // If the goods cannot be added, the currency just taken is given back and nothing is
        // counted or saved.
        if (!Give(nick, shift, magicShop ? 30 : 32)) {
            Give(currency, price, magicShop ? 29 : 31);
            return;
        }
        // A purchase of the limited scroll counts only once it is paid.
        if (speed) p.log.nineSpeed -= 1;
        Roll("兑换【" + nick + "*" + Num(shift) + "】成功，消耗" + currency + "*" + Num(price));
        SetText(ScreenNode(kEvent + "ShopMan/Hundred/MatCount"),
                std::string(currency) + ":" + Num(Whole(Amount(currency))));
        SaveLocal();
    } else {
        Tip("兑换【" + nick + "*" + Num(shift) + "】需要\n" + currency + "*" + Num(price) + "/" +
            Num(stock ? Whole(stock->count) : 0));
    }
}

// The button needs more than 10000 碎石头, while the click accepts exactly 10000 too. The click looks
// the stack up again and stops if it is gone or locked.
void CaveWorkshop::StoneMan() {
    core::Item* rocks = Stack("碎石头");
    const bool shown = rocks && rocks->count > 10000;
    Show(kEvent + "StoneMan", shown);
    if (!shown) return;
    Rebind(kEvent + "StoneMan", [] {
        core::Item* stack = Stack("碎石头");
        if (!stack || !(stack->count > 1) || stack->lockItem) return;
        core::Player& p = core::LiveRole::Get();
        if (stack->count < 10000) {
            Tip("背包拥有10000个碎石头才可以回收");
            return;
        }
        // Rounds down to full lots of 10000 and leaves the rest in the bag: 25300 rocks sell
        // 20000, which at level 100 pays 20000 * 100 * 2.33 = 4660000 gold.
        const int64_t n = Whole(stack->count) / 10000 * 10000;
        const double gold = static_cast<double>(n) * p.level * 2.33;
        // Gold is paid only after the rocks are really gone; a failed removal ends the trade with
        // nothing paid.
        if (!Take("碎石头", n, 33)) return;
        p.AddGold(static_cast<float>(gold), 145);
        Roll("回收" + Num(n) + "个碎石头，获得金币*" + Myriad(gold));
        // A follow-up to a successful rock sale: above level 233 the whole unlocked stack of 发光的石头
        // goes too. Two of them at level 300 pay 2 * 300 * 2330000 = 1398000000 gold. If this
        // removal fails, the rock sale still stands.
        core::Item* glow = Stack("发光的石头");
        if (p.level > 233 && glow && !glow->lockItem && glow->count > 0) {
            const int64_t c = Whole(glow->count);
            const double g2 = static_cast<double>(c) * p.level * 2330000.0;
            if (Take("发光的石头", c, 34)) {
                p.AddGold(static_cast<float>(g2), 146);
                Roll("回收" + Num(c) + "个发光的石头，获得金币*" + Myriad(g2));
            }
        }
        Show(kEvent + "StoneMan", false);
        SaveLocal();
    });
}

// --- Gem merchant -------------------------------------------------------------------------

void CaveWorkshop::GemsMan() {
    Show(kEvent + "GemStoneMan", true);
    Rebind(kEvent + "GemStoneMan", [this] { RegisterGemsMan(1); });
}

// Refills the lists for levels 6 to 15 with the given batch. The batch buttons call it again, so
// the option texts, which carry the batch, stay in step with the choice.
void CaveWorkshop::RegisterGemsMan(int64_t shift) {
    Show(kEvent + "ShopManStone", true);
    Tip("角色的宝石在当前版本作用不大，不要刻意升宝石的等级，随缘就好");
    gemShift_ = shift;
    for (int32_t L = 6; L <= 15; ++L) AddDic(L, shift);
    for (const auto& [name, batch] : kBatchButtons) {
        if (batch > 100) continue;
        const int64_t b = batch;
        Rebind(kEvent + "ShopManStone/" + name, [this, b] { RegisterGemsMan(b); });
        Show(kEvent + "ShopManStone/" + name, true);
    }
    SetText(ScreenNode(kEvent + "ShopManStone/Hundred/MatCount"),
            "宝石积分:" + Myriad(core::LiveRole::Get().log.gemstoneScore));
}

// Fills one level's list with up to 25 gems. The option text is more than a label: Gem reads the
// name and the batch back out of it, so its pattern "兑换", name, "*", batch, "需" must be kept in
// step with that parser.
void CaveWorkshop::AddDic(int32_t L, int64_t shift) {
    engine::Node* n = ScreenNode(kEvent + "ShopManStone/Dropdown" + std::to_string(L));
    auto* list = n ? n->GetComponent<engine::Dropdown>() : nullptr;
    if (!list) return;
    // Levels 13 to 15 are sold one at a time, so the batch falls back to 1 before it is written
    // into the option texts.
    if (L >= 13 && shift != 1) {
        shift = 1;
        Roll("不支持批量兑换");
    }
    std::vector<std::string> options;
    for (int k = 1; k <= 25; ++k) {
        // The catalogue id is built from kind and level: kind 3 at level 8 is 9003008. An id
        // without an item is skipped, so an option's position need not match its kind.
        auto item =
            services::Services().catalogue().GetItem(std::to_string(9000000 + 1000 * k + L), 1);
        if (!item) continue;
        if (L == 13)
            options.push_back("兑换" + item->nickName + "*1需要3亿宝石积分");
        else if (L > 13)
            options.push_back("兑换" + item->nickName + "*1需要任意<color=green>" +
                              std::to_string(L - 1) + "级宝石</color>*5");
        else
            options.push_back(
                "兑换" + item->nickName + "*" + Num(shift) + "需要" +
                Myriad(static_cast<double>(item->yBprice) * static_cast<double>(shift)) + "积分");
    }
    Show(n, true);
    list->ClearOptions();
    list->AddOptions(options);
    // Selects the first entry without firing the listener, which would start a purchase. The old
    // listeners are then removed, or each refill would add another and one choice would buy
    // several times.
    list->SetValueWithoutNotify(0);
    list->onValueChanged.RemoveAllListeners();
    list->onValueChanged.AddListener([this, L](int index) { Gem(L, index); });
}

// Turns a chosen option back into a purchase by parsing its text. "兑换X*10需要..." yields the name X
// and the batch 10. A gem name must hold neither "*" nor "换", since either would cut it short.
void CaveWorkshop::Gem(int32_t L, int32_t index) {
    engine::Node* n = ScreenNode(kEvent + "ShopManStone/Dropdown" + std::to_string(L));
    auto* list = n ? n->GetComponent<engine::Dropdown>() : nullptr;
    if (!list || index < 0 || index >= static_cast<int32_t>(list->options.size())) return;
    const std::string text = list->options[static_cast<std::size_t>(index)].text;
    const std::size_t star = text.find('*');
    if (star == std::string::npos) return;
    std::string head = text.substr(0, star);
    const std::string kHuan = "换";
    if (std::size_t h = head.find(kHuan); h != std::string::npos) {
        // Skips the character by its size in bytes, as it takes more than one in the string.
        head = head.substr(h + kHuan.size());
        if (std::size_t h2 = head.find(kHuan); h2 != std::string::npos) head = head.substr(0, h2);
    }
    const std::size_t need = text.find("需", star);
    const int64_t shift = ReadInt(
        text.substr(star + 1, need == std::string::npos ? std::string::npos : need - star - 1));
    auto item = services::Services().catalogue().GetItem(head, 0);
    if (!item) return;
    const std::string name = head;
    // This level limit is checked here and not in NewMethod7, so another caller of that method
    // would have to check it first.
    if (item->quality >= 13 && core::LiveRole::Get().level < 280) {
        Tip("280级才可以兑换当前等级宝石");
        return;
    }
    auto go = [this, shift, name] { NewMethod7(shift, name); };
    if (QuickBuy("ShopManStone")) {
        go();
        return;
    }
    const int32_t q = static_cast<int32_t>(item->quality);
    // Text for the question alone. NewMethod7 works out the real charge itself, so a price changed
    // there must be changed here and in AddDic as well.
    std::string cost;
    if (q == 13)
        cost = Myriad(300000000) + "积分";
    else if (q == 14 || q == 15)
        cost = std::to_string(q - 1) + "级宝石*5";
    else
        cost = Myriad(static_cast<double>(item->yBprice) * static_cast<double>(shift)) + "积分";
    if (name.find("鸿蒙") != std::string::npos) cost += Num(shift) + "万元宝";
    Confirm("是否消耗\n" + cost + "兑换" + Colored(*item) + "*" + Num(shift) + "\n\n" +
                Lines(item->introduce),
            go);
}

// Carries out a gem purchase. Quality 13 costs points and one 星河紫砂, 14 and 15 cost five gems one
// step lower and one 星河紫砂, and the rest cost `yBprice` times the batch in points. Names with "鸿蒙"
// also cost 元宝.
void CaveWorkshop::NewMethod7(int64_t shift, const std::string& nick) {
    auto item = services::Services().catalogue().GetItem(nick, 0);
    if (!item) return;
    core::Player& p = core::LiveRole::Get();
    const int32_t q = static_cast<int32_t>(item->quality);
    const double c = q == 13                ? 300000000.0
                     : (q == 14 || q == 15) ? 1.0
                                            : static_cast<double>(item->yBprice) * shift;
    // A reference to the role's own score: each subtraction below changes the role at once, and
    // the label at the end shows the reduced balance.
    float& points = p.log.gemstoneScore;
    // The score must exceed the cost; an equal score is refused. For qualities 14 and 15 the cost
    // of 1 merely demands a score above 1, as their main price is gems.
    if (!(c < points)) {
        Tip("兑换" + nick + "需要\n宝石积分*" + Myriad(c) + "/" + Myriad(points));
        return;
    }
    const std::string colored = Colored(*item);
    const bool hongmeng = nick.find("鸿蒙") != std::string::npos;
    if (hongmeng) {
        // 10000 元宝 per gem, again strictly more than the cost: a batch of 10 needs over 100000.
        if (!(p.yB() > 10000.0f * static_cast<float>(shift))) {
            Tip("兑换鸿蒙宝石需要消耗" + Num(shift) + "w元宝");
            return;
        }
        points -= static_cast<float>(c);
        p.AddYB(-10000.0f * static_cast<float>(shift), 300);
    }
    if (q == 13) {
        if (!(points > 300000000.0f)) {
            Tip("兑换[神]宝石需要消耗3亿宝石积分");
            return;
        }
        if (!Stack("星河紫砂")) {
            Tip("兑换[神]宝石需要消耗" + ColoredName("星河紫砂"));
            return;
        }
        points -= static_cast<float>(c);
        Roll("兑换" + colored + "成功");
        Roll("<color=purple>消耗宝石积分*" + Myriad(c) + "点</color>");
        Take("星河紫砂", 1, 202);
        Roll("<color=purple>消耗" + ColoredName("星河紫砂") + "*1</color>");
    } else if (q == 14 || q == 15) {
        if (!Stack("星河紫砂")) {
            Tip("兑换[神]宝石需要消耗" + ColoredName("星河紫砂"));
            return;
        }
        // Payment is matched by `madeType` one lower, whatever the gem's name: a gem of `madeType`
        // 14 is paid with gems of 13. The `bigtype` test keeps out other items that share the
        // number.
        const float kind = item->madeType - 1;
        int64_t have = 0;
        // Adds up all matching stacks first, so that five gems spread over several stacks suffice
        // and a shortage is found before anything is taken.
        for (const core::Item& s : Stacks()) {
            if (s.bigtype == 3 && s.madeType == kind) have += Whole(s.count);
        }
        if (have < 5) {
            Tip("背包中宝石不足，需要任意类型的" + std::to_string(q - 1) + "级宝石*5");
            return;
        }
        std::string text = "消耗\n";
        int64_t still = 5;
        // Searches again on each turn because removing gems may change the bag's list. With stacks
        // of 3 and 4 it takes 3, then 2. The `count >= 1` test ensures that each turn has a whole
        // gem to take.
        while (still > 0) {
            auto it = std::find_if(Stacks().begin(), Stacks().end(), [&](const core::Item& s) {
                return s.bigtype == 3 && s.madeType == kind && s.count >= 1;
            });
            if (it == Stacks().end()) break;
            const core::Item gem = *it;
            const int64_t take = std::min<int64_t>(Whole(gem.count), still);
            if (!BagFace().AddItem(&gem, false, static_cast<int32_t>(take), 202)) break;
            text += Colored(gem) + "*" + Num(take) + "\n";
            still -= take;
        }
        text += "兑换" + colored + "成功";
        Take("星河紫砂", 1, 202);
        Roll("兑换" + colored + "成功");
        Roll(text);
        Roll("<color=purple>消耗" + ColoredName("星河紫砂") + "*1</color>");
    } else if (!hongmeng) {
        // Ordinary gems pay their points here. A "鸿蒙" gem paid when its 元宝 were taken above, so
        // the last branch only reports the cost.
        points -= static_cast<float>(c);
        Roll("兑换" + colored + "成功");
        Roll("<color=purple>消耗宝石积分*" + Myriad(c) + "点</color>");
    } else {
        Roll("兑换" + colored + "成功");
        Roll("<color=purple>消耗宝石积分*" + Myriad(c) + "点</color>");
    }
    BagFace().AddItem(&*item, true, static_cast<int32_t>(shift), 50);
    if (hongmeng) Roll("消耗元宝" + Num(shift) + "w");
    SetText(ScreenNode(kEvent + "ShopManStone/Hundred/MatCount"), "宝石积分:" + Myriad(points));
    SaveLocal();
}

}  // namespace items
