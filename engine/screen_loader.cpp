/*
 * Turns screen and template XML into trees of nodes with configured components, using pugixml.
 * Both entry points parse the text, check the root element and hand each <node> to one recursive
 * builder. The result is detached: no runtime is set and no node is activated here, which is left
 * to the caller. The first problem ends the whole parse with a message that carries label and
 * line, and nothing half-built is handed out.
 */
#include "engine/screen_loader.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>

namespace engine {

// Builds nodes for one document and words its errors. It stands outside the unnamed namespace and
// sets private members of Node and Component directly, so it bypasses SetParent and whatever that
// triggers.
class ScreenBuilder {
public:
    ScreenBuilder(const std::string& xml, const std::string& label) : xml_(xml), label_(label) {}

    std::string Where(const pugi::xml_node& n) const {
        auto offset = static_cast<size_t>(std::max<ptrdiff_t>(0, n.offset_debug()));
        offset = std::min(offset, xml_.size());
        int line = 1 + static_cast<int>(std::count(
                           xml_.begin(), xml_.begin() + static_cast<ptrdiff_t>(offset), '\n'));
        return label_ + ":" + std::to_string(line);
    }

    // Calls itself for nested nodes, so an error at any depth returns null all the way up. The
    // error pointer must not be null; the entry points see to that.
    NodePtr BuildNode(const pugi::xml_node& element, std::string* error) {
        pugi::xml_attribute nameAttr = element.attribute("name");
        if (!nameAttr) {
            *error = Where(element) + ": <node> without a name";
            return nullptr;
        }
        auto node = std::make_shared<Node>(nameAttr.value());
        for (pugi::xml_attribute a : element.attributes()) {
            std::string key = a.name();
            std::string value = a.value();
            if (key == "name") continue;
            if (key == "active") {
                if (value != "true" && value != "false") {
                    *error = Where(element) + ": node \"" + node->name + "\": active is \"" +
                             value + "\", expected true or false";
                    return nullptr;
                }
                node->activeSelf_ = value == "true";
                continue;
            }
            if (key == "keep") {
                // Unlike active, this flag is not checked: any value other than "true" means not
                // kept.
                node->kept_ = value == "true";
                continue;
            }
            float* target = key == "x"   ? &node->localPosition.x
                            : key == "y" ? &node->localPosition.y
                            : key == "z" ? &node->localPosition.z
                            : key == "w" ? &node->size.x
                            : key == "h" ? &node->size.y
                                         : nullptr;
            if (target) {
                auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), *target);
                // The whole value must be a number. For "80px" from_chars reads 80 and stops at
                // the p, so the end test refuses it; a leading plus sign or blank is refused as
                // well.
                if (ec != std::errc() || p != value.data() + value.size()) {
                    *error = Where(element) + ": node \"" + node->name + "\": " + key + " is \"" +
                             value + "\", expected a number";
                    return nullptr;
                }
                continue;
            }
            // Any other attribute lands here, so a misspelt one is not an error but becomes a hint
            // under that name.
            node->hints[key] = value;
        }
        for (pugi::xml_node child : element.children()) {
            // Skips comments and text between the elements.
            if (child.type() != pugi::node_element) continue;
            std::string tag = child.name();
            if (tag == "node") {
                NodePtr sub = BuildNode(child, error);
                if (!sub) return nullptr;
                // The link to the parent is a plain pointer; ownership runs downwards through
                // children_.
                sub->parent_ = node.get();
                node->children_.push_back(std::move(sub));
                continue;
            }
            auto component = ComponentRegistry::Instance().Create(tag);
            if (!component) {
                *error = Where(child) + ": node \"" + node->name +
                         "\": unknown widget or component type \"" + tag + "\"";
                return nullptr;
            }
            Attributes attributes;
            for (pugi::xml_attribute a : child.attributes()) {
                // Handled here for every component type and kept out of what Configure sees. Only
                // "false" disables; any other value leaves the component enabled.
                if (std::string(a.name()) == "enabled") {
                    component->enabled_ = std::string(a.value()) != "false";
                    continue;
                }
                attributes[a.name()] = a.value();
            }
            std::string why;
            if (!component->Configure(attributes, &why)) {
                *error = Where(child) + ": node \"" + node->name + "\": " + tag + ": " + why;
                return nullptr;
            }
            // Set only after Configure has succeeded, so a component can't count on its node while
            // it reads its attributes.
            component->node_ = node.get();
            node->components_.push_back(std::move(component));
        }
        return node;
    }

private:
    // Both are references, so the strings passed in must outlive the builder. The XML text serves
    // only for counting lines.
    const std::string& xml_;
    const std::string& label_;
};

namespace {

// Works out the line from the parser's own error offset, as Where needs an element and a failed
// parse may have none to offer.
bool Parse(pugi::xml_document& doc, const std::string& xml, const std::string& label,
           std::string* error) {
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    if (!result) {
        auto offset = static_cast<size_t>(std::max<ptrdiff_t>(0, result.offset));
        offset = std::min(offset, xml.size());
        int line = 1 + static_cast<int>(std::count(
                           xml.begin(), xml.begin() + static_cast<ptrdiff_t>(offset), '\n'));
        *error = label + ":" + std::to_string(line) + ": malformed XML: " + result.description();
        return false;
    }
    return true;
}

}  // namespace

bool ScreenLoader::ParseScreen(const std::string& xml, const std::string& label,
                               std::vector<NodePtr>& topLevel, std::string* error) {
    std::string local;
    if (!error) error = &local;
    pugi::xml_document doc;
    if (!Parse(doc, xml, label, error)) return false;
    pugi::xml_node root = doc.document_element();
    ScreenBuilder b(xml, label);
    // Only the element's name is checked; attributes on <screen> are not read.
    if (std::string(root.name()) != "screen") {
        *error = b.Where(root) + ": the root element is <" + root.name() + ">, expected <screen>";
        return false;
    }
    std::vector<NodePtr> built;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::string(child.name()) != "node") {
            *error =
                b.Where(child) + ": <" + child.name() + "> at the top of a screen, expected <node>";
            return false;
        }
        NodePtr n = b.BuildNode(child, error);
        if (!n) return false;
        built.push_back(std::move(n));
    }
    // The caller's vector is replaced only now, so on failure it keeps what it held.
    topLevel = std::move(built);
    return true;
}

NodePtr ScreenLoader::ParseTemplate(const std::string& xml, const std::string& label,
                                    std::string* error) {
    std::string local;
    if (!error) error = &local;
    pugi::xml_document doc;
    if (!Parse(doc, xml, label, error)) return nullptr;
    pugi::xml_node root = doc.document_element();
    ScreenBuilder b(xml, label);
    if (std::string(root.name()) != "template") {
        *error = b.Where(root) + ": the root element is <" + root.name() + ">, expected <template>";
        return nullptr;
    }
    // The nodes are counted before any is built, so a template with none or with several fails
    // without creating a component.
    pugi::xml_node only;
    int count = 0;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::string(child.name()) != "node") {
            *error = b.Where(child) + ": <" + child.name() +
                     "> at the top of a template, expected <node>";
            return nullptr;
        }
        only = child;
        ++count;
    }
    if (count != 1) {
        *error =
            b.Where(root) + ": a template holds exactly one <node>, found " + std::to_string(count);
        return nullptr;
    }
    return b.BuildNode(only, error);
}

}  // namespace engine
