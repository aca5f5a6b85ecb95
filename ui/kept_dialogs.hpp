// The dialogs a hub keeps: each made from the hub's dialog template under its parent and
// kept in a list, oldest first, until the list grows past its bound and a run of the
// kept ones is destroyed. A dialog opens with its text (three raw server errors read as
// fixed messages) in its label and its closing buttons bound. The game screen's hub and
// the partner's hub open their dialogs alike and differ only in these parameters: the
// template, the bound and which run goes, the label's path, the buttons that close and
// whether closing destroys the dialog or hides it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/node.hpp"

namespace engine {
class Runtime;
}

namespace ui {

struct KeptDialogs {
    std::string templatePath;
    // More than this many kept, and `cullCount` of them from `cullFrom` on are destroyed.
    std::size_t bound = 20;
    std::size_t cullFrom = 0;
    std::size_t cullCount = 0;
    // The dialog's label, by path from the dialog.
    std::string labelPath;
    // The buttons that close their dialog, by path from it ("": the dialog's own button).
    std::vector<std::string> closeButtons;
    // Closing destroys the dialog; else it is hidden and left for the cull.
    bool destroyOnClose = true;

    // Makes a dialog under `parent` and keeps it; null, with `error`, when the template
    // does not load.
    engine::Node* Make(engine::Runtime& runtime, engine::Node* parent,
                       std::vector<engine::NodeHandle>& kept, std::string* error) const;
    // Makes a dialog, binds its closing buttons, writes the text it shows (`shown`, after
    // the server-error rewrite) into its label and shows it. Null, with `error`, as Make.
    engine::Node* Open(engine::Runtime& runtime, engine::Node* parent,
                       std::vector<engine::NodeHandle>& kept, const std::string& content,
                       std::string* shown, std::string* error) const;
};

}  // namespace ui
