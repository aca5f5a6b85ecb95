// Faces whose answers a test sets one at a time, over the real composition: what a test
// does not script answers as the face it wraps (the composed one) does.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/composition.hpp"
#include "core/wire/wire_records.hpp"
#include "data/services/game_services.hpp"
#include "data/services/not_built.hpp"
#include "tests/support/scripted_hub.hpp"

namespace testsupport {

// Lets a test swap single calls of the composed services for functions of its own. ComposedGame
// composes a context, takes a face out, wraps it in its forwarding class and installs the wrapper,
// so code that asks the context for that face reaches the wrapper first. There a scriptable method
// looks at its std::function member at the moment of the call: a set one runs in place of the
// base, an empty one lets the call through to base_. Test and context share the wrappers, so
// scripts can be set, changed or cleared after construction. The partner wraps no composed face,
// and RecordingPanel has to be installed by the test itself.
class ScriptedCloud : public services::Cloud {
public:
    // The base must not be null unless every call the test causes is scripted, because an
    // unscripted call goes straight through base_. Calls the base makes on itself stay inside the
    // base and never reach a script here.
    explicit ScriptedCloud(std::shared_ptr<services::Cloud> base) : base_(std::move(base)) {}
    // Run anew at each nowtime(), so a script that reads a captured variable lets the test move
    // the clock between two steps.
    std::function<std::chrono::local_seconds()> nowtimeFn;
    // The script hands out a raw pointer, so the test must keep the record alive as long as the
    // code under test may read it. A null answer stands as the answer; it does not fall back to
    // the base.
    std::function<const core::PGSave*()> noticeFn;
    std::function<const core::YCNotice*()> knFn;
    // Scripts are not linked to each other: with areaIdFn answering 5, Merge(5) and MaxArea()
    // still come from the base until MergeFn and MaxAreaFn are set. An answer of 0 stands too,
    // since only an empty function falls back.
    std::function<int32_t()> areaIdFn;
    std::function<int32_t()> roleIdFn;
    std::function<int32_t(int32_t)> MergeFn;
    // Runs instead of the base's UpdateRole, not beside it, so a script that only records also
    // stops the base's work. A test that wants both must keep its own pointer to the base and call
    // it from the script.
    std::function<void(const core::SaveStrings&)> UpdateRoleFn;
    std::function<void(int32_t, bool)> GetTimeFn;
    std::function<std::string()> getDevideIdFn;
    std::function<void(engine::Node&)> startGameFn;

    std::chrono::local_seconds nowtime() override {
        return nowtimeFn ? nowtimeFn() : base_->nowtime();
    }
    const core::PGSave* notice() override { return noticeFn ? noticeFn() : base_->notice(); }
    const core::YCNotice* kn() override { return knFn ? knFn() : base_->kn(); }
    int32_t areaId() override { return areaIdFn ? areaIdFn() : base_->areaId(); }
    int32_t roleId() override { return roleIdFn ? roleIdFn() : base_->roleId(); }
    int32_t Merge(int32_t area) override { return MergeFn ? MergeFn(area) : base_->Merge(area); }
    void UpdateRole(const core::SaveStrings& s) override {
        UpdateRoleFn ? UpdateRoleFn(s) : base_->UpdateRole(s);
    }
    void getDATA(core::Player& role) override { base_->getDATA(role); }
    int32_t lo() override { return base_->lo(); }
    void MuteMusic(bool change) override { base_->MuteMusic(change); }
    void PlayMusicByName(const std::string& name) override { base_->PlayMusicByName(name); }
    void GetTime(int32_t time, bool save) override {
        GetTimeFn ? GetTimeFn(time, save) : base_->GetTime(time, save);
    }
    std::string getDevideId() override {
        return getDevideIdFn ? getDevideIdFn() : base_->getDevideId();
    }
    void startGame(engine::Node& hubNode) override {
        startGameFn ? startGameFn(hubNode) : base_->startGame(hubNode);
    }
    void ReqQuitGame() override { base_->ReqQuitGame(); }
    std::function<void(engine::Node&)> GoSeverEquipStrongFn;
    // The script takes over the callback along with the call: if it returns without running or
    // storing `done`, the caller's callback never runs. It may run it at once or keep it to play a
    // late reply.
    std::function<bool(std::function<void(const ServerTime&)>)> FetchServerTimeFn;
    bool FetchServerTime(std::function<void(const ServerTime&)> done) override {
        // Only the chosen branch is evaluated, so `done` is moved once although both branches name
        // it.
        return FetchServerTimeFn ? FetchServerTimeFn(std::move(done))
                                 : base_->FetchServerTime(std::move(done));
    }
    void GoSeverEquipStrong(engine::Node& gt) override {
        GoSeverEquipStrongFn ? GoSeverEquipStrongFn(gt) : base_->GoSeverEquipStrong(gt);
    }
    // The returned bool and the rows are separate answers: the script returns the first itself and
    // delivers rows only by calling the function it is given. That function takes the rows by
    // reference, so they need to live just for that call unless the callback keeps the reference.
    std::function<bool(int32_t,
                       std::function<void(int32_t, const std::vector<services::RankRow>&)>)>
        GetRankFn;
    std::function<bool()> GetRoleInfoReadFn;
    std::function<bool()> ResetGameFn;
    std::function<int32_t()> MaxAreaFn;
    int32_t MaxArea() override { return MaxAreaFn ? MaxAreaFn() : base_->MaxArea(); }
    bool GetRoleInfoRead() override {
        return GetRoleInfoReadFn ? GetRoleInfoReadFn() : base_->GetRoleInfoRead();
    }
    bool ResetGame() override { return ResetGameFn ? ResetGameFn() : base_->ResetGame(); }
    bool GetRank(
        int32_t type,
        std::function<void(int32_t, const std::vector<services::RankRow>&)> onRows) override {
        return GetRankFn ? GetRankFn(type, std::move(onRows))
                         : base_->GetRank(type, std::move(onRows));
    }
    std::function<bool()> UpdateRankFn;
    bool UpdateRank() override { return UpdateRankFn ? UpdateRankFn() : base_->UpdateRank(); }
    // Separate from UpdateRoleFn although both receive the save strings: scripting one leaves the
    // other with the base, so a test that must keep saves from the base has to set both.
    std::function<bool(const core::SaveStrings&, std::function<void(bool)>)> UploadRoleFn;
    bool UploadRole(const core::SaveStrings& s, std::function<void(bool)> done) override {
        return UploadRoleFn ? UploadRoleFn(s, std::move(done))
                            : base_->UploadRole(s, std::move(done));
    }
    // The methods from here down to SetRestoring have no function member, so they reach the base
    // even when everything else is scripted, and what they change is the base's own state.
    void SharedCycle(SharedCycleRequest request) override {
        base_->SharedCycle(std::move(request));
    }
    void SharedRecordCheck() override { base_->SharedRecordCheck(); }
    void UpdateNotice() override { base_->UpdateNotice(); }
    void ResetDay() override { base_->ResetDay(); }
    std::string serverOverride() override { return base_->serverOverride(); }
    // The parameter `base` is the string being set; the wrapped face is base_.
    void SetServerOverride(std::string base) override { base_->SetServerOverride(std::move(base)); }
    std::optional<std::string> fixedPassword(const std::string& account) override {
        return base_->fixedPassword(account);
    }
    void SetFixedPasswords(std::map<std::string, std::string> passwords) override {
        base_->SetFixedPasswords(std::move(passwords));
    }
    bool restoring() override { return base_->restoring(); }
    void SetRestoring(bool on) override { base_->SetRestoring(on); }

private:
    std::shared_ptr<services::Cloud> base_;
};

// The partner face, not built, with the record, the save, the dialogs, the grants and
// the top bar scriptable.
class ScriptedPartner : public services::NotBuiltPartner {
public:
    // Stands in for a built partner mode when set.
    bool built = false;
    // `built` changes this answer alone. The other methods behave the same either way, so a test
    // that sets it must also script whatever the code then asks of the partner.
    services::Built Status() const override {
        return built ? services::Built::Yes : services::Built::No;
    }
    std::function<core::PlayerCopy*()> livePartnerFn;
    std::function<void(bool)> SaveGameFn;
    std::function<void(const std::string&, bool)> ShowTipFn;
    std::function<bool(const core::Item2&, int64_t)> AddItemFn;
    std::function<void()> UpdateTopUIFn;

    // With no script there is no partner, so callers get null. A scripted copy belongs to the test
    // and must outlive its use.
    core::PlayerCopy* livePartner() override { return livePartnerFn ? livePartnerFn() : nullptr; }
    void SaveGame(bool cloud) override {
        // The qualified name calls the parent class's version; an unqualified call would come back
        // to this override and recurse without end.
        SaveGameFn ? SaveGameFn(cloud) : NotBuiltPartner::SaveGame(cloud);
    }
    // Returns null even when scripted, because ShowTipFn returns nothing: a test can read the
    // dialog's text but cannot supply a node for it.
    engine::Node* ShowTip(const std::string& content, bool clickExit) override {
        if (ShowTipFn) ShowTipFn(content, clickExit);
        return nullptr;
    }
    // Unscripted, the grant is refused with false, so a path that depends on a successful grant
    // needs AddItemFn to answer true.
    bool AddItem(const core::Item2& item, int64_t count) override {
        return AddItemFn ? AddItemFn(item, count) : false;
    }
    void UpdateTopUI() override {
        if (UpdateTopUIFn) UpdateTopUIFn();
    }
};

// Forwards the bag and lets a test replace the item list alone.
class ScriptedBag : public services::Bag {
public:
    explicit ScriptedBag(std::shared_ptr<services::Bag> base) : base_(std::move(base)) {}
    // Changes only what itemList() returns. AddItem, UseItem, GetBagItem and BagCountById still go
    // to the base, which is not handed this list, so their results need not agree with it. The
    // vector stays the test's and callers can edit it through the pointer.
    std::function<std::vector<core::Item>*()> itemListFn;

    std::vector<core::Item>* itemList() override {
        return itemListFn ? itemListFn() : base_->itemList();
    }
    std::vector<core::Equipment>* equipmentList() override { return base_->equipmentList(); }
    bool AddItem(const core::Item* item, bool add, int32_t count, int32_t source) override {
        return base_->AddItem(item, add, count, source);
    }
    bool HasRoomFor(const std::vector<core::Item>& grants, const std::string& refusal) override {
        return base_->HasRoomFor(grants, refusal);
    }
    void UseItem(core::Item& stack, int32_t count) override { base_->UseItem(stack, count); }
    bool AddEquipment(const core::Equipment& piece, bool add) override {
        return base_->AddEquipment(piece, add);
    }
    core::Item* GetBagItem(std::string_view name) override { return base_->GetBagItem(name); }
    float BagCountById(std::string_view id) override { return base_->BagCountById(id); }
    void UseEquipment(core::Equipment& piece, bool use, bool refresh) override {
        base_->UseEquipment(piece, use, refresh);
    }
    void Customized(int32_t a, int32_t b, int32_t c, int32_t d) override {
        base_->Customized(a, b, c, d);
    }
    void BaseEquipmentInit(core::Player& role, bool clear) override {
        base_->BaseEquipmentInit(role, clear);
    }
    void BaseHiddenWeapon(core::Player& role, int32_t lv) override {
        base_->BaseHiddenWeapon(role, lv);
    }
    void BaseArmor(core::Player& role, int32_t lv) override { base_->BaseArmor(role, lv); }
    void BaseMounts(core::Player& role, int32_t lv) override { base_->BaseMounts(role, lv); }

private:
    std::shared_ptr<services::Bag> base_;
};

// Answers both item lookups from one script, so a test's item is found the same way by key and by
// predicate.
class ScriptedCatalogue : public services::Catalogue {
public:
    explicit ScriptedCatalogue(std::shared_ptr<services::Catalogue> base)
        : base_(std::move(base)) {}
    std::function<const core::Item*(const std::function<bool(const core::Item&)>&)> FindItemFn;

    // Turns a key lookup into a predicate for FindItemFn: type 0 compares nickName, any other type
    // compares id. GetItem("101", 1) thus asks the script for an item whose id is "101", while
    // GetItem("101", 0) wants that text as nickName. Unscripted, the base's own GetItem is used,
    // not its FindItem.
    std::optional<core::Item> GetItem(std::string_view key, int type) override {
        if (!FindItemFn) return base_->GetItem(key, type);
        // The predicate captures `key` and `type` by reference, so the script must use it during
        // the call and not store it. A script that ignores it decides the result alone, even for a
        // key that does not match.
        const core::Item* found = FindItemFn([&](const core::Item& item) {
            return type == 0 ? item.nickName == key : item.id == key;
        });
        // The item is copied into the result, so later edits to the script's item do not reach the
        // caller; null becomes an empty optional.
        return found ? std::optional<core::Item>(*found) : std::nullopt;
    }
    const core::Item* FindItem(const std::function<bool(const core::Item&)>& accept) override {
        return FindItemFn ? FindItemFn(accept) : base_->FindItem(accept);
    }
    data::LoadConfig* tables() override { return base_->tables(); }

private:
    std::shared_ptr<services::Catalogue> base_;
};

// Forwards the fight face; hangup() is the one answer a test can set, and everything else acts on
// the base.
class ScriptedFight : public services::Fight {
public:
    explicit ScriptedFight(std::shared_ptr<services::Fight> base) : base_(std::move(base)) {}
    std::function<bool()> hangupFn;

    bool hangup() override { return hangupFn ? hangupFn() : base_->hangup(); }
    void SetEquipmentLV() override { base_->SetEquipmentLV(); }
    void WaitSelect(const std::string& kind) override { base_->WaitSelect(kind); }
    void HeartInit(core::Player& role, bool newgame) override { base_->HeartInit(role, newgame); }
    void UpdateSkill() override { base_->UpdateSkill(); }
    bool CheckMaxOri(const core::Player& role, int32_t state) override {
        return base_->CheckMaxOri(role, state);
    }
    void SetFightSpeed() override { base_->SetFightSpeed(); }
    bool Transfer(core::Player& role) override { return base_->Transfer(role); }
    Chances ChanceTexts(const core::Player& role, const core::Monster& monster) override {
        return base_->ChanceTexts(role, monster);
    }

private:
    std::shared_ptr<services::Fight> base_;
};

// The composed activities face, with the sign-in scriptable.
class ScriptedActivities : public services::Activities {
public:
    explicit ScriptedActivities(std::shared_ptr<services::Activities> base)
        : base_(std::move(base)) {}
    // Replaces the whole sign-in step: while it is set, the base's Sign does not run.
    std::function<void()> SignFn;
    services::Built Status() const override { return base_->Status(); }
    void Init() override { base_->Init(); }
    void GS(bool flag) override { base_->GS(flag); }
    void DecryptTimer() override { base_->DecryptTimer(); }
    void Sign() override { SignFn ? SignFn() : base_->Sign(); }
    void GetGift() override { base_->GetGift(); }
    void DayGift() override { base_->DayGift(); }
    void NewMethod1() override { base_->NewMethod1(); }

private:
    std::shared_ptr<services::Activities> base_;
};

// The composition's guild, with the contribution of a member row scriptable.
class ScriptedGuild : public services::Guild {
public:
    explicit ScriptedGuild(std::shared_ptr<services::Guild> base) : base_(std::move(base)) {}
    services::Built Status() const override { return base_->Status(); }
    // An empty optional from the script is passed on as the answer and does not bring the base
    // back in.
    std::function<std::optional<int32_t>(const std::string&)> ContributionFn;
    std::optional<int32_t> Contribution(const std::string& roleId) override {
        return ContributionFn ? ContributionFn(roleId) : base_->Contribution(roleId);
    }
    // Affects joinedGang() only; IsMaster, GetATT and getATTSTR keep answering from the base,
    // whatever gang is scripted.
    std::function<const core::Gang*()> JoinedGangFn;
    const core::Gang* joinedGang() override {
        return JoinedGangFn ? JoinedGangFn() : base_->joinedGang();
    }
    bool IsMaster() override { return base_->IsMaster(); }
    float GetATT(float all) override { return base_->GetATT(all); }
    std::string getATTSTR() override { return base_->getATTSTR(); }
    void NumPepole() override { base_->NumPepole(); }
    void GetPost() override { base_->GetPost(); }
    void NewMethod4() override { base_->NewMethod4(); }
    void IsJoin() override { base_->IsJoin(); }

private:
    std::shared_ptr<services::Guild> base_;
};

// A panel that records what it was asked.
class RecordingPanel : public services::Panel {
public:
    std::vector<std::string> opened;  // the text of each Open
    // Counts calls, not nodes: registering the same node twice gives 2.
    int registrations = 0;
    void Register(engine::Node&) override { ++registrations; }
    // Keeps the text and drops the other arguments. An empty text still adds an entry, so
    // opened.size() is the number of Open calls.
    void Open(const services::PanelArgs& args) override { opened.push_back(args.text); }
};

// The real composition in a context of the test's own, with the faces tests script most
// often wrapped.
struct ComposedGame {
    // Declared first so that it exists before the constructor body composes into it and is
    // destroyed after the face pointers below.
    services::GameServices::Scope scope;
    std::shared_ptr<ScriptedCloud> cloud;
    // Made before the constructor body runs, which installs it; it needs no base and so does not
    // wait for the composition.
    std::shared_ptr<ScriptedPartner> partner = std::make_shared<ScriptedPartner>();
    std::shared_ptr<ScriptedBag> bag;
    std::shared_ptr<ScriptedCatalogue> catalogue;
    std::shared_ptr<ScriptedFight> fight;
    std::shared_ptr<ScriptedActivities> activities;
    std::shared_ptr<ScriptedGuild> guild;

    // Composition has to come first, because each wrapper takes as its base the face that was
    // installed by it. A test sets its scripts afterwards, so calls made during composition are
    // not scripted.
    ComposedGame() {
        app::ComposeGame(*scope);
        // The empty pointer is installed for the sake of the return value, the face it displaces,
        // which becomes the wrapper's base. The other wrapped faces follow the same three steps.
        auto realCloud = scope->Install(std::shared_ptr<services::Cloud>());
        cloud = std::make_shared<ScriptedCloud>(realCloud);
        scope->Install(std::shared_ptr<services::Cloud>(cloud));
        auto realBag = scope->Install(std::shared_ptr<services::Bag>());
        bag = std::make_shared<ScriptedBag>(realBag);
        scope->Install(std::shared_ptr<services::Bag>(bag));
        auto realCatalogue = scope->Install(std::shared_ptr<services::Catalogue>());
        catalogue = std::make_shared<ScriptedCatalogue>(realCatalogue);
        scope->Install(std::shared_ptr<services::Catalogue>(catalogue));
        auto realFight = scope->Install(std::shared_ptr<services::Fight>());
        fight = std::make_shared<ScriptedFight>(realFight);
        scope->Install(std::shared_ptr<services::Fight>(fight));
        // The returned face is dropped here, so unscripted partner calls get the not-built answers
        // and not those of the composed partner.
        scope->Install(std::shared_ptr<services::Partner>(partner));
        auto realActivities = scope->Install(std::shared_ptr<services::Activities>());
        activities = std::make_shared<ScriptedActivities>(realActivities);
        scope->Install(std::shared_ptr<services::Activities>(activities));
        auto realGuild = scope->Install(std::shared_ptr<services::Guild>());
        guild = std::make_shared<ScriptedGuild>(realGuild);
        scope->Install(std::shared_ptr<services::Guild>(guild));
    }
};

}  // namespace testsupport
