// Reachability between the game code and its screens: every node path the code looks up
// literally is in the screen or template it is looked up in, every button the code binds
// is a button there, and every button of the screens is bound (by the code or by a
// designer action). A lookup that finds nothing fails silently in the game (the button
// does nothing, the label never changes), so only this scan notices it.
//
// The scan reads the sources of the game's folders for calls of the lookups with a
// literal path, and knows where each lookup starts:
//   StartBattle::At, SetFill            below the fight node "Canvas/Fight"
//   StartBattle::Canvas, Sweeps::ToggleOn  below "Canvas", then from the screen's root
//   UIManager::FindNode (and the panels' Find, Label, Show that go through it)
//                                       below the manager's node, then below "Canvas"
//   ScreenHub::FindUi                   below "Canvas", then below the hub's node
//   LoginRole::HubNode                  below the login screen's canvas
//   FindObject                          a node of that name anywhere
//   node->Find, ButtonAt(root, ...), Bind(root, ...)
//                                       below some node of a screen or template
// Paths built at run time are listed in BuiltPaths by hand; parts not built yet are in
// the allow-lists with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace {

namespace fs = std::filesystem;

// One node of a screen or template tree, reduced to what the checks need: its name, its place in
// the tree, and whether a click on it is handled. The button and designerAction flags come from
// the XML in Build; bound starts false and is set later by the test that resolves the binding
// lookups.
struct XNode {
    std::string name;
    std::string file;
    // Plain back pointer to the node that owns this one, null on the root of a file. It stays
    // valid because nodes live on the heap and belong to their parent's children list, so moving a
    // unique_ptr does not move the node it points to.
    XNode* parent = nullptr;
    std::vector<std::unique_ptr<XNode>> children;
    bool button = false;
    bool designerAction = false;  // a Button with hide= or show=
    // Set once a lookup that binds a handler resolves to this node. Those lookups must be resolved
    // before the flag is read, or handled buttons would be reported as unbound.
    bool bound = false;

    // Exact, case-sensitive match on the direct children in document order. Of two siblings with
    // the same name the later one cannot be reached by path, so a handler bound by path goes to
    // the first. Returns null when no child has the name.
    XNode* Child(const std::string& n) const {
        for (const auto& c : children)
            if (c->name == n) return c.get();
        return nullptr;
    }
    // As the engine resolves a path: one child name per segment, the first match.
    XNode* Find(const std::string& path) {
        // Walks one segment at a time and gives up with null at the first missing name. It does
        // not backtrack: if the first child called A has no child B, a second sibling A that has
        // one is not tried.
        XNode* at = this;
        std::size_t start = 0;
        // The test is <= so that a path ending in a slash still gets a last round with an empty
        // segment: for "A/" the second round starts at 2, which equals the size, finds no further
        // slash and stops with A as the result.
        while (at && start <= path.size()) {
            std::size_t slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            // Empty segments are skipped, so "A//B" resolves like "A/B" and an empty path gives
            // the node itself. It also means that a node without a name can't be reached by any
            // path.
            if (!part.empty()) at = at->Child(part);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return at;
    }
    // Builds the path from the bottom up and leaves out the root, whose name is empty: the loop
    // stops at the node that has no parent. A button two levels down thus reads
    // "Canvas/Fight/Return", with the top-level node included, and entries in kNotBuiltButtons
    // have to be written in that form.
    std::string Path() const {
        std::string p = name;
        for (const XNode* n = parent; n && n->parent; n = n->parent) p = n->name + "/" + p;
        return p;
    }
    // Visits the node itself first and then its children in document order, so results collected
    // through it follow the order of the XML. The callback gets a mutable reference but must not
    // add or remove children, since the loop is iterating over that list.
    void Each(const std::function<void(XNode&)>& fn) {
        fn(*this);
        for (auto& c : children) c->Each(fn);
    }
};

// Copies the children of an XML element into the tree, recursively. A "node" element becomes a
// child, while a "Button" element is a component and only sets flags on the node that contains it.
// Elements with other tags are passed over together with what they contain.
void Build(const pugi::xml_node& xml, XNode& into) {
    for (pugi::xml_node child : xml.children()) {
        const std::string tag = child.name();
        if (tag == "node") {
            auto n = std::make_unique<XNode>();
            // A missing name attribute yields an empty string in pugixml, not an error, so such a
            // node is kept in the tree and Each still visits it.
            n->name = child.attribute("name").value();
            // The file name is handed down from the parent, so it has to be set before the
            // recursion below, just as Load sets it on the root before the first call. Failure
            // messages use it to say which screen or template a node is from.
            n->file = into.file;
            n->parent = &into;
            Build(child, *n);
            into.children.push_back(std::move(n));
        } else if (tag == "Button") {
            into.button = true;
            // What counts is that one of the two attributes is present, whatever its value,
            // because a pugixml attribute converts to true when it exists. Such a button does its
            // work without a handler in code, so the check for unbound buttons leaves it out.
            into.designerAction = child.attribute("hide") || child.attribute("show");
        }
    }
}

// Reads one screen or template below the resource folder into a tree of its own. The strings are
// copied, so the tree outlives the pugixml document, which is gone when this function returns.
std::unique_ptr<XNode> Load(const std::string& relative) {
    const fs::path file = fs::path(XIUXIAN_RESOURCE_DIR) / relative;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(file.c_str());
    // EXPECT is used because gtest's ASSERT macros can't be used in a function that returns a
    // value. After a failed load the function goes on with whatever was parsed, possibly nothing,
    // so one unreadable file also shows up as many lookups that find nothing.
    EXPECT_TRUE(parsed) << file << ": " << parsed.description();
    auto root = std::make_unique<XNode>();
    root->file = relative;
    // The document element itself becomes the nameless root: its own tag and name are not
    // recorded, and its direct children, such as "Canvas" or "Main Camera", are the first segment
    // of a path from the root.
    Build(doc.document_element(), *root);
    return root;
}

// One place in the code that looks a node up. The fn field decides in Resolve where the path
// starts, so it holds a kind of lookup more than a function name: ScanSources rewrites it to
// "FindNode" or "Relative" where the called name alone does not tell.
struct Lookup {
    std::string fn;     // the lookup called
    std::string path;   // the literal path
    std::string where;  // file:line
    bool binds;         // the node found gets a click handler
};

// Binary mode keeps the bytes as they are on disk, so match offsets refer to the text as stored. A
// file that can't be opened gives an empty string, which simply produces no matches.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int LineOf(const std::string& text, std::size_t at) {
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Collects lookups with three patterns run over the raw text of each source file: lookups by name,
// helpers that take a root and a path, and the panel kit's helpers. The fn and binds fields are
// settled here from the helper, the file and what surrounds the call, so that Resolve needs no
// knowledge of the sources.
std::vector<Lookup> ScanSources() {
    // The game's sources sit beside its resources folder.
    const fs::path source = fs::path(XIUXIAN_RESOURCE_DIR).parent_path();
    // lookup("path", optionally as the argument of a binding helper, and
    // helper(root, "path"; a literal followed by "+" is the head of a built path.
    const std::regex call(
        R"(((?:OnClick|Rebind|ButtonAt|Bind|SetInteractable)\(\s*)?(\b[A-Za-z_]\w*\s*(?:\.|->)\s*)?\b(At|SetFill|Canvas|FindNode|Label|Show|ToggleOn|FindUi|HubNode|Find|FindObject)\(\s*"((?:[^"\\]|\\.)*)\"(\s*\+)?)");
    // The first argument must be a plain identifier, so a call whose root is a longer expression
    // is not matched here. In all three patterns the closing quote is written as \" because it
    // follows a parenthesis, and a bare )" would end the C++ raw string early.
    const std::regex rooted(
        R"(\b(ButtonAt|Bind|LabelAt)\(\s*[A-Za-z_]\w*\s*,\s*"((?:[^"\\]|\\.)*)\")");
    // The panels of ui/ look up and bind below the main canvas through their own kit
    // (ui/panel_kit): Bind("path", handler) and the path helpers.
    const std::regex kit(
        R"(\b(Bind|Show|Shown|SetText|TextOf|ToggleAt|InputAt)\(\s*"((?:[^"\\]|\\.)*)\"(\s*\+)?)");
    // The same path may be recorded many times, once per place that looks it up. That is wanted:
    // each entry carries its own file and line for the report, and resolving a path again changes
    // nothing.
    std::vector<Lookup> found;
    // Folders outside this list, such as modes, pets, guild, domain and partner, are not read, so
    // their lookups are checked through their rows in BuiltPaths. A folder that is renamed must be
    // renamed here too: the directory iterator throws when the folder does not exist, which fails
    // the test.
    for (const char* folder : {"ui", "items", "combat", "cloud", "data", "activities"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp") continue;
            // The file is matched as one string, not line by line, because the patterns allow
            // white space, newlines included, between the parts of a call that the formatter has
            // wrapped.
            const std::string text = ReadFile(entry.path());
            const std::string file = fs::relative(entry.path(), source).string();
            // In a match, group 1 is a helper wrapped around the lookup, 2 the object it is called
            // on, 3 the lookup, 4 the path and 5 a plus sign after the literal. For
            // OnClick(fight.At("Copy/Up") they are "OnClick(", "fight.", "At" and "Copy/Up", with
            // group 5 unmatched.
            for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
                 it != std::sregex_iterator(); ++it) {
                const std::smatch& m = *it;
                // The head of a path built at run time: listed in BuiltPaths.
                if (m[5].matched) continue;
                std::string fn = m[3].str();
                // Group 2 takes a simple name followed by a dot or an arrow. It can't match after
                // a closing parenthesis, so for panels().Find the match starts at Find itself.
                // That is why the nine characters in front are compared with "panels()." below,
                // after a check that there are nine, without which the subtraction would go below
                // zero.
                const bool qualified = m[2].matched;
                // A bare Find in the panels that look up through the manager; any other
                // Find is relative to a node the code holds.
                // A panel looked up by name in the services context is no node.
                if (fn == "Find" && m.position(0) >= 9 &&
                    text.compare(static_cast<std::size_t>(m.position(0)) - 9, 9, "panels().") == 0)
                    continue;
                // The kit's At of the ui panels is below the main canvas.
                if (fn == "At" && file.rfind("ui/", 0) == 0) fn = "FindNode";
                // Find is the one name whose starting point depends on the caller. Called on an
                // object it becomes "Relative"; called bare it means the manager's lookup in two
                // known files and is "Relative" elsewhere. Another panel that gets a bare Find
                // going through the manager has to be added to this condition.
                if (fn == "Find") {
                    const bool viaManager = !qualified && (file == "combat/heart_controller.cpp" ||
                                                           file == "ui/load_config_panel.cpp");
                    fn = viaManager ? "FindNode" : "Relative";
                }
                // Label and Show are common names, and from this pattern they are taken as node
                // lookups in one file alone. In ui/ and activities/ a Show with a literal path is
                // picked up by the kit pattern further down instead.
                if ((fn == "Label" || fn == "Show") && file != "combat/heart_controller.cpp")
                    continue;
                // The position is that of the whole match, so for a wrapped lookup the line
                // reported is the one where the outer helper begins. The lookup binds when it
                // stands inside OnClick, Rebind, ButtonAt or Bind; inside SetInteractable the node
                // has to exist but does not count as handled.
                found.push_back(
                    {fn, m[4].str(),
                     file + ":" +
                         std::to_string(LineOf(text, static_cast<std::size_t>(m.position(0)))),
                     m[1].matched && m[1].str().rfind("SetInteractable", 0) != 0});
            }
            // The kit's names mean paths below the main canvas in these two folders, so the
            // pattern is not applied to the others. The slash in the prefix keeps a folder whose
            // name merely starts with "ui" from matching.
            if (file.rfind("ui/", 0) == 0 || file.rfind("activities/", 0) == 0) {
                for (auto it = std::sregex_iterator(text.begin(), text.end(), kit);
                     it != std::sregex_iterator(); ++it) {
                    const std::smatch& m = *it;
                    // Only the head of the path is in the literal here, and on its own it would
                    // name the wrong node or none. The full paths belong in BuiltPaths.
                    if (m[3].matched) continue;  // a built path
                    // Of the kit's helpers Bind alone attaches a handler. The rest, such as
                    // SetText or InputAt, require the node to exist but leave it unbound, so a
                    // button that is merely shown or captioned still counts as missing its
                    // handler.
                    found.push_back(
                        {"FindNode", m[2].str(),
                         file + ":" +
                             std::to_string(LineOf(text, static_cast<std::size_t>(m.position(0)))),
                         m[1].str() == "Bind"});
                }
            }
            // These helpers get their root as a variable whose node can't be known from the text,
            // hence "Relative": Resolve then tries the path from the nodes of the templates and
            // screens. Here ButtonAt counts as binding just like Bind, and LabelAt does not.
            for (auto it = std::sregex_iterator(text.begin(), text.end(), rooted);
                 it != std::sregex_iterator(); ++it) {
                const std::smatch& m = *it;
                const std::string fn = m[1].str();
                found.push_back(
                    {"Relative", m[2].str(),
                     file + ":" +
                         std::to_string(LineOf(text, static_cast<std::size_t>(m.position(0)))),
                     fn != "LabelAt"});
            }
        }
    }
    return found;
}

// Paths the code builds at run time (concatenations, lists walked in a loop, paths held
// in constants or variables before the lookup), with the lookup they go through.
std::vector<Lookup> BuiltPaths() {
    // The rows are kept by hand, and nothing compares them with the source file they name. When a
    // loop bound, a node name or a binding changes there, the row must change too: a missing row
    // leaves its button reported as unbound, and a row left behind keeps its button counted as
    // handled.
    std::vector<Lookup> out;
    // The where argument holds just a file name, without a line, since the path is put together
    // over several statements. The last argument says whether the code attaches a click handler,
    // and with it the node must carry a Button.
    auto add = [&](const char* fn, const std::string& path, const char* where, bool binds) {
        out.push_back({fn, path, where, binds});
    };
    // Four stage lists share one layout. Each gives 3 navigation buttons and 12 entries with 3
    // rows apiece, so 39 rows per kind and 156 in all. For kind "Fam" and j = 3 the rows are
    // "Fam/NormalLevelItem3", that path with "/Text", and that path with "/Text (1)".
    for (const char* kind : {"NormalLevel", "Copy", "Fam", "BOSS"}) {
        const std::string k = kind;
        for (const char* b : {"/Down", "/Up", "/Return"})
            add("At", k + b, "combat/start_battle.cpp", true);
        for (int j = 0; j < 12; ++j) {
            const std::string item = k + "/NormalLevelItem" + std::to_string(j);
            add("At", item, "combat/stage_select.cpp", true);
            add("At", item + "/Text", "combat/stage_select.cpp", false);
            add("At", item + "/Text (1)", "combat/stage_select.cpp", false);
        }
    }
    // Each tab name stands for two nodes: the page directly below the canvas, which is shown and
    // hidden and needs no handler, and the button in the bar of the same name, which does.
    for (const char* tab : {"Fight", "Role", "Article", "Shop", "Other"}) {
        add("FindNode", tab, "ui/ui_manager_navigation.cpp", false);
        add("FindNode", std::string("DownFunction/") + tab, "ui/ui_manager_navigation.cpp", true);
    }
    // The partner's tabs and its way out, bound below the partner root "Partner".
    for (const char* tab : {"Fight", "Role", "Bag", "Gang", "Pet", "Other"})
        add("FindNode", std::string("Partner/DownFunction/") + tab, "partner/shell.cpp", true);
    // The partner's battle page (partner/battle.cpp, below "Partner/Fight"), its role page
    // and head panel (partner/shell.cpp, partner/interface.cpp).
    {
        // These prefixes are written out in full because Resolve starts a "FindNode" path at the
        // manager's node or the canvas, while the partner's own code starts from its panel roots.
        const std::string f = "Partner/Fight/";
        for (const char* b :
             {"Return", "Fighting/ReturnYC", "Fighting/MonsterAtt", "Fighting/ViewMonsterAtt",
              "Fighting/Bag", "Fighting/Next", "Fighting/ScreenExtinction", "Fighting/Exit",
              "Fighting/HangUpModel/Button", "SelectCopyMonster/FunctionButton/OneClear",
              "SelectBOSSMonster/FunctionButton/OneClear"})
            add("FindNode", f + b, "partner/battle.cpp", true);
        // The six tab names have to match the node names letter for letter, as Child compares
        // exactly. The same holds for odd spellings elsewhere in these rows, such as "RolePanle",
        // "Panle_12", "Cureent" or "PKPAnel": correcting one here without the screen would make
        // the lookup fail.
        for (const char* tab : {"Normal", "Copy", "BOSS", "MiJing", "OutFile", "Help"})
            add("FindNode", f + "TopFunction/" + tab, "partner/battle.cpp", true);
        for (const char* list :
             {"NormalPanel", "SelectNormalMonster", "SelectCopyMonster", "SelectBOSSMonster"})
            add("FindNode", f + list + "/Close", "partner/battle.cpp", true);
        for (int p = 0; p < 12; ++p)
            add("FindNode", f + "NormalPanel/NormalItem" + std::to_string(p), "partner/battle.cpp",
                true);
        // The loop limits are the number of entries in each list on the screen: 5 for the normal
        // list here, 7 for the copy and boss lists below. If a limit is too high the extra paths
        // are reported as finding nothing; if it is too low the remaining buttons are reported as
        // unbound.
        for (int q = 0; q < 5; ++q)
            add("FindNode", f + "SelectNormalMonster/SelectMonster" + std::to_string(q) + "/Battle",
                "partner/battle.cpp", true);
        for (const char* list : {"SelectCopyMonster", "SelectBOSSMonster"})
            for (int q = 0; q < 7; ++q)
                add("FindNode", f + list + "/SelectMonster" + std::to_string(q) + "/Battle",
                    "partner/battle.cpp", true);
        // These names carry two digits, so numbers below 10 get a leading zero: k = 3 gives
        // "Equipment_03/ButtonNoText" and k = 11 gives "Equipment_11/ButtonNoText".
        for (int k = 0; k < 12; ++k)
            add("FindNode",
                std::string("Partner/Role/RolePanle/Equipment/Equipment_") + (k < 10 ? "0" : "") +
                    std::to_string(k) + "/ButtonNoText",
                "partner/shell.cpp", true);
        for (const char* b : {"Partner/TopUI/Icon", "Partner/HeadBG/ID", "Partner/HeadBG/Close",
                              "Partner/ShowEquipment/Close"})
            add("FindNode", b, "partner/shell.cpp", true);
        for (const char* b : {"Skill", "Job", "VIP", "ZhuFu"})
            add("FindNode", std::string("Partner/Role/TopFunction/") + b, "partner/interface.cpp",
                true);
        for (const char* page : {"SkillPanel", "JobPanel", "VIPPanel", "ZhuFuPanel"})
            add("FindNode", std::string("Partner/Role/") + page + "/Close", "partner/interface.cpp",
                true);
        add("FindNode", "Partner/Role/ZhuFuPanel/Sign", "partner/interface.cpp", true);
        // The cave abode (partner/cave_abode.cpp) and its shop (partner/shop.cpp).
        const std::string o = "Partner/Other/";
        for (const char* b : {"TopFunction/DongFu", "DongFuPanel/ArtifactLV",
                              "DongFuPanel/JobChange", "DongFuPanel/Shop", "DongFuPanel/Closed"})
            add("FindNode", o + b, "partner/cave_abode.cpp", true);
        // The zero is part of the literal here, which gives "Button_00" to "Button_07". That works
        // for one-digit numbers; a list reaching 10 needs the conditional zero used for the
        // equipment slots above.
        for (int g = 0; g < 8; ++g)
            add("FindNode", o + "GemMerge/Button_0" + std::to_string(g), "partner/cave_abode.cpp",
                true);
        for (const char* tab :
             {"Collection", "Equipment", "Prop", "Gem", "Material", "Book", "Other"})
            add("FindNode", o + "LSShop/TopFunction/" + tab, "partner/shop.cpp", true);
        for (const char* b :
             {"DownPage", "UpPage", "Close", "ShowShopItem/BuyOne", "ShowShopItem/BuyTen",
              "ShowShopItem/BuyHundred", "ShowShopItem/Close"})
            add("FindNode", o + "LSShop/" + b, "partner/shop.cpp", true);
        // The handler sits on the Icon child and not on the cell, so the cell itself needs no
        // Button. The 42 cells are numbered from 0 without padding, "Prop0" to "Prop41".
        for (int c = 0; c < 42; ++c)
            add("FindNode", o + "LSShop/PropGroup/Prop" + std::to_string(c) + "/Icon",
                "partner/shop.cpp", true);
        // The worn slot's enhancement view and its blessing list (partner/enhancement.cpp).
        const std::string en = "Partner/ShowEquipment/EnhanceEquipment/";
        for (const char* b : {"BG", "Panel/Sure", "Panel/BlessingProp", "Panel/Return"})
            add("FindNode", en + b, "partner/enhancement.cpp", true);
        // Unlike the gem buttons of the cave abode, these numbers have no leading zero: the list
        // runs from "Button_0" to "Button_11".
        for (int i = 0; i < 12; ++i)
            add("FindNode", en + "Panel/SelectBless/Button_" + std::to_string(i),
                "partner/enhancement.cpp", true);
        // The faction war's buttons, bound below its panel (partner/faction_war.cpp).
        for (const char* b :
             {"BattleMore", "RankIndex", "Sign", "RankPanel/RankPanel/ReturnPanel/Close"})
            add("FindNode", std::string("Partner/Fight/MiJingPanel/FengYunZBPanel/") + b,
                "partner/faction_war.cpp", true);
    }
    // The partner's secret-realm panel's mode buttons (partner/secret_realm.cpp).
    for (const char* mode : {"LingShouTa", "FengYunZB", "NiHongDao"})
        add("FindNode", std::string("Partner/Fight/MiJingPanel/TopFunction/") + mode,
            "partner/secret_realm.cpp", true);
    add("FindNode", "Partner/Fight/MiJingPanel/FunctionButton/Return", "partner/secret_realm.cpp",
        true);
    for (const char* b : {"Battle", "Clear"})
        add("FindNode", std::string("Partner/Fight/MiJingPanel/LingShouTa/") + b,
            "partner/beast_tower.cpp", true);
    // The role page's skill, rank and VIP sub-pages, the job choice and the settings panel.
    {
        const std::string skill = "Partner/Role/SkillPanel/";
        // The same button names occur twice, on the page and again inside the chooser. For k = 2
        // the part "SkillGroup/Button_02" is added below SkillPanel and below
        // SkillPanel/SelectSkill, each with its Text child, so one round adds four rows.
        for (int k = 0; k < 5; ++k) {
            const std::string b = "SkillGroup/Button_0" + std::to_string(k);
            add("FindNode", skill + b, "partner/skills.cpp", true);
            add("FindNode", skill + b + "/Text", "partner/skills.cpp", false);
            add("FindNode", skill + "SelectSkill/" + b, "partner/skills.cpp", true);
            add("FindNode", skill + "SelectSkill/" + b + "/Text", "partner/skills.cpp", false);
        }
        add("FindNode", skill + "Introduce/Upgrade", "partner/sub_page.hpp", true);
        add("FindNode", skill + "Introduce/Text", "partner/skills.cpp", false);
        add("FindNode", skill + "SelectSkill", "partner/skills.cpp", false);
        for (const char* page : {"JobPanel", "VIPPanel"})
            add("FindNode", std::string("Partner/Role/") + page + "/Upgrade",
                "partner/sub_page.hpp", true);
        for (const char* label : {"Introduce/Text", "Left/Text", "Right/Text"})
            add("FindNode", std::string("Partner/Role/JobPanel/") + label, "partner/jobs.cpp",
                false);
        for (const char* label : {"GM/Text", "LS/Text"})
            add("FindNode", std::string("Partner/Role/VIPPanel/") + label, "partner/vip.cpp",
                false);
        // Both the job's node and the BG below it are bound, so both must carry a Button. Marking
        // one does not cover the other, as the bound flag belongs to a single node and is not
        // passed on to its children.
        for (const char* job : {"AttackJob", "DefenceJob", "HPJob"}) {
            const std::string b = std::string("Partner/OtherPanel/SelectJob/") + job;
            add("FindNode", b, "partner/jobs.cpp", true);
            add("FindNode", b + "/BG", "partner/jobs.cpp", true);
        }
        for (const char* b : {"Sign", "BlackFix"})
            add("FindNode", std::string("Partner/SettingPanel/") + b, "partner/sign.cpp", true);
        add("FindNode", "Partner/SettingPanel/Sign/Text", "partner/sign.cpp", false);
    }
    // The sea boss's panel and its detail panel (partner/sea_boss.cpp).
    for (const char* b : {"JapanCopy/Battle", "JapanCopyPanel/Close", "JapanCopyPanel/Attack"})
        add("FindNode", std::string("Partner/Fight/MiJingPanel/") + b, "partner/sea_boss.cpp",
            true);
    // The partner's gem panel (below "Partner/ShowEquipment/GemPanel") and its gem
    // conversion (below "Partner/OtherPanel/GemChange").
    {
        const std::string g = "Partner/ShowEquipment/GemPanel/";
        // The sockets count from 1, "Gem_01" to "Gem_09", whereas the chooser's buttons below
        // count from 0. Three buttons for each of the nine sockets make 27 rows.
        for (int k = 1; k <= 9; ++k)
            for (const char* b : {"/Remove", "/Set", "/Change"})
                add("FindNode", g + "Panel/Gem_0" + std::to_string(k) + b,
                    "partner/gem_sockets.cpp", true);
        for (int i = 0; i < 7; ++i)
            add("FindNode", g + "Panel/SelectGem/Button_0" + std::to_string(i),
                "partner/gem_sockets.cpp", true);
        for (const char* b : {"BG", "Return", "OneKeySet", "OneKeyRemove"})
            add("FindNode", g + b, "partner/gem_sockets.cpp", true);
        const std::string c = "Partner/OtherPanel/GemChange/";
        // The 30 buttons follow the "Button (n)" pattern with a space before the parenthesis, from
        // "Button (0)" to "Button (29)". The space is part of the name and must be kept.
        for (int i = 0; i < 30; ++i)
            add("FindNode", c + "SelectPanel/Button (" + std::to_string(i) + ")",
                "partner/gem_change.cpp", true);
        for (const char* b : {"Return", "Attack", "Defence", "HP"})
            add("FindNode", c + b, "partner/gem_change.cpp", true);
    }
    // The partner's bag page (below "Partner/Bag"), its item view and the piece view's
    // button group (partner/bag_panel.cpp).
    {
        const std::string b = "Partner/Bag/";
        for (const char* tab :
             {"Collection", "Equipment", "Prop", "Gem", "Material", "Book", "Other"})
            add("FindNode", b + "TopFunction/" + tab, "partner/bag_panel.cpp", true);
        for (int i = 0; i < 42; ++i)
            add("FindNode", b + "PropGroup/Image_" + std::to_string(i) + "/Icon",
                "partner/bag_panel.cpp", true);
        for (const char* n : {"UpPage", "DownPage", "Sort", "SetBag", "SetBagPanel/Clear100",
                              "SetBagPanel/Clear999", "SetBagPanel/Close"})
            add("FindNode", b + n, "partner/bag_panel.cpp", true);
        // The first mode is spelled "Defalut" because the text has to equal the name of the node
        // on the screen.
        for (const char* mode : {"Defalut", "Level", "Quality", "Type"})
            add("FindNode", b + "Sort/SortPanel/" + mode, "partner/bag_panel.cpp", true);
        for (int q = 1; q <= 5; ++q)
            add("FindNode", b + "SetBagPanel/Clear" + std::to_string(q), "partner/bag_panel.cpp",
                true);
        for (const char* n : {"Use", "Sell", "Strong", "Gem", "UpStar", "Lock", "ResetLV"})
            add("FindNode", std::string("Partner/ShowEquipment/Buttons/") + n,
                "partner/bag_panel.cpp", true);
        for (const char* n : {"Collection", "Use", "Close"})
            add("FindNode", std::string("Partner/ShowItem/") + n, "partner/bag_panel.cpp", true);
    }
    // These four are listed as looked up but not bound, so the rows prove that the nodes exist and
    // leave it to other lookups to supply their handlers. The first has no number in its name,
    // which is why they are a list and not a loop.
    for (const char* b : {"Button", "Button (1)", "Button (2)", "Button (3)"})
        add("FindNode", std::string("UpFunction/FunctionBar_Fight/") + b,
            "ui/ui_manager_navigation.cpp", false);
    // The range includes 8, so each of the two grids has nine entries, numbered 0 to 8.
    for (int k = 0; k <= 8; ++k) {
        add("FindNode", "Role/TheHeart/HeartItem (" + std::to_string(k) + ")",
            "combat/heart_controller.cpp", true);
        add("FindNode", "Role/Skill/SkillList (1)/Skill5 (" + std::to_string(k) + ")",
            "combat/heart_controller.cpp", true);
    }
    for (int i = 1; i <= 10; ++i) {
        add("FindNode", "Role/Skill/Skill" + std::to_string(i), "combat/heart_controller.cpp",
            true);
        add("FindNode", "Role/Skill/Skill" + std::to_string(i) + "/Text",
            "combat/heart_controller.cpp", false);
    }
    for (int i = 1; i <= 4; ++i)
        add("FindNode", "Role/ShowHeart/Skill" + std::to_string(i), "combat/heart_controller.cpp",
            true);
    // The pet panel (pets/pet.cpp, pets/pet_training.cpp): every path below "Other/Pet",
    // bound or read by its controller and the assist page.
    {
        const std::string pet = "Other/Pet/";
        // From here on most blocks define a pair of local helpers: bound for nodes that get a
        // handler and read for nodes that are just shown, filled or measured. They hide the last
        // argument of add, so choosing the wrong one changes which of the two checks a row feeds.
        auto bound = [&](const std::string& path) {
            add("FindNode", pet + path, "pets/pet.cpp", true);
        };
        auto read = [&](const std::string& path) {
            add("FindNode", pet + path, "pets/pet.cpp", false);
        };
        for (const char* b : {"Button", "Button (1)", "Button (2)", "Button (3)"})
            bound(std::string("Tabs/") + b);
        for (const char* page : {"PetPeiYang", "PetCall", "PetBody", "PetZhuZhan"}) read(page);
        bound("PetPeiYang/Button (5)");
        for (const char* t :
             {"Icon", "NickName", "ATT6 (1)", "Exp/Image", "Exp/Text", "Level", "ATT3", "ATT6"})
            read(std::string("PetPeiYang/") + t);
        for (const char* b : {"One", "Ten", "Hundred", "Thousand"})
            bound(std::string("PetCall/Cost/") + b);
        read("PetCall/Cost/Text");
        bound("PetCall/CallResult/Close");
        // The empty first suffix stands for the CallResult panel itself, so that the panel and the
        // nodes inside it can share one loop.
        for (const char* t :
             {"", "/Scroll View (1)/Viewport/Content", "/Scroll View (1)/Viewport/Content/Text",
              "/Scroll View (1)/Viewport/Content/Text (1)", "/Scroll View (1)/Scrollbar Vertical"})
            read(std::string("PetCall/CallResult") + t);
        read("PetCall/Scroll View/Scrollbar Vertical");
        // The rows are numbered from 1 to 72. Each has three nodes with handlers, the row itself
        // and its Up and Fight children, and one label, which makes 288 entries for this list.
        for (int k = 1; k <= 72; ++k) {
            const std::string row =
                "PetCall/Scroll View/Viewport/Content/One (" + std::to_string(k) + ")";
            bound(row);
            bound(row + "/Up");
            bound(row + "/Fight");
            read(row + "/Other");
        }
        read("PetBody/Text (1)");
        for (int i = 0; i < 8; ++i) {
            const std::string item = "PetBody/TheHeart/HeartItem (" + std::to_string(i) + ")";
            bound(item + "/Fight (2)");
            read(item + "/Fight (2)/Text");
            read(item + "/Text");
        }
        read("PetZhuZhan/Text");
        for (int i = 0; i < 35; ++i)
            bound("PetZhuZhan/Scroll View/Viewport/Content/Item" + std::to_string(i));
    }
    // The immortal realm (modes/): the gate, the soaring panel and the dungeon on the fight
    // node, their two log panels and the attribute look-up, bound or read by their
    // components.
    {
        // In this block the source is fixed to modes/soar_fight.cpp, so a failure names that file
        // for the gate, the dungeon and the log panels alike.
        auto bound = [&](const std::string& path) {
            add("FindNode", path, "modes/soar_fight.cpp", true);
        };
        auto read = [&](const std::string& path) {
            add("FindNode", path, "modes/soar_fight.cpp", false);
        };
        bound("Fight/BigLog/Soar");
        // This node is outside "Fight": the path has no prefix and starts directly at the
        // manager's node or the canvas.
        bound("SoarMonAtt");
        read("SoarMonAtt/Text");
        for (const char* b : {"Return", "OneKey"}) {
            bound(std::string("Fight/SoarPanel/") + b);
            bound(std::string("Fight/XianJieFubenPanel/") + b);
        }
        for (int j = 0; j < 12; ++j) {
            const std::string item = "Fight/SoarPanel/NormalLevelItem" + std::to_string(j);
            bound(item);
            read(item + "/Text");
            read(item + "/Text (1)");
        }
        for (int j = 0; j < 6; ++j) {
            bound("Fight/XianJieFubenPanel/NormalLevelItem" + std::to_string(j));
            read("Fight/XianJieFubenPanel/NormalLevelItem" + std::to_string(j) + "/Text");
        }
        // Both log panels have the same inner layout, so one list of names serves the two. Note
        // the lower-case j in "XianjieFightLog" against the capital in "XianJieFubenPanel" above;
        // the comparison is case-sensitive, so they are not interchangeable.
        for (const char* log : {"Fight/SoarFightLog/", "Fight/XianjieFightLog/"}) {
            const std::string l = log;
            bound(l + "Return");
            bound(l + "MonAtt");
            for (const char* t :
                 {"Battle/Player/HP", "Battle/Player/Text", "Battle/Player/Name", "Battle/Enemy/HP",
                  "Battle/Enemy/Text", "Battle/Enemy/Name", "FightLog/Viewport/Content",
                  "FightLog/Scrollbar Vertical", "Exp/Image", "Exp/Text"})
                read(l + t);
        }
    }
    // The secret-realm tower (modes/secret_realm_tower.cpp): its level panel, live fight
    // view and query card on the fight node; and the upgrade panels
    // (modes/upgrade_panels.cpp) on their city-panel pages.
    {
        auto bound = [&](const std::string& path) {
            add("FindNode", path, "modes/secret_realm_tower.cpp", true);
        };
        auto read = [&](const std::string& path) {
            add("FindNode", path, "modes/secret_realm_tower.cpp", false);
        };
        const std::string panel = "Fight/XianJieMiJingPanel/";
        for (const char* b : {"Return", "OneKey", "PrevPage", "NextPage"}) bound(panel + b);
        read(panel + "PageText");
        // The panel shows its levels in pages, so the rows cover its ten reusable entries and not
        // the levels of the tower.
        for (int j = 0; j < 10; ++j) {
            const std::string item = panel + "NormalLevelItem" + std::to_string(j);
            bound(item);
            read(item + "/Text");
            read(item + "/Text (1)");
        }
        bound("Fight/BGGClick/Return");
        bound("Fight/BGGClick/Query");
        for (const char* t :
             {"Battle/Player/HP", "Battle/Player/Text", "Battle/Player/Name", "Battle/Enemy/HP",
              "Battle/Enemy/Text", "Battle/Enemy/Name", "FightLog/Viewport/Content",
              "FightLog/Viewport", "FightLog/Scrollbar Vertical"})
            read(std::string("Fight/BGGClick/") + t);
        bound("Fight/ShowMonster");
        read("Fight/ShowMonster/QueryDrop");
        read("Fight/ShowMonster/Text");
        // This helper takes the binds flag as an argument instead of coming as a pair, and adds
        // the city panel prefix, so the paths passed to it start with the page's name.
        auto page = [&](const std::string& path, bool binds) {
            add("FindNode", "Fight/CityPanel/" + path, "modes/upgrade_panels.cpp", binds);
        };
        // The three pages differ in the number of slots and in whether they have a Strong button.
        // FireInfinite gives 52 rows, its 50 slots plus Return and Text; the other two give 213
        // each, 210 slots plus Return, Text and Strong.
        const struct {
            const char* name;
            int slots;
            bool strong;
        } kinds[] = {
            {"FireInfinite", 50, false}, {"HolyAttire", 210, true}, {"Sacraments", 210, true}};
        for (const auto& k : kinds) {
            const std::string name = k.name;
            page(name + "/Return", true);
            page(name + "/Text", false);
            if (k.strong) page(name + "/Strong", true);
            for (int i = 0; i < k.slots; ++i)
                page(name + "/Scroll View/Viewport/Content/Item" + std::to_string(i), true);
        }
        page("SzZhuling/Return", true);
        // On this page the handler is on a Button child of each entry, while on the three pages
        // above the entry itself is the button. The names run from "Item0 (0)" to "Item0 (25)":
        // the first zero is fixed and the number in parentheses counts.
        for (int i = 0; i < 26; ++i) {
            const std::string item =
                "SzZhuling/Scroll View/Viewport/Content/Item0 (" + std::to_string(i) + ")";
            page(item + "/Button", true);
            page(item + "/Button/Text", false);
            page(item + "/Text", false);
        }
    }
    // The tower of heaven (modes/out_field.cpp): its buttons and the fight view "BGClick",
    // bound or read through the panel's own lookups.
    {
        const std::string tower = "Fight/OutField/";
        for (const char* b :
             {"AutoQuick", "StopQuick", "Return", "Enter", "Challenge", "ShopPanel/Potential",
              "BGClick/Return", "BGClick/Return2", "BGClick/Query"})
            add("FindNode", tower + b, "modes/out_field.cpp", true);
        for (const char* t :
             {"Battle/Player/HP", "Battle/Player/Text", "Battle/Player/Name", "Battle/Enemy/HP",
              "Battle/Enemy/Text", "Battle/Enemy/Name", "FightLog/Viewport/Content",
              "FightLog/Scrollbar Vertical", "Exp/Image", "Exp/Text"})
            add("FindNode", tower + "BGClick/" + t, "modes/out_field.cpp", false);
    }
    // The dream realm (modes/dream_land.cpp): each realm's card, built from its kind, and
    // the fight screen "PetLog" through the panel's own lookups.
    {
        const std::string land = "Fight/CityPanel/DreamLand/";
        // Each realm's card has its own set of nodes under a name made from its kind, for example
        // "DreamExp/Key" with a handler and "DreamExp/MapLv" as a label. The empty entry in the
        // inner list checks the card node itself.
        for (const char* kind : {"DreamEquip", "DreamExp", "DreamGold", "DreamYB", "DreamVip"}) {
            const std::string k = land + kind;
            add("FindNode", k + "/Key", "modes/dream_land.cpp", true);
            for (const char* t : {"", "/Key/Text", "/monster", "/name", "/MapLv", "/Text"})
                add("FindNode", k + t, "modes/dream_land.cpp", false);
        }
        for (const char* b : {"OneKey", "Return"})
            add("FindNode", land + b, "modes/dream_land.cpp", true);
        for (const char* b : {"PetLog/Return", "PetLog/Attribute"})
            add("FindNode", b, "modes/dream_land.cpp", true);
        for (const char* t :
             {"Battle/Player/HP", "Battle/Player/Text", "Battle/Player/Name", "Battle/Enemy/HP",
              "Battle/Enemy/Text", "Battle/Enemy/Name", "FightLog/Viewport/Content",
              "FightLog/Scrollbar Vertical", "Exp/Image", "Exp/Text", "MapProgress/Image",
              "MapProgress/Text", "QueryDrop", "QueryDrop/Text"})
            add("FindNode", std::string("PetLog/") + t, "modes/dream_land.cpp", false);
    }
    // The outer-domain hub (domain/out_city.cpp): its doors, named in a list, and the
    // buttons and labels of its own pages, the hall of fame's twenty entries built from
    // their numbers.
    {
        const std::string hub = "Fight/OutCity/";
        for (const char* door :
             {"DuanZao",    "WorldBoss", "Icon",       "Title",     "DreamLand",  "Dragon",
              "Cornucopia", "Baby",      "Sacraments", "FengYun",   "HolyAttire", "FireInfinite",
              "GiveMagic",  "PVP",       "Hof",        "Artifact",  "Boss",       "DeifyRank",
              "Degenerate", "Nobility",  "Disordered", "SzZhuling", "Exit"})
            add("FindNode", hub + door, "domain/out_city.cpp", true);
        const std::string city = "Fight/CityPanel/";
        for (const char* b :
             {"DreamLand/Exp", "DreamLand/Gold", "DreamLand/Equipment", "DreamLand/VIP",
              "DreamLand/Magic", "DreamLand/DreamEquip/Return", "DreamLand/DreamExp/Return",
              "DreamLand/DreamGold/Return", "DreamLand/DreamYB/Return", "DreamLand/DreamVip/Return",
              "PVP/ExChange", "PVP/Return", "Baby/Return", "Baby/tip", "Hof/Return",
              "GiveMagic/Return", "Degenerate/Return"})
            add("FindNode", city + b, "domain/out_city.cpp", true);
        // The ways back of the forge's gem page and equipment panel and of the cornucopia.
        for (const char* b :
             {"DuanZao/GemPanel/Return", "DuanZao/EquipmentPanel/Return", "Cornucopia/Return"})
            add("FindNode", city + b, "domain/out_city.cpp", true);
        add("FindNode", "QiLinHelp/Return", "domain/out_city.cpp", true);
        // Twenty entries named "GemItem0 (0)" to "GemItem0 (19)". Their container's path goes
        // through Viewport and Content, and those levels have to be spelled out because Find does
        // not skip any.
        for (int i = 0; i < 20; ++i) {
            const std::string entry =
                city + "Hof/Viewport/Content/GemItem0 (" + std::to_string(i) + ")";
            add("FindNode", entry + "/Button", "domain/out_city.cpp", true);
            add("FindNode", entry + "/Text", "domain/out_city.cpp", false);
            add("FindNode", entry + "/Text (1)", "domain/out_city.cpp", false);
        }
    }
    // The guild panel (guild/gang_join.cpp, guild/gang_development.cpp): every path below
    // "Role/Gang", bound or read through the panel's own path helper.
    {
        const std::string gang = "Role/Gang/";
        // The helpers take the source file as an argument here because the guild panel is spread
        // over several files. The file has no effect on how the path is resolved; it tells the
        // reader of a failure where to look.
        auto bound = [&](const std::string& path, const char* where) {
            add("FindNode", gang + path, where, true);
        };
        auto read = [&](const std::string& path, const char* where) {
            add("FindNode", gang + path, where, false);
        };
        const char* join = "guild/gang_join.cpp";
        const char* build = "guild/gang_development.cpp";
        for (const char* b : {"Member", "Builds", "Practice", "Set", "Boss", "Shop", "AddGroup",
                              "GangHelp", "Join"})
            bound(std::string("Content/GangList/") + b, join);
        for (const char* b :
             {"Sign/Accept", "Sign/Sign/Sure", "Member/Return", "Member/View/Please",
              "Member/View/ViewGem", "Set/Return", "Set/ChangeName", "Set/ChangeName/BGClick/Sure",
              "Set/TransferMaster", "Set/Dissolution"})
            bound(b, join);
        for (const char* tab : {"Sign", "Content", "Member", "GangRank", "Build", "Practice", "Set",
                                "Endless", "Boss", "Shop"})
            read(tab, join);
        for (const char* r : {"Sign/Text",
                              "Sign/Creat",
                              "Sign/Sign",
                              "Content/Text",
                              "Content/Icon",
                              "Content/Icon/Text",
                              "Content/GangList",
                              "Content/GangList/Text",
                              "GangRank/View",
                              "Member/View",
                              "Member/View/head",
                              "Member/View/head/Text",
                              "Member/View/introduce",
                              "Member/Viewport/Content",
                              "Set/LimitLevel/InputField",
                              "Set/Notice/InputField",
                              "Set/BossLV/InputField",
                              "Set/BossLV/Scroll View",
                              "Set/ChangeName/BGClick",
                              "Set/ChangeName/BGClick/Title",
                              "Set/ChangeName/BGClick/InputField"})
            read(r, join);
        for (const char* b : {"Level", "Gold", "Shop", "Attack", "Defence", "HP", "Money",
                              "Hitrate", "Dodge", "Crit", "Exp", "Reduce", "CritValue",
                              "FinalValue", "NoDie", "GreenFire", "BattleCry"})
            bound(std::string("Build/Buildings/") + b, build);
        for (const char* b : {"Build/Upgrade", "Build/Donate", "Build/Return"}) bound(b, build);
        // The names are the digits as text, so "3" is a child called 3 and not the third child.
        // Close has no Text row of its own, which is why the later loop over the captions lists
        // just the six amounts.
        for (const char* b : {"3", "10", "50", "100", "500", "2000", "Close"})
            bound(std::string("Build/Donate/DonatePanel/") + b, build);
        read("Build/Text", build);
        // The boss tab, the shop (guild/gang_join_boss.cpp) and the fight panel
        // (guild/gang_fight.cpp).
        const char* boss = "guild/gang_join_boss.cpp";
        const char* fight = "guild/gang_fight.cpp";
        for (const char* b : {"Practice/Return", "Shop/Return"}) bound(b, join);
        for (const char* b : {"Boss/Button", "Boss/ViewSkill", "Boss/Gift", "Boss/GetReward",
                              "Boss/Rank", "Boss/Close", "Boss/Boss/Return"})
            bound(b, boss);
        for (int i = 0; i < 10; ++i) bound("Shop/GemItem" + std::to_string(i), boss);
        for (const char* r :
             {"Boss/Introduce", "Boss/ViewSkill/Text", "Boss/Rank/Image", "Boss/Rank/Image/Text",
              "Boss/Boss", "Shop", "Shop/MatCount", "Shop/InputField", "Shop/BG"})
            read(r, boss);
        // Some of these paths, such as "Boss/Boss/Return", "Boss/Rank" and "Boss/Button", were
        // added as bound by the boss tab above. Listing them again as read is harmless: a row that
        // does not bind leaves the flag alone and records that a second file depends on the node.
        for (const char* r :
             {"Boss/Boss/Return", "Boss/Boss/FightLog/Viewport/Content",
              "Boss/Boss/FightLog/Scrollbar Vertical", "Boss/Boss/MapProgress/Image",
              "Boss/Boss/MapProgress/Text", "Boss/Boss/Exp/Image", "Boss/Boss/Exp/Text",
              "Boss/Boss/Battle/Player/Name", "Boss/Boss/Battle/Player/HP",
              "Boss/Boss/Battle/Player/Text", "Boss/Boss/Battle/Enemy/Name",
              "Boss/Boss/Battle/Enemy/HP", "Boss/Boss/Battle/Enemy/Text", "Boss/Rank",
              "Boss/Button"})
            read(r, fight);
        for (const char* b : {"3", "10", "50", "100", "500", "2000"})
            read(std::string("Build/Donate/DonatePanel/") + b + "/Text", build);
    }
    // The small modes (modes/): the battlefield and the flip-board puzzle of the activity
    // hall, the expeditions of the fight page and the cave abode's farm, bound or read by
    // their components.
    {
        auto bound = [&](const std::string& path, const char* where) {
            add("FindNode", path, where, true);
        };
        auto read = [&](const std::string& path, const char* where) {
            add("FindNode", path, where, false);
        };
        const std::string bf = "Role/Activity/Node/Panle_12/";
        const char* battle = "modes/battlefield.cpp";
        for (const char* b : {"EnterFight", "MoppingUp", "FightShop", "Dialog/StartMoppingup",
                              "Dialog/Close", "FightShop/Shop/Return"})
            bound(bf + b, battle);
        for (int k = 0; k < 10; ++k)
            bound(bf + "FightShop/Shop/NormalLevelItem" + std::to_string(k), battle);
        for (const char* r : {"Value", "FightShop/Shop/Value", "FightShop/Shop/BG",
                              "FightShop/Shop/Toggle", "Dialog/InputField"})
            read(bf + r, battle);
        // The upper limit is included, so there are eleven toggles, 0 to 10. They are read and not
        // bound, which means the test asks for the nodes but not for a Button on them.
        for (int k = 0; k <= 10; ++k)
            read(bf + "Dialog/Foodlist/Toggle (" + std::to_string(k) + ")", battle);
        const std::string chess = "Role/Activity/Node/Panle_14/";
        for (const char* b : {"AddSetp", "Reset", "End", "OneKey"})
            bound(chess + b, "modes/flip_board.cpp");
        for (const char* r : {"StepText", "Chess"}) read(chess + r, "modes/flip_board.cpp");
        const char* trip = "modes/expeditions.cpp";
        bound("Fight/Collection/Return", trip);
        for (int i = 0; i < 3; ++i) {
            const std::string entry = "Fight/Collection/CopyItem" + std::to_string(i);
            // The empty suffix makes the entry itself a bound node beside its Button and Cancel
            // children, so three separate nodes per entry must carry a Button.
            for (const char* b : {"", "/Button", "/Cancel"}) bound(entry + b, trip);
            read(entry + "/Text", trip);
        }
        bound("Fight/ClearUp/Sure", trip);
        for (const char* r : {"Fight/ClearUp/Text", "Fight/ClearUp/InputField"}) read(r, trip);
        const char* farm = "modes/farm.cpp";
        for (int i = 0; i < 25; ++i)
            bound("Other/Farm/Land/Button (" + std::to_string(i) + ")", farm);
        for (int k = 0; k < 10; ++k)
            bound("Other/Farm/SowPlant/Button (" + std::to_string(k) + ")", farm);
        bound("Other/Farm/SowPlant/Return", farm);
        read("Other/Farm/Button (25)", farm);
    }
    // The first skill list's entries are its children in order.
    for (int p = 0; p < 36; ++p)
        add("FindNode", "Role/Skill/SkillList/SkillItem (" + std::to_string(p) + ")",
            "combat/heart_controller.cpp", true);
    add("FindNode", "Role/ShowSkill/Selection", "combat/heart_controller.cpp", true);
    // The Name label of each worn slot is listed here for the sheet that fills it; the slot node
    // above it is listed as bound further down, for the role panel.
    for (int slot = 0; slot < 12; ++slot)
        add("FindNode", "Role/State/EquipmentItem" + std::to_string(slot) + "/Name",
            "ui/ui_manager_sheet.cpp", false);
    // The detailed sheet's close button, bound each time the sheet is filled.
    add("FindNode", "Role/State/BGClick/Return", "ui/ui_manager_sheet.cpp", true);
    for (int j = 1; j <= 8; ++j)
        add("FindNode", "Role/Meridians/Node_" + std::to_string(j), "combat/meridians.cpp", false);
    add("FindNode", "Role/Meridians/Click", "combat/meridians.cpp", true);
    add("FindNode", "StartGame/Enter", "ui/load_config_panel.cpp", true);
    add("FindNode", "StartGame/Enter/SEX", "ui/load_config_panel.cpp", false);
    add("FindNode", "StartGame/SureNickname/RandomSelectName", "ui/load_config_panel.cpp", true);
    add("FindNode", "Fight/BigLog/SoarOut", "ui/ui_manager_navigation.cpp", true);
    add("FindNode", "LoadError/NewGame", "ui/ui_manager_startup.cpp", true);
    add("FindNode", "LoadError/Quit", "ui/ui_manager_startup.cpp", true);
    for (const char* path : {"ShowGem/Introduce", "ShowGem/Sure", "ShowGem/OneKeyGem"})
        add("FindNode", path, "ui/ui_manager_navigation.cpp", false);
    // The panels of the top bar, the role tab and the cave abode, bound in loops.
    for (int k = 1; k <= 7; ++k) {
        add("FindNode", "UpFunction/FunctionBar_Role/Button (" + std::to_string(k) + ")",
            "ui/role_panel.cpp", true);
        add("FindNode", "Role/Help/Page (" + std::to_string(k) + ")", "ui/role_panel.cpp", true);
    }
    for (int slot = 0; slot < 12; ++slot)
        add("FindNode", "Role/State/EquipmentItem" + std::to_string(slot), "ui/role_panel.cpp",
            true);
    // The question entries are named by their bare number, "0" to "19".
    for (int q = 0; q < 20; ++q)
        add("FindNode", "Role/Question/" + std::to_string(q), "ui/role_panel.cpp", true);
    for (const char* path :
         {"Role/Blessing/NewActive/Button", "Role/Activity/Main/NormalLevelItem52", "VipPan/Return",
          "VipPan/Panel (1)"})
        add("FindNode", path, "ui/role_panel.cpp", true);
    for (const char* tab : {"Make", "About", "Set", "Event", "Fix", "Pet", "Farm"})
        add("FindNode", std::string("UpFunction/FunctionBar_Other/") + tab, "ui/cave_tab.cpp",
            true);
    add("FindNode", "TopPanel/RankingPanel/Text/Update", "ui/ranking.cpp", true);
    add("FindNode", "TopPanel/RankingPanel/Text/Deify", "ui/ranking.cpp", true);
    // The deification page's buttons and the streak panel's claim (the panel kit's paths,
    // under the main canvas), held in constants.
    for (const char* b : {"ExChange", "Return"})
        add("FindNode", std::string("Fight/CityPanel/DeifyRank/") + b, "cloud/login/deify_rank.cpp",
            true);
    add("FindNode", "Role/Blessing/Goddess/Button", "activities/goddess.cpp", true);
    add("FindNode", "Role/Blessing/Goddess/Text", "activities/goddess.cpp", false);
    for (int r = 1; r <= 5; ++r)
        add("FindNode", "TopPanel/RankingPanel/Rank" + std::to_string(r), "ui/ranking.cpp", true);
    for (const char* b : {"First", "Up", "Down", "Last"})
        add("FindNode", std::string("TopPanel/RankingPanel/") + b, "ui/ranking.cpp", true);
    add("FindNode", "TopPanel/BGClick/Sure", "ui/setting.cpp", true);
    add("FindNode", "TopPanel/BGClick/Rand", "ui/setting.cpp", false);
    // The portrait picker's buttons and the sect panel's growth bars, reached in loops.
    for (int k = 0; k < 30; ++k) {
        add("FindNode", "Role/Blessing/IconList/Grid/Button (" + std::to_string(k) + ")",
            "cloud/identity/icon_list.cpp", true);
        add("FindNode", "Role/Blessing/IconList/Grid/Button (" + std::to_string(k) + ")/Text",
            "cloud/identity/icon_list.cpp", false);
    }
    for (int k = 1; k <= 7; ++k)
        add("FindNode", "SelectArt/GameObject/MapProgress (" + std::to_string(k) + ")/Image",
            "cloud/identity/character_identity.cpp", false);
    // The workshop's Make and Event pages (items/other_*.cpp), bound when the pages open.
    for (const char* b :
         {"View", "Make", "ReMake", "GodEquipment", "MakeSuit", "ArtifactChange", "GemCompose",
          "OtherCompose", "ClearEquipment", "ClearGemstone", "ClearGemstone/OneGem",
          "SelectEquipment/Attack", "SelectEquipment/Defence", "SelectEquipment/Transfer",
          "SelectEquipment/Return"})
        add("FindNode", std::string("Other/Make/") + b, "items/cave_workshop_make.cpp", true);
    for (const char* n : {"Level", "Type", "Material", "ClearEquipment/Dropdown",
                          "ClearGemstone/Dropdown", "BuyGodEquipment", "SelectEquipment"})
        add("FindNode", std::string("Other/Make/") + n, "items/cave_workshop_make.cpp", false);
    for (int k = 0; k < 8; ++k) {
        const std::string row = "Other/Make/SelectEquipment/GemItem" + std::to_string(k);
        // The row and its Button child get their handlers from two different source files, so both
        // lines are needed and each names its own file.
        add("FindNode", row, "items/cave_workshop_make.cpp", true);
        add("FindNode", row + "/Button", "items/cave_workshop_god.cpp", true);
    }
    add("FindNode", "Other/Set/Viewport/Content/MakeEquipment/InputField",
        "items/cave_workshop_make.cpp", false);
    add("FindNode", "Other/Set/Viewport/Content/ReMakeEquipment/InputField",
        "items/cave_workshop_make.cpp", false);
    for (int k = 0; k <= 22; ++k)
        add("FindNode",
            "Other/Set/Viewport/Content/ReMakeEquipment/RemakeToggle (" + std::to_string(k) + ")",
            "items/cave_workshop_make.cpp", false);
    for (const char* b : {"MagicBox",
                          "Transfer",
                          "RecoverySkill",
                          "MagicShopMan",
                          "SuperBookMan",
                          "StoneMan",
                          "GemStoneMan",
                          "HiddenWeapon",
                          "HiddenWeaponLV",
                          "Armor",
                          "ArmorLV",
                          "Mounts",
                          "MountsLV",
                          "MagicWeaponLV",
                          "Quick",
                          "QuickOrgan",
                          "QuickBOSS",
                          "QuickCopy",
                          "QuickSpe",
                          "ShopMan/One",
                          "ShopMan/Ten",
                          "ShopMan/Hundred",
                          "ShopMan/Million",
                          "ShopMan/Billion",
                          "ShopMan/Close",
                          "ShopManStone/One",
                          "ShopManStone/Ten",
                          "ShopManStone/Hundred",
                          "ShopManStone/Close"})
        add("FindNode", std::string("Other/Event/") + b, "items/cave_workshop_event.cpp", true);
    for (int j = 0; j < 12; ++j)
        add("FindNode", "Other/Event/ShopMan/Offer" + std::to_string(j),
            "items/cave_workshop_event.cpp", true);
    for (const char* n : {"ShopMan", "ShopManStone", "ShopMan/Toggle", "ShopManStone/Toggle",
                          "ShopMan/Hundred/MatCount", "ShopManStone/Hundred/MatCount"})
        add("FindNode", std::string("Other/Event/") + n, "items/cave_workshop_event.cpp", false);
    // The names carry the level itself, "Dropdown6" to "Dropdown15", and not a position that
    // starts at 0. Both ends are included, which makes ten nodes.
    for (int L = 6; L <= 15; ++L)
        add("FindNode", "Other/Event/ShopManStone/Dropdown" + std::to_string(L),
            "items/cave_workshop_event.cpp", false);
    // The quick menu's gem list and element choice, bound by position.
    for (int g = 0; g < 12; ++g)
        add("FindNode", "DragPanel2/ShopMan/Gem" + std::to_string(g), "ui/drag_ui_items.cpp", true);
    for (int k = 1; k <= 5; ++k)
        add("FindNode", "DragPanel2/ChangeStone/Element" + std::to_string(k),
            "ui/drag_ui_items.cpp", true);
    // The bag, the shop and the detail view: tabs, sort buttons and sub-types bound in
    // loops, and the upgrade sub-panels the detail view opens on a worn piece.
    for (const char* tab :
         {"Equipment", "Prop", "Gemstone", "Pet", "Material", "Book", "Other", "Hot"})
        add("FindNode", std::string("UpFunction/FunctionBar_Article/") + tab,
            "items/knapsack_panel.cpp", true);
    for (const char* b : {"ShopItem", "ShopItem (1)", "ShopItem (2)", "ShopItem (3)",
                          "ShopItem (4)", "ShopItem (5)"})
        add("FindNode", std::string("Article/Orderby/") + b, "items/knapsack_panel.cpp", true);
    for (const char* tab :
         {"Prop", "Gemstone", "Pet", "Material", "Book", "Other", "CityShop", "GodShop"})
        add("FindNode", std::string("UpFunction/FunctionBar_Shop/") + tab, "items/shop.cpp", true);
    for (int k = 0; k < 4; ++k)
        add("FindNode", "Shop/Type/Type (" + std::to_string(k) + ")", "items/shop.cpp", true);
    for (const char* path :
         {"ShowObject/Content/Make/Intensify", "ShowObject/Content/Make/Inlay",
          "ShowObject/Content/Make/Inscription", "ShowObject/Content/Make/Organ",
          "ShowObject/Content/Make/Awaken", "ShowObject/Content/Make/Enchanting"})
        add("FindNode", path, "items/detail_view.cpp", true);
    for (const char* path : {"ShowObject/Content/Use", "ShowObject/Content/Contrast",
                             "ShowObject/Content/Sell", "ShowObject/Content/Star"})
        add("FindNode", path, "items/detail_view.cpp", true);
    for (const char* path :
         {"ShowObject/Scroll ViewT2/Viewport/Content/Text", "ShowObject/Content/Image/Text"})
        add("FindNode", path, "items/detail_view.cpp", false);
    {
        // Short prefixes for the three upgrade panels; the loops below join them with the names of
        // each panel's buttons, for instance "ShowObject/InlayEquipment/Hole2/Button" for k = 2 in
        // the last one.
        const std::string in = "ShowObject/IntensifyEquipment/", la = "ShowObject/InlayEquipment/",
                          sc = "ShowObject/InscriptionEquipment/";
        for (const std::string& b :
             {in + "AddSpecial", in + "Sure", in + "QuestionIcon", la + "Sure", la + "Remove",
              la + "QuestionIcon", la + "SelectGem/Up", la + "SelectGem/Down", sc + "Sure",
              sc + "QuestionIcon"})
            add("FindNode", b, "items/upgrade_panels.cpp", true);
        for (int i = 0; i < 8; ++i)
            add("FindNode", in + "AddPanel/UsePropItem (" + std::to_string(i) + ")",
                "items/upgrade_panels.cpp", true);
        for (int i = 0; i < 12; ++i)
            add("FindNode", la + "SelectGem/GemItem (" + std::to_string(i) + ")",
                "items/upgrade_panels.cpp", true);
        for (int k = 1; k <= 4; ++k)
            add("FindNode", la + "Hole" + std::to_string(k) + "/Button", "items/upgrade_panels.cpp",
                true);
    }
    // The guide's section and picture buttons, and the nodes it shows, below its own node.
    const std::string guide = "DragPanel2/Introduction/";
    // The guide's buttons share one run of numbers but sit in two containers: 1 to 47 and the
    // separate 99 are below the scroll view, 48 to 54 below Int. Moving a button between the two
    // containers therefore needs a change in the loop limits as well.
    for (int k = 1; k <= 47; ++k)
        add("FindNode", guide + "Scroll View/GameObject/Button (" + std::to_string(k) + ")",
            "ui/strategy.cpp", true);
    add("FindNode", guide + "Scroll View/GameObject/Button (99)", "ui/strategy.cpp", true);
    for (int k = 48; k <= 54; ++k)
        add("FindNode", guide + "Int/Button (" + std::to_string(k) + ")", "ui/strategy.cpp", true);
    for (const char* b : {"Int/Image/Left", "Int/Image/Right"})
        add("FindNode", guide + b, "ui/strategy.cpp", true);
    for (const char* n : {"Int", "Int/Image", "Scroll View", "Scroll View/Scrollbar Vertical",
                          "Scroll View/Viewport/Content/Text"})
        add("FindNode", guide + n, "ui/strategy.cpp", false);
    // The login screen's account button and its panels' own close buttons.
    add("HubNode", "Button (2)", "cloud/login/login_role_account.cpp", true);
    // "HubNode" paths are resolved below the canvas of the login screen and nowhere else, so these
    // three panels have to exist there even if the game screen has nodes of the same name.
    for (const char* panel : {"ShowTip222", "Login", "Notice"})
        add("HubNode", std::string(panel) + "/Close", "cloud/boot/login_boot.cpp", true);
    // The activity hall: its menu buttons, its panels and the claim buttons they fill.
    const std::string hall = "Role/Activity/";
    for (const char* node : {"Main", "Node", "Node/Panle_4/Text", "Node/Panle_12/Dialog"})
        add("FindNode", hall + node, "activities/activity_hall.cpp", false);
    for (int b = 1; b <= 30; ++b) {
        // Numbers 9 and 23 have no menu button in this hall and 23 has no panel either, so the
        // loop adds 28 buttons and 29 panels. Panel 9 is still listed, because the second
        // condition excludes 23 alone.
        if (b != 9 && b != 23)
            add("FindNode", hall + "Main/NormalLevelItem" + std::to_string(b),
                "activities/activity_hall.cpp", true);
        if (b != 23)
            add("FindNode", hall + "Node/Panle_" + std::to_string(b),
                "activities/activity_hall.cpp", false);
    }
    // Pairs of a panel's number and how many claim buttons it has, which are numbered from 1. The
    // pair {1, 7} gives "Node/Panle_1/Node1" to "Node/Panle_1/Node7"; the nine pairs together give
    // 78 rows.
    for (const auto& [panel, buttons] : std::vector<std::pair<int, int>>{
             {1, 7}, {2, 8}, {3, 9}, {11, 10}, {18, 9}, {19, 10}, {20, 10}, {21, 10}, {24, 5}})
        for (int k = 1; k <= buttons; ++k)
            add("FindNode",
                hall + "Node/Panle_" + std::to_string(panel) + "/Node" + std::to_string(k),
                "activities/activity_hall.cpp", true);
    for (const char* b : {"Node/Panle_16/Node13", "Node/Panle_16/Cureent", "Node/Panle_8/Luck",
                          "Node/Panle_17/Luck", "Node/Panle_10/Luck", "Node/Panle_10/Luck100",
                          "Node/Panle_10/Reset"})
        add("FindNode", hall + b, "activities/activity_hall.cpp", true);
    // The monthly hub.
    for (const char* node :
         {"Activity/Main", "Activity/Node", "Activity/Main/NormalLevelItem9/Text"})
        add("FindNode", node, "activities/monthly_hub.cpp", false);
    // The city panel's shared-boss pages (guild/city_boss.cpp, guild/team_raid.cpp) and
    // their fight screens, through the pages' own path helpers.
    {
        const char* cityFile = "guild/city_boss.cpp";
        const char* raidFile = "guild/team_raid.cpp";
        const std::string city = "Fight/CityPanel/WorldBoss/";
        for (const char* b : {"Fight", "Shop", "Rank", "Return", "Rank/Scroll View/Close"})
            add("FindNode", city + b, cityFile, true);
        add("FindNode", city + "Rank/Scroll View/Viewport/Content/Text", cityFile, false);
        const std::string raid = "Fight/CityPanel/Boss/";
        for (const char* b : {"Return", "Creat", "GetReward", "My", "Dialog/Close", "Dialog/Sure"})
            add("FindNode", raid + b, raidFile, true);
        for (const char* r : {"TextCount", "Dialog", "Dialog/Select", "Dialog/Title"})
            add("FindNode", raid + r, raidFile, false);
        for (int i = 0; i < 30; ++i) {
            const std::string entry =
                raid + "Viewport/Content/GemItem0 (" + std::to_string(i) + ")";
            add("FindNode", entry + "/Button", raidFile, true);
            add("FindNode", entry + "/Text (1)", raidFile, false);
        }
        // The two fight screens have the same layout and differ in their root and in the file that
        // drives them, so the pair carries both and one list of names serves the two.
        for (const auto& [log, file] :
             {std::pair{"NewLog/", cityFile}, std::pair{"BossLog/", raidFile}}) {
            add("FindNode", std::string(log) + "Return", file, true);
            for (const char* t :
                 {"Battle/Player/HP", "Battle/Player/Text", "Battle/Player/Name", "Battle/Enemy/HP",
                  "Battle/Enemy/Text", "Battle/Enemy/Name", "FightLog/Viewport/Content",
                  "FightLog/Scrollbar Vertical", "Exp/Image", "Exp/Text", "MapProgress/Image",
                  "MapProgress/Text", "BG/Text"})
                add("FindNode", std::string(log) + t, file, false);
        }
        add("FindNode", "BossRankHelp/Return", raidFile, true);
    }
    // The weekly contests' panels (guild/overload.cpp, guild/disordered.cpp) through their
    // own path helpers.
    {
        const char* duskFile = "guild/overload.cpp";
        const std::string dusk = "Role/Activity/Node/Panle_15/";
        for (const char* b : {"JoinFight", "GetReward", "Rank", "Rank/Scroll View/Close"})
            add("FindNode", dusk + b, duskFile, true);
        add("FindNode", dusk + "Rank/Scroll View/Viewport/Content/Text", duskFile, false);
        const char* brawlFile = "guild/disordered.cpp";
        const std::string brawl = "Fight/CityPanel/Disordered/";
        for (const char* b :
             {"BG (1)/SignUp", "BG (1)/WorshipKing", "BG (1)/GetReward", "BG (1)/First",
              "BG (1)/Second", "BG (1)/Third", "Rank", "PK", "Return", "DonatePanel/Close",
              "RankScroll View/Close", "PKPAnel/Close"})
            add("FindNode", brawl + b, brawlFile, true);
        // The entries are numbered from 1 to 7, each with a Text child for its caption. The entry
        // is the button and the caption is only read.
        for (int i = 1; i <= 7; ++i) {
            const std::string ray = brawl + "DonatePanel/Ray (" + std::to_string(i) + ")";
            add("FindNode", ray, brawlFile, true);
            add("FindNode", ray + "/Text", brawlFile, false);
        }
        for (const char* t :
             {"Title", "NumberCount", "Rank/Text", "BG (1)/SignUp/Text", "BG (1)/First/Image/Text",
              "BG (1)/Second/Image/Text", "BG (1)/Third/Image/Text", "DonatePanel",
              "RankScroll View", "RankScroll View/Viewport/Content/Text", "PKPAnel",
              "PKPAnel/Scroll View/Viewport/Content", "PKPAnel/Scroll View/Viewport/Content/Text"})
            add("FindNode", brawl + t, brawlFile, false);
    }
    for (const char* n : {"4", "5", "6", "9", "11"})
        add("FindNode", std::string("Activity/Main/NormalLevelItem") + n,
            "activities/monthly_hub.cpp", true);
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11})
        add("FindNode", "Activity/Node/Panle_" + std::to_string(n), "activities/monthly_hub.cpp",
            false);
    // The second number is the count of numbered buttons besides Return. Panel 11 has the count 0:
    // its inner loop does not run and just its Return button is added.
    for (const auto& [panel, buttons] :
         std::vector<std::pair<int, int>>{{4, 6}, {5, 3}, {6, 8}, {11, 0}}) {
        const std::string p = "Activity/Node/Panle_" + std::to_string(panel);
        add("FindNode", p + "/Return", "activities/monthly_hub.cpp", true);
        for (int k = 1; k <= buttons; ++k)
            add("FindNode", p + "/Node" + std::to_string(k), "activities/monthly_hub.cpp", true);
    }
    // The outer forge's buttons, bound below its page by name, and the gem page's and the
    // equipment panel's buttons, bound as the page's first children.
    {
        const std::string forge = "Fight/CityPanel/DuanZao/";
        // The gem buttons are named by level, 13 to 20, with both ends included, so eight rows
        // come from this loop.
        for (int lv = 13; lv <= 20; ++lv)
            add("FindNode", forge + "Gem" + std::to_string(lv), "domain/forge.cpp", true);
        for (const char* b :
             {"BuyGem13", "BuyGem14", "BuyGem15", "BuySand", "BuyGemMAX", "Equipment", "Clear",
              "Clear2", "Clear3", "Clear4", "Clear5", "Return"})
            add("FindNode", forge + b, "domain/forge.cpp", true);
        for (int k = 0; k < 25; ++k)
            add("FindNode", forge + "GemPanel/Gem (" + std::to_string(k) + ")", "domain/forge.cpp",
                true);
        for (int k = 0; k < 8; ++k)
            add("FindNode", forge + "EquipmentPanel/Equipment (" + std::to_string(k) + ")",
                "domain/forge.cpp", true);
        add("FindNode", "Fight/CityPanel/Cornucopia/ExChange", "domain/cornucopia.cpp", true);
    }
    // The outer domain's artifact, dragon, head-frame and peerage pages and the cave
    // abode's repair tools (domain/): their buttons and labels, looked up from the pages'
    // roots.
    {
        auto bound = [&](const std::string& path, const char* file) {
            add("FindNode", path, file, true);
        };
        auto read = [&](const std::string& path, const char* file) {
            add("FindNode", path, file, false);
        };
        const char* artifacts = "domain/artifact_page.cpp";
        const std::string art = "Fight/CityPanel/Artifact/";
        bound(art + "Strong", artifacts);
        bound(art + "StrongOneKey", artifacts);
        for (int i = 0; i < 10; ++i) {
            const std::string item = art + "GemItem0 (" + std::to_string(i) + ")";
            bound(item + "/Button", artifacts);
            read(item + "/Text (1)", artifacts);
        }
        const char* dragon = "domain/dragon_page.cpp";
        const std::string dr = "Fight/CityPanel/Dragon/";
        // "1" to "7" are nodes with a digit as their whole name, separate from the seven "Wish
        // (0)" to "Wish (6)" entries below ShowItem, which count from 0.
        for (const char* b : {"Call", "JumpCall", "BGType", "1", "2", "3", "4", "5", "6", "7"})
            bound(dr + b, dragon);
        read(dr + "Image", dragon);
        read(dr + "ShowItem", dragon);
        for (int j = 0; j < 7; ++j) bound(dr + "ShowItem/Wish (" + std::to_string(j) + ")", dragon);
        const char* frames = "domain/iconside_list.cpp";
        for (int i = 0; i < 30; ++i) {
            const std::string frame =
                "Fight/CityPanel/Icon/Frames/Frame (" + std::to_string(i) + ")";
            bound(frame, frames);
            read(frame + "/Image", frames);
        }
        const char* nobility = "domain/nobility.cpp";
        const std::string nb = "Fight/CityPanel/Nobility/";
        for (const char* b : {"ExChange (1)", "ExChange", "ExChange (2)"}) bound(nb + b, nobility);
        for (const char* t : {"Text (4)", "Exp/Image", "Exp/Text"}) read(nb + t, nobility);
        const char* fixed = "domain/fixed.cpp";
        for (const char* b : {"MyGem", "Collection", "SpeedClear", "ClearBag", "DragUI",
                              "CountGemPrice", "RecoveryBOSS", "RecoveryCOPY"})
            bound(std::string("Other/Fix/") + b, fixed);
        // These two nodes also appear earlier as lookups of ui/ui_manager_navigation.cpp that do
        // not bind. The rows here are the ones that supply the handler, so removing them as
        // duplicates would leave the buttons unbound.
        bound("ShowGem/Sure", fixed);
        bound("ShowGem/Introduce", fixed);
        for (const char* t :
             {"ShowGem/OneKeyGem", "ShowGem/OneKeyGem/Label", "ShowGem/Price", "ShowGem/Show",
              "ShowGem/Text2 (5)", "ShowGem/Text2 (6)", "ShowGem/Text2 (7)"})
            read(t, fixed);
        // Two runs of labels whose numbers differ by one: j = 0 reads "ShowGem/Text2 (0)" and
        // "ShowGem/Show/Text2 (1)", and j = 3 reads numbers 3 and 4.
        for (int j = 0; j < 4; ++j) {
            read("ShowGem/Text2 (" + std::to_string(j) + ")", fixed);
            read("ShowGem/Show/Text2 (" + std::to_string(j + 1) + ")", fixed);
        }
        const std::string input = "TopPanel/OpenWindowInput/";
        bound(input + "Sure", fixed);
        for (const char* t : {"Title", "InputField", "Sure/Text", "Return/Text"})
            read(input + t, fixed);
        read("DragUI", fixed);
    }
    return out;
}

// Lookups and buttons of parts of the game that are not built yet: their nodes come
// with those parts. Each entry is a path prefix (lookup path or screen node path).
struct Allowed {
    // Compared with the path as the code writes it for lookups, and with XNode::Path for buttons.
    // The second form starts at the top-level node, so the same node needs a different prefix in
    // each of the two lists.
    const char* prefix;
    const char* reason;
};
// "ShowTip222/Sure (1)" needs an entry of its own although it begins with the text of the one
// before it, because Covers accepts an exact match or a continuation after a slash and nothing
// else.
const std::vector<Allowed> kNotBuiltLookups = {
    {"Check/InputField", "the number stepper that no code binds has no node of its own"},
    {"ShowTip222/Sure",
     "the help tip component is built but no screen places it yet (its layout is open)"},
    {"ShowTip222/Sure (1)",
     "the help tip component is built but no screen places it yet (its layout is open)"},
};
// With no entries, a button of the two screens that has neither a handler nor a designer action
// fails the test. An entry added here needs a reason, and it has to be in use or ExpectAllUsed
// complains about it.
const std::vector<Allowed> kNotBuiltButtons = {};

// Matches whole segments: "Check/InputField" covers itself and "Check/InputField/Text" but not
// "Check/InputField2". The added slash is what keeps a longer sibling name from slipping through.
bool Covers(const Allowed& a, const std::string& path) {
    const std::string p = a.prefix;
    return path == p || path.rfind(p + "/", 0) == 0;
}

// Allowed when an entry covers the path; the entry is marked as still needed.
bool AllowedBy(const std::vector<Allowed>& list, const std::string& path,
               std::set<std::string>* used = nullptr) {
    // The search stops at the first entry that covers the path and marks that one alone. If two
    // entries overlap, the later one may stay unmarked and be reported as no longer needed, so
    // entries should not cover each other.
    for (const Allowed& a : list) {
        if (!Covers(a, path)) continue;
        if (used) used->insert(a.prefix);
        return true;
    }
    return false;
}

// An entry that covers nothing any more (the part was built, the node renamed) must go.
void ExpectAllUsed(const std::vector<Allowed>& list, const std::set<std::string>& used) {
    for (const Allowed& a : list)
        EXPECT_TRUE(used.count(a.prefix))
            << "allow-list entry \"" << a.prefix << "\" (" << a.reason << ") is no longer needed";
}

// gtest builds a new fixture object for each test, so the files are parsed again and the bound
// flags start out false. One test's marks can't leak into another, whatever order they run in.
class Reachability : public ::testing::Test {
protected:
    std::unique_ptr<XNode> game = Load("Screens/Start 2.xml");
    std::unique_ptr<XNode> login = Load("Screens/Start 1.xml");
    // Parts that are not in the two screens but are loaded from files of their own. "Relative"
    // lookups are tried in them; their buttons are not part of the check for unbound buttons,
    // which walks the screens alone.
    std::vector<std::unique_ptr<XNode>> templates = [] {
        std::vector<std::unique_ptr<XNode>> t;
        t.push_back(Load("Prefab/Dialog.xml"));
        t.push_back(Load("ShowAnim/Showtip2.xml"));
        t.push_back(Load("_ItemPrefab/KnapsackItem.xml"));
        return t;
    }();

    // Resolves the path below a fixed node of a screen. Null means either that the starting node
    // is missing or that the path is, so renaming "Canvas" on a screen would make the lookups that
    // start there fail together.
    XNode* Under(XNode& screen, const std::string& rootPath, const std::string& path) {
        XNode* root = rootPath.empty() ? &screen : screen.Find(rootPath);
        return root ? root->Find(path) : nullptr;
    }
    // Tries the path from the root of the screen first and then below each top-level node in
    // order, taking the first hit. It is the fallback for "Canvas" and "ToggleOn", whose path may
    // already begin with the name of a top-level node.
    XNode* Top(XNode& screen, const std::string& path) {
        if (XNode* n = screen.Find(path)) return n;
        for (auto& top : screen.children)
            if (XNode* n = top->Find(path)) return n;
        return nullptr;
    }
    // Every node the lookup can reach with this path (more than one for relative
    // lookups).
    std::vector<XNode*> Resolve(const Lookup& l) {
        // An empty result means that the lookup finds nothing. For fixed starting points there is
        // one node at most, or one per screen for "FindUi"; "FindObject" and relative lookups may
        // return several, because the text does not tell which node the code holds.
        std::vector<XNode*> out;
        auto add = [&](XNode* n) {
            if (n && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
        };
        if (l.fn == "At" || l.fn == "SetFill") {
            add(Under(*game, "Canvas/Fight", l.path));
        } else if (l.fn == "Canvas" || l.fn == "ToggleOn") {
            add(Under(*game, "Canvas", l.path));
            if (out.empty()) add(Top(*game, l.path));
        } else if (l.fn == "FindNode" || l.fn == "Label" || l.fn == "Show") {
            // The canvas is tried only when the manager's node has no match, so a path present in
            // both places resolves to the one below "Main Camera" and the node on the canvas is
            // not marked as bound by it.
            add(Under(*game, "Main Camera", l.path));
            if (out.empty()) add(Under(*game, "Canvas", l.path));
        } else if (l.fn == "FindUi") {
            // The hub is looked for in both screens, and within each screen the canvas comes
            // before "Main Camera", the reverse of "FindNode". It is enough for the path to exist
            // in one of the two, as add drops a null.
            for (XNode* screen : {game.get(), login.get()}) {
                XNode* n = Under(*screen, "Canvas", l.path);
                add(n ? n : Under(*screen, "Main Camera", l.path));
            }
        } else if (l.fn == "HubNode") {
            add(Under(*login, "Canvas", l.path));
        } else if (l.fn == "FindObject") {
            for (XNode* screen : {game.get(), login.get()})
                screen->Each([&](XNode& n) {
                    if (n.name == l.path) add(&n);
                });
        } else {
            // The templates are searched first on purpose: the size of the list at this point
            // separates their hits from those of the screens, which the cut at the end of the
            // branch relies on.
            for (auto& t : templates) t->Each([&](XNode& n) { add(n.Find(l.path)); });
            const std::size_t templateCount = out.size();
            for (XNode* screen : {game.get(), login.get()})
                screen->Each([&](XNode& n) {
                    // The nameless root is left out as a starting point, so a path that begins
                    // with a top-level node such as "Canvas" does not pass as a relative lookup.
                    if (&n != screen) add(n.Find(l.path));
                });
            // A one-name path that a template has is the template's (the dialogs'
            // "Return", "Button", "Close"): the same name elsewhere is another button.
            if (l.path.find('/') == std::string::npos && templateCount > 0)
                out.resize(templateCount);
        }
        return out;
    }
    // Scanned and hand-listed lookups joined into one list, since both checks treat them alike.
    // The sources are read again on each call.
    std::vector<Lookup> All() {
        std::vector<Lookup> all = ScanSources();
        const std::vector<Lookup> built = BuiltPaths();
        all.insert(all.end(), built.begin(), built.end());
        return all;
    }
};

// This test uses ScanSources and not All, because the hand-kept rows would reach the minimum count
// and supply matching paths even if the patterns had stopped matching.
TEST_F(Reachability, TheScanFindsTheLookups) {
    // A scan that matches nothing would pass everything below.
    const std::vector<Lookup> all = ScanSources();
    auto has = [&](const std::string& fn, const std::string& path) {
        return std::any_of(all.begin(), all.end(),
                           [&](const Lookup& l) { return l.fn == fn && l.path == path; });
    };
    // The minimum guards against a pattern or a folder that has dropped out. The samples below it
    // each take a different route through the scan and Resolve: the fight node, the canvas, the
    // manager, the login hub and a relative lookup. If a sampled path is renamed, the sample must
    // follow.
    EXPECT_GT(all.size(), 150u);
    EXPECT_TRUE(has("At", "BGClick/HangUp2"));
    EXPECT_TRUE(has("Canvas", "UpFunction/FunctionBar_Fight/Button"));
    EXPECT_TRUE(has("FindNode", "DownFunction/Fight"));
    EXPECT_TRUE(has("HubNode", "ShowTip222/Title"));
    EXPECT_TRUE(has("Relative", "Return"));
}

TEST_F(Reachability, EveryLiteralPathIsInItsScreen) {
    std::vector<std::string> missing;
    std::set<std::string> used;
    for (const Lookup& l : All()) {
        // The order of the two conditions matters. The allow-list is asked only when the lookup
        // finds nothing, so once the node exists its entry is no longer marked as used, and
        // ExpectAllUsed asks for it to be removed.
        if (!Resolve(l).empty() || AllowedBy(kNotBuiltLookups, l.path, &used)) continue;
        missing.push_back(l.where + " " + l.fn + "(\"" + l.path + "\")");
    }
    std::sort(missing.begin(), missing.end());
    std::string list;
    for (const std::string& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << missing.size() << " lookup(s) find nothing:" << list;
    ExpectAllUsed(kNotBuiltLookups, used);
}

// Works in two passes that must stay in this order: first the binding lookups mark their nodes,
// then the screens are walked for buttons without a mark. A single pass would report buttons whose
// lookup comes later in the list.
TEST_F(Reachability, EveryBoundNodeIsAButtonAndEveryButtonIsBound) {
    std::vector<std::string> notButtons;
    for (const Lookup& l : All()) {
        if (!l.binds) continue;
        // A lookup that finds nothing is not reported here, as the loop then has no rounds; the
        // test for literal paths covers that. A relative lookup marks each node it might mean, and
        // each of them must be a button.
        for (XNode* n : Resolve(l)) {
            n->bound = true;
            if (!n->button)
                notButtons.push_back(l.where + " " + l.path + " -> " + n->file + " " + n->Path());
        }
    }
    std::vector<std::string> unbound;
    std::set<std::string> used;
    for (XNode* screen : {game.get(), login.get()}) {
        // Because a path reaches the first of several siblings with the same name, a second button
        // called "Close" under one parent stays unmarked and is listed here unless it has a
        // designer action. Its printed path then looks the same as that of the bound one.
        screen->Each([&](XNode& n) {
            if (!n.button || n.bound || n.designerAction) return;
            const std::string path = n.Path();
            if (AllowedBy(kNotBuiltButtons, path, &used)) return;
            unbound.push_back(n.file + " " + path);
        });
    }
    std::string a, b;
    for (const std::string& m : notButtons) a += "\n  " + m;
    for (const std::string& m : unbound) b += "\n  " + m;
    EXPECT_TRUE(notButtons.empty()) << "bound but not a button:" << a;
    EXPECT_TRUE(unbound.empty()) << unbound.size() << " button(s) without a handler:" << b;
    // The list is empty at present, so this call does nothing yet. It keeps entries added later
    // from outliving the gap they stand for, as in the lookup test.
    ExpectAllUsed(kNotBuiltButtons, used);
}

}  // namespace
