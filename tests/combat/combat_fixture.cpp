/*
 * Gives each fight test a small running game built from text and the packaged tables. SetUp
 * composes the neighbouring services, points the save service at a folder of the test's own, then
 * builds the runtime, the driver and the live role, in that order. Open then loads the screen, and
 * after that Play moves time on while the readers below look up labels, dialogs and bag stacks.
 * The runtime and the save service hold pointers to fixture members, so TearDown takes everything
 * down before those members go.
 */
#include "tests/combat/combat_fixture.hpp"

#include "engine/services/log.hpp"
#include "items/register.hpp"
#include "tests/support/build_settings.hpp"
#include "tests/support/packaged_tables.hpp"
#include "ui/register.hpp"
#include "tests/support/scripted_services.hpp"

namespace combattest {

data::LoadConfig& Tables() { return testsupport::PackagedTables(); }

void FightStage::ComposeNeighbours() {
    // Assignment alone would build the new game before destroying the old one, so two scopes would
    // overlap.
    game.reset();  // a scope must end before the next one begins
    game = std::make_unique<testsupport::ComposedGame>();
    // The tables are fetched on every call, not captured, which lets SetUp install this before it
    // makes the tables current. The result points at the first accepted entry of the library
    // itself, or is null when there are no tables or no match.
    game->catalogue->FindItemFn =
        [](const std::function<bool(const core::Item&)>& accept) -> const core::Item* {
        const data::LoadConfig* tables = services::Services().catalogue().tables();
        if (!tables) return nullptr;
        for (const auto& [id, item] : tables->library)
            if (accept(item)) return &item;
        return nullptr;
    };
}

namespace {

// Both arguments go into the XML unescaped, so callers pass plain text without quotes or angle
// brackets.
std::string Label(const std::string& name, const std::string& text = "") {
    return "<node name=\"" + name + "\"><Text text=\"" + text + "\"/></node>";
}
// The inner text is raw XML and becomes children beside the Button component, as the two labels of
// a level item do.
std::string ButtonNode(const std::string& name, const std::string& inner = "") {
    return "<node name=\"" + name + "\"><Button/>" + inner + "</node>";
}

// Builds one closed list with items NormalLevelItem0 to NormalLevelItem11. The item names are the
// same whatever the kind, so only the outer node tells the lists apart and a path has to include
// it.
std::string KindList(const std::string& kind, bool oneKey) {
    std::string xml = "<node name=\"" + kind + "\" active=\"false\">";
    for (int j = 0; j < 12; ++j)
        xml += ButtonNode("NormalLevelItem" + std::to_string(j), Label("Text") + Label("Text (1)"));
    xml += ButtonNode("Up") + ButtonNode("Down") + ButtonNode("Return");
    if (oneKey) xml += ButtonNode("OneKey");
    return xml + "</node>";
}

// Both sides use the same child names, so the side's own name must be part of any path to a bar.
std::string Bar(const std::string& side) {
    return "<node name=\"" + side + "\"><node name=\"HP\"><Image/></node>" + Label("Text") +
           Label("Name") + "</node>";
}

}  // namespace

// The pieces open and close nodes across several statements, so their order is the tree:
// StartBattle sits on the root, and each closing tag has to match the node opened last.
std::string FightPanelXml() {
    std::string xml = "<node name=\"Fight\"><StartBattle/>";
    xml += "<node name=\"BGClick\" active=\"false\">";
    xml += "<node name=\"BG\">" + Label("Text") + "</node>";
    xml += "<node name=\"Battle\">" + Bar("Player") + Bar("Enemy") + "</node>";
    xml +=
        "<node name=\"FightLog\"><ScrollRect content=\"Viewport/Content\"/>"
        "<node name=\"Viewport\" w=\"700\" h=\"500\"><node name=\"Content\" w=\"700\" "
        "h=\"500\"><Text text=\"\"/></node>"
        "</node><node name=\"Scrollbar Vertical\"><Scrollbar/></node></node>";
    xml += "<node name=\"CutSpeed\"><Dropdown/>" + Label("LabelShow") + "</node>";
    xml += "<node name=\"MapProgress\"><node name=\"Image\"><Image/></node>" + Label("Text") +
           "</node>";
    xml += "<node name=\"Exp\"><node name=\"Image\"><Image/></node>" + Label("Text") + "</node>";
    xml +=
        ButtonNode("HangUp") + ButtonNode("HangUp2") + ButtonNode("Return") + ButtonNode("Query");
    // Ends BGClick. The nodes added from here on are its siblings under Fight, not its children.
    xml += "</node>";
    // Unlike the content of FightLog, which is 500 high from the start, this content begins with
    // height 0.
    xml +=
        "<node name=\"BigLog\"><ScrollRect content=\"Viewport/Content\"/><node name=\"Viewport\" "
        "w=\"700\" h=\"830\">"
        "<node name=\"Content\" w=\"700\" h=\"0\"><Text text=\"\"/></node></node>"
        "<node name=\"Scrollbar Vertical\"><Scrollbar/></node></node>";
    xml += KindList("NormalLevel", false) + KindList("Copy", true) + KindList("Fam", true) +
           KindList("BOSS", true);
    xml += "<node name=\"Collection\" active=\"false\"/>";
    xml += "<node name=\"OutField\" active=\"false\"><node name=\"BGClick\"/></node>";
    xml += "<node name=\"Tip\" active=\"false\">" + Label("Title") + Label("Content") +
           ButtonNode("Sure") + ButtonNode("Add", Label("Text")) + ButtonNode("MoppingUp") +
           "</node>";
    xml += "<node name=\"ClearUp\" active=\"false\"/>";
    xml += "<node name=\"CopyDialog\" active=\"false\"><node name=\"Image\">" + Label("Text") +
           "</node>" + ButtonNode("Sure") + "</node>";
    return xml + "</node>";
}

// The names here are looked up elsewhere: Open loads the screen as "Start 2" and finds "Canvas" as
// a top-level node. Main Camera stands beside the canvas and carries the UIManager and Knapsack
// components that Open and Bag ask for.
std::string GameScreenXml() {
    std::string tabs = "<node name=\"UpFunction\"><node name=\"FunctionBar_Fight\">";
    tabs += ButtonNode("Button");
    // Together with the plain "Button" this makes seven tabs, the last named "Button (6)".
    for (int i = 1; i <= 6; ++i) tabs += ButtonNode("Button (" + std::to_string(i) + ")");
    tabs += "</node></node>";
    const std::string other =
        "<node name=\"Other\" active=\"false\"><node name=\"Set\"><node name=\"Viewport\"><node "
        "name=\"Content\">"
        "<node name=\"AutoReply\"><node name=\"InputField\"><InputField/></node></node>"
        "<node name=\"AddALLCount\"><node name=\"Toggle\"><Toggle/></node></node>"
        "</node></node></node></node>";
    return "<screen name=\"Start 2\"><node name=\"Canvas\" w=\"1080\" h=\"1920\">" +
           FightPanelXml() + tabs + other +
           "<node name=\"DragPanel2\"><node name=\"QueryDrop\"><node "
           "name=\"InputField\"><InputField/></node></node>"
           "</node><node name=\"Top\">" +
           Label("gold") +
           "</node><node name=\"TipPool\"/><node name=\"Panel\" active=\"false\"/></node>"
           "<node name=\"Main Camera\"><UIManager/><HelloBmob/><Knapsack/></node></screen>";
}

std::shared_ptr<core::Player> FighterRole() {
    auto p = std::make_shared<core::Player>();
    p->nickName = "青云子";
    p->artstr = "少林";
    p->level = 40;
    p->equipmentlist[10].use = true;
    p->equipmentlist[10].nickName = "法宝";
    p->attack2 = 100;
    p->defence2 = 10;
    p->maxHp2 = 1000;
    p->hitRate = 100;
    p->dodge = 0;
    p->crit = 10;
    p->critRisistance = 10;
    p->critTime = 2;
    p->finalHit = 1;
    p->reduceHit = 0;
    p->speHitrate = 0;
    p->speDodge = 0;
    p->speCrit = 0;
    p->speExp = 1;
    p->speGold = 1;
    // Energy starts full. The food tests lower the maximum afterwards, because the daily food cap
    // is derived from it.
    p->Energy(86400);
    p->Maxenergy(86400);
    // Plain attacks at level 0: no level factor on the attack.
    for (core::Skill& s : p->skill) {
        s = core::Skill{};
        s.Level(0);
    }
    return p;
}

// Shares its id and name with a row of the packaged table but sets no drop list, so a reward test
// fills in the entries it wants. Health and maximum are equal: the monster starts unhurt.
core::Monster PlainMonster() {
    core::Monster m;
    m.id = "1000001";
    m.nickName = "野兔";
    m.level = 1;
    m.attack2 = 50;
    m.defence2 = 20;
    m.maxHp2 = 500;
    m.hp = 500;
    m.hitRate = 100;
    m.dodge = 0;
    m.crit = 10;
    m.critRisistance = 10;
    m.critTime = 1.5f;
    m.skill = "撕咬";
    m.Gold(3);
    m.Exp(7);
    return m;
}

void FightStage::SetUp() {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    // The screen XML names components such as StartBattle and Knapsack, so their types are
    // registered before Open loads it.
    ui::RegisterUiComponents();
    items::RegisterItemsComponents();
    combat::RegisterCombatComponents();
    ComposeNeighbours();
    Tables().MakeCurrent();
    // Reads the member on each call, so a test moves the game clock simply by assigning to now.
    game->cloud->nowtimeFn = [this] { return now; };

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name keep parallel runs apart: with process id 4242,
    // Drops.FoodEnergyValues gets xiuxian_combat_4242_Drops_FoodEnergyValues.
    folder = std::filesystem::temp_directory_path() /
             ("xiuxian_combat_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
              info->name());
    // A run that died before TearDown may have left a folder of this name, and its old save must
    // not reach this test.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    services::Services().localSave().Configure(folder.string(), &saveSettings, &files);
    services::Services().localSave().GetFilepath("data2.xml");

    resources.AddXml("Screens/Start 2", GameScreenXml());
    engine::Services s;
    s.resources = &resources;
    s.settings = &settings;
    s.clipboard = &clipboard;
    s.quit = &quit;
    s.clock = &clock;
    // The default source has a fixed seed, which keeps runs repeatable. A test may put its own
    // source in its place through the runtime's services.
    s.random = &seeded;
    s.dataFolder = folder.string();
    s.deviceId = "a1b2c3d4e5f6a7b8";
    runtime = std::make_unique<engine::Runtime>(s);
    driver = std::make_unique<engine::Driver>(*runtime);
    // Makes the fighter the live role that role() returns, until the scope is reset.
    scope = std::make_unique<core::LiveRole::Scope>(FighterRole());
}

// Runs in the reverse order of SetUp: the driver refers to the runtime, so it goes first. The save
// service drops its pointers to the fixture's settings and files before the folder is deleted.
void FightStage::TearDown() {
    scope.reset();
    driver.reset();
    runtime.reset();
    game.reset();
    services::Services().localSave().Configure("", nullptr, nullptr);
    services::Services().localSave().SetPath("");
    services::Services().localSave().Reset();
    std::filesystem::remove_all(folder);
    engine::Log::SetSink(nullptr);
}

// The battle and the bag are components of this screen, so a test calls this before battle() or
// Bag(). One frame runs between loading and Register.
combat::StartBattle& FightStage::Open() {
    std::string error;
    EXPECT_TRUE(runtime->LoadScreenNow("Start 2", &error)) << error;
    ui::ScreenHub* hub = services::Services().Live<ui::ScreenHub>();
    EXPECT_NE(hub, nullptr);
    if (hub) hub->Init();
    // The manager's paths start at the main canvas, as game start sets them.
    if (ui::UIManager* ui = services::Services().Live<ui::UIManager>())
        ui->tran = runtime->FindTopLevel("Canvas");
    runtime->Step();
    combat::StartBattle* b = services::Services().Live<combat::StartBattle>();
    EXPECT_NE(b, nullptr);
    b->Register();
    return *b;
}

// The small tolerance prevents an extra frame from rounding. If frames lasted 0.1, ten of them
// would add up to 0.9999999999999999, and a plain comparison with 1 would run an eleventh. The
// play clock has to be moving, or the target is not reached.
void FightStage::Play(double seconds) {
    const double until = runtime->time().time + seconds;
    while (runtime->time().time + 1e-9 < until) runtime->Step();
}

// Returns a reference into the shared tables. An unknown id records a failure and yields an empty
// static row, which outlives the call, so the reference stays valid while the test carries on.
const core::Map& FightStage::Stage(const std::string& id) {
    for (const core::Map& m : Tables().map)
        if (m.id == id) return m;
    ADD_FAILURE() << "no stage " << id << " in the packaged table";
    static core::Map none;
    return none;
}

// A missing label gives a marker with its path, so a failed comparison shows the wrong path
// instead of looking like an empty text.
std::string FightStage::Label(const std::string& path) {
    std::optional<std::string> t = driver->ReadRawText(path);
    return t ? *t : "<no label " + path + ">";
}

// A path that leads nowhere also counts as inactive, so a false result alone does not prove that
// the node exists.
bool FightStage::Active(const std::string& path) {
    std::optional<bool> a = driver->IsActive(path);
    return a.value_or(false);
}

// Also returns "" when the open dialog has no text at Image/Text, so an empty result covers more
// than a closed dialog.
std::string FightStage::LastDialog() {
    ui::ScreenHub* hub = services::Services().Live<ui::ScreenHub>();
    engine::Node* dialog = hub ? hub->go.get() : nullptr;
    if (!dialog || !dialog->activeSelf()) return "";
    engine::Node* label = dialog->Find("Image/Text");
    auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "";
}

std::string FightStage::BigLog() {
    ui::ScreenHub* hub = services::Services().Live<ui::ScreenHub>();
    engine::Text* log = hub ? hub->Content() : nullptr;
    return log ? log->text : "";
}

// Gives the first stack with that name. The pointer leads into the bag's own list: changes through
// it are real, and it goes stale once the entry is removed.
core::Item* FightStage::Bag(const std::string& name) {
    if (!services::Services().Live<items::Knapsack>()) return nullptr;
    for (core::Item& it : services::Services().Live<items::Knapsack>()->itemList)
        if (it.nickName == name) return &it;
    return nullptr;
}

}  // namespace combattest
