/*
 * Shows the guide: the text resource is cut into sections, and each numbered button puts one
 * section into the scroll view. Start reads the sections and binds the buttons, and must run
 * before ShowSection can find anything. Text changes go through ShowContent, which also reads the
 * resource again, while picture changes set Cstate and then call ShowPNG.
 */
#include "ui/strategy.hpp"

#include <algorithm>

#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"

namespace ui {

using namespace kit;

namespace {

constexpr PathsUnder Under{Strategy::kNode};

}  // namespace

std::vector<std::string> Strategy::ReadSections() {
    engine::Runtime* rt = engine::Runtime::Current();
    const engine::Resources* resources = rt ? rt->services().resources : nullptr;
    auto text = resources ? resources->LoadText("Strategy") : std::nullopt;
    if (!text) {
        engine::Log::Warn("guide: the text resource Strategy is missing");
        return {};
    }
    // Each "^" ends one section, so n marks give n + 1 parts: "a^^b" gives "a", "" and "b". Empty
    // parts are kept, because dropping one would shift the number of every section after it.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text->find('^', start);
        parts.push_back(
            text->substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

void Strategy::Start() {
    s = ReadSections();
    // A wrong count is only logged; a button whose section is missing then does nothing. An empty
    // list was already reported by ReadSections.
    if (!s.empty() && static_cast<int>(s.size()) != kSections)
        engine::Log::Warn("guide: Strategy holds " + std::to_string(s.size()) + " sections, " +
                          std::to_string(kSections) + " expected");
    for (int k = 1; k <= kSections; ++k) {
        // Buttons count from 1 and sections from 0: Button (42) shows s[41], with the picture
        // strip.
        const bool strip = k == kPictureButton;
        Bind(Under("Scroll View/GameObject/Button (" + std::to_string(k) + ")"),
             [this, k, strip] { ShowSection(k - 1, strip); });
    }
    Bind(Under("Scroll View/GameObject/Button (99)"), [this] {
        // Going back to section 0 before hiding makes the guide open at its start next time.
        ShowSection(0, false);
        Show(kNode, false);
        Changed();
    });
    for (int k = 1; k <= kPictures; ++k) {
        // Buttons 48 to 54 choose pictures 1 to 7.
        Bind(Under("Int/Button (" + std::to_string(47 + k) + ")"), [this, k] {
            Cstate = k;
            ShowPNG();
        });
    }
    Bind(Under("Int/Image/Left"), [this] {
        // May step to 0 here; ShowPNG brings it back to 1, so the ends do not wrap round.
        --Cstate;
        ShowPNG();
    });
    Bind(Under("Int/Image/Right"), [this] {
        ++Cstate;
        ShowPNG();
    });
    if (!s.empty()) ShowContent(s[0], false);
}

bool Strategy::ShowSection(int index, bool state) {
    // `s` holds the packaged sections (read at the start and again by every ShowContent).
    if (index < 0 || index >= static_cast<int>(s.size())) return false;
    ShowContent(s[index], state);
    return true;
}

void Strategy::ShowContent(const std::string& content, bool state) {
    // The content may be one of the sections read below: keep it before they are read.
    const std::string text = content;
    Show(Under("Int"), state);
    Show(Under("Int/Image"), false);
    // Replacing `s` frees the old strings, which is why `text` is a copy. A failed read keeps the
    // sections already held.
    if (std::vector<std::string> fresh = ReadSections(); !fresh.empty()) s = std::move(fresh);
    // The bar and the view both go back to the top.
    if (engine::Node* bar = At(Under("Scroll View/Scrollbar Vertical"))) {
        if (auto* scrollbar = bar->GetComponent<engine::Scrollbar>()) scrollbar->SetValue(1);
    }
    if (engine::Node* view = At(Under("Scroll View"))) {
        if (auto* scroll = view->GetComponent<engine::ScrollRect>())
            scroll->SetVerticalNormalizedPosition(1);
    }
    SetText(Under("Scroll View/Viewport/Content/Text"), text);
    Changed();
}

void Strategy::ShowPNG() {
    Cstate = std::clamp(Cstate, 1, kPictures);
    if (engine::Node* image = At(Under("Int/Image"))) {
        if (auto* picture = image->GetComponent<engine::Image>())
            picture->sprite = "Introduction/" + std::to_string(Cstate);
        image->SetActive(true);
    }
    Changed();
}

}  // namespace ui
