/*
 * Finds nodes of a panel and reads or changes their labels, sprites, positions and click actions,
 * accepting null nodes so that lookups can be chained unchecked. Icons take the longest path:
 * SetIcon gets the quality tag from the hub through QualityTag, and SetIconTagged then shows
 * either the sprite or a coloured tile with a letter.
 */
#include "items/panel_nodes.hpp"

#include "data/services/game_services.hpp"
#include "engine/rich_text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"

namespace items {

engine::Node* FindNode(std::string_view path) {
    return services::Services().screen().FindNode(path);
}

engine::Node* Child(engine::Node* node, std::string_view path) {
    return node ? node->Find(path) : nullptr;
}

void Show(engine::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

namespace {
engine::Text* LabelComponent(engine::Node* node) {
    if (!node) return nullptr;
    // The node's own Text wins; the child is tried only when there is none.
    if (auto* t = node->GetComponent<engine::Text>()) return t;
    engine::Node* text = node->Find("Text");
    return text ? text->GetComponent<engine::Text>() : nullptr;
}
}  // namespace

void SetLabel(engine::Node* node, const std::string& text) {
    if (engine::Text* t = LabelComponent(node)) t->text = text;
}

std::string LabelOf(engine::Node* node) {
    engine::Text* t = LabelComponent(node);
    return t ? t->text : std::string();
}

bool Rebind(engine::Node* node, std::function<void()> action) {
    auto* b = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!b) return false;
    // Without this, a node bound again would keep its earlier actions and one click would run them
    // all.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(std::move(action));
    return true;
}

bool Bind(engine::Node* node, std::function<void()> action) {
    auto* b = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!b) return false;
    // Earlier listeners stay, so binding twice makes one click run both actions.
    b->onClick.AddListener(std::move(action));
    return true;
}

void SetPosition(engine::Node* node, float x, float y) {
    if (!node) return;
    node->localPosition.x = x;
    node->localPosition.y = y;
}

std::string SpriteOf(engine::Node* node) {
    auto* image = node ? node->GetComponent<engine::Image>() : nullptr;
    return image ? image->sprite : std::string();
}

void SetSprite(engine::Node* node, const std::string& sprite) {
    if (auto* image = node ? node->GetComponent<engine::Image>() : nullptr) image->sprite = sprite;
}

std::string QualityTag(float q, const std::string& nick) {
    // The hub colours a name; the tag is what stands before it.
    core::Item probe;
    probe.quality = q;
    probe.nickName = nick;
    const std::string full = services::Services().hub().GetQualityColor(probe);
    const std::string tail = nick + "</color>";
    // The text is cut only when it ends in the name and closing tag. For the name Sword, a
    // 15-character opening tag gives 28 characters in all; the tail takes 13 and the first 15 are
    // returned.
    if (full.size() >= tail.size() &&
        full.compare(full.size() - tail.size(), tail.size(), tail) == 0)
        return full.substr(0, full.size() - tail.size());
    return {};
}

std::string Coloured(float q, const std::string& nick) {
    core::Item probe;
    probe.quality = q;
    probe.nickName = nick;
    return services::Services().hub().GetQualityColor(probe);
}

std::string FirstCharacter(std::string_view text) {
    if (text.empty()) return {};
    const auto b = static_cast<unsigned char>(text[0]);
    // The lead byte gives the length: 0xE5, for example, starts a three-byte sequence.
    std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text yields its first byte alone.
    if (n > text.size()) n = 1;
    return std::string(text.substr(0, n));
}

void SetIcon(engine::Node* entry, const std::string& sprite, float quality,
             const std::string& nick) {
    SetIconTagged(entry, sprite, QualityTag(quality, nick), nick);
}

void SetIconTagged(engine::Node* entry, const std::string& sprite, const std::string& tag,
                   const std::string& nick) {
    engine::Node* icon = Child(entry, "Icon");
    auto* image = icon ? icon->GetComponent<engine::Image>() : nullptr;
    if (!image) return;
    engine::Node* letter = Child(icon, "Letter");
    const engine::Resources* resources =
        icon->runtime() ? icon->runtime()->services().resources : nullptr;
    if (resources && !sprite.empty() && resources->SpriteExists(sprite)) {
        image->sprite = sprite;
        // An earlier tile may have left its colour and letter on this entry; white shows the
        // sprite untinted.
        image->color = engine::Color::White();
        SetLabel(letter, "");
        return;
    }
    // No picture: a tile of the quality colour, darkened so the white character reads.
    image->sprite.clear();
    engine::Color c{0.55f, 0.58f, 0.64f, 1};
    const std::string prefix = "<color=";
    // At least one character must stand between the prefix and the closing bracket. A 15-character
    // tag leaves 15 - 7 - 1 = 7 to parse, such as #ff0000; if parsing fails, the grey stays.
    if (tag.rfind(prefix, 0) == 0 && tag.size() > prefix.size() + 1) {
        if (auto parsed =
                engine::ParseColor(tag.substr(prefix.size(), tag.size() - prefix.size() - 1)))
            c = *parsed;
    }
    // The default grey becomes 0.385, 0.406, 0.448; the tile is always opaque.
    image->color = {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1};
    SetLabel(letter, FirstCharacter(nick));
}

}  // namespace items
