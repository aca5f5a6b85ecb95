#pragma once
// The window's default look: a dark ink-and-jade theme on which the game's quality
// colours (grey, white, green, sky, blue, yellow, violet, orange, red, rose) all stay
// legible, large touch-sized controls and phone-like spacing. Colours are 0xRRGGBBAA.
#include <cstdint>

namespace app::window::theme {

// Backdrop of the whole window, top to bottom.
constexpr std::uint32_t kBackdropTop = 0x161c28ff;
constexpr std::uint32_t kBackdropBottom = 0x0b0e15ff;

// Panels and frames.
constexpr std::uint32_t kPanel = 0x1c2331ff;
constexpr std::uint32_t kPanelBorder = 0x3a4763ff;
constexpr std::uint32_t kTitleBand = 0x243047ff;
constexpr std::uint32_t kGold = 0xd9b25cff;

// Buttons: jade (primary), cinnabar (danger), quiet (ghost), ash (disabled).
constexpr std::uint32_t kButtonTop = 0x3f8f78ff;
constexpr std::uint32_t kButtonBottom = 0x2b6b59ff;
constexpr std::uint32_t kButtonBorder = 0x7fcfb4ff;
constexpr std::uint32_t kDangerTop = 0xa8473cff;
constexpr std::uint32_t kDangerBottom = 0x7c2f27ff;
constexpr std::uint32_t kDangerBorder = 0xe08a7aff;
constexpr std::uint32_t kGhostTop = 0x2a3346ff;
constexpr std::uint32_t kGhostBottom = 0x222a3aff;
constexpr std::uint32_t kGhostBorder = 0x4d5b7aff;
constexpr std::uint32_t kDisabledTop = 0x3a3f4aff;
constexpr std::uint32_t kDisabledBottom = 0x30343dff;
constexpr std::uint32_t kDisabledBorder = 0x4c525eff;
constexpr std::uint32_t kPressedShade = 0x00000055;
constexpr std::uint32_t kHoverShine = 0xffffff18;

// Fields: input, drop-down, slider, toggle, scroll bar.
constexpr std::uint32_t kField = 0x0f131cff;
constexpr std::uint32_t kFieldBorder = 0x3d4a66ff;
constexpr std::uint32_t kFocusBorder = 0xd9b25cff;
constexpr std::uint32_t kPlaceholder = 0x7d8799ff;
constexpr std::uint32_t kFieldText = 0xf3ecd8ff;
constexpr std::uint32_t kCaret = 0xd9b25cff;
constexpr std::uint32_t kTrack = 0x2a3142ff;
constexpr std::uint32_t kFill = 0xd9b25cff;
constexpr std::uint32_t kKnob = 0xf3ecd8ff;
constexpr std::uint32_t kToggleOn = 0x3fae8cff;
constexpr std::uint32_t kToggleOff = 0x4a5163ff;
constexpr std::uint32_t kScrollHandle = 0x56647fcc;
constexpr std::uint32_t kPopup = 0x1a2130ff;
constexpr std::uint32_t kPopupHot = 0x2e3a52ff;

// A sprite that is not in the resources: a neutral frame with its name.
constexpr std::uint32_t kMissingFill = 0x2a2f3aff;
constexpr std::uint32_t kMissingBorder = 0x5a6274ff;
constexpr std::uint32_t kMissingText = 0x9aa3b5ff;

// Sizes in canvas units (the game's reference canvas is 720 wide).
constexpr float kRounding = 14;
constexpr float kBorder = 2;
constexpr float kWidgetFontSize = 28;
constexpr float kSmallFontSize = 18;
constexpr float kFieldPadding = 18;
constexpr float kScrollStep = 90;

}  // namespace app::window::theme
