// The bottom tabs of an interface: each tab names a page node and its button
// "DownFunction/" + tab; choosing one shows its page (and its function bar, where the
// interface has one a tab) and hides the others' pages. The game screen's interface and
// the partner's run the same tabs, each with its own list, nodes and choice.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.hpp"

namespace ui {

struct TabPages {
    // The tabs, in button order; the first is the one shown for a name outside the list.
    std::vector<std::string> tabs;
    // The prefix of each tab's function bar ("" where the interface has none).
    std::string barPrefix;

    // Finds a node of the interface by path (null when it is missing).
    using Finder = std::function<engine::Node*(std::string_view)>;

    // The tab `name` names, or the first tab for any other name.
    const std::string& Resolve(std::string_view name) const;
    // Shows the page (and bar) of `tab` and hides the other tabs' pages and bars. The page
    // named `keep` is left as it is (its bar still follows the choice).
    void Show(const Finder& find, std::string_view tab, std::string_view keep = {}) const;
    // Binds the button of each of `names` to `choose` (with the tab's name); a tab whose
    // button is missing is left unbound.
    void Bind(const Finder& find, const std::vector<std::string>& names,
              const std::function<void(const std::string&)>& choose) const;
    void Bind(const Finder& find, const std::function<void(const std::string&)>& choose) const {
        Bind(find, tabs, choose);
    }
};

}  // namespace ui
