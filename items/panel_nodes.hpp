// Node helpers of the bag, detail-view and shop panels: nodes of the game screen by
// path (through the screen face, so they resolve under the main canvas), buttons bound
// after clearing their old listeners, labels, images and the quality colour tags.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/records/item.hpp"
#include "engine/node.hpp"

namespace engine {
class Button;
class Text;
class Image;
}  // namespace engine

namespace items {

// A node of the game screen; null without the screen.
engine::Node* FindNode(std::string_view path);
// A node's child, or null.
engine::Node* Child(engine::Node* node, std::string_view path);
void Show(engine::Node* node, bool shown);
// The node's label (or that of its child "Text").
void SetLabel(engine::Node* node, const std::string& text);
std::string LabelOf(engine::Node* node);
// Clears the button's listeners and binds `action`; false when the node has no button.
bool Rebind(engine::Node* node, std::function<void()> action);
// Adds `action` without clearing (the tab, sort and page buttons).
bool Bind(engine::Node* node, std::function<void()> action);
void SetPosition(engine::Node* node, float x, float y);
// The sprite of the image of `node` (empty when it has none).
std::string SpriteOf(engine::Node* node);
void SetSprite(engine::Node* node, const std::string& sprite);

// The opening colour tag of quality `q` for a name (god gear has its own colour);
// empty when the hub has no colours.
std::string QualityTag(float q, const std::string& nick);
// The name wrapped in its quality colour.
std::string Coloured(float q, const std::string& nick);

// The entry's icon: the item's sprite when the resources hold one, else a tile of the
// quality colour with the name's first character. `sprite` is the path the item's
// picture would have.
void SetIcon(engine::Node* entry, const std::string& sprite, float quality,
             const std::string& nick);
// The same with the tile's colour given by its opening colour tag ("<color=#rrggbb>"), for
// names coloured by another quality scale.
void SetIconTagged(engine::Node* entry, const std::string& sprite, const std::string& colourTag,
                   const std::string& nick);
// The first character (a whole UTF-8 sequence) of a text.
std::string FirstCharacter(std::string_view text);

// The whole part of an amount shown or charged, held inside 64 bits (NaN counts 0).
inline int64_t Whole(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

}  // namespace items
