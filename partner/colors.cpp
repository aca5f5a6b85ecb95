/*
 * Builds rich-text colour tags from a quality and a name; GetQualityColor wraps the name in such a
 * tag and closes it, while GetColorPrefix reads a text grade and asks the main hub instead.
 */
#include "partner/colors.hpp"

#include <optional>

#include "core/text/text.hpp"
#include "ui/screen_hub.hpp"

namespace partner {

std::string GetColor(int q, std::string_view nick) {
    static constexpr const char* kTags[] = {"#3DFF00>", "#0000FF>", "#A100A1>", "#FFFF00>",
                                            "#FF0000>", "#A10000>", "#FFFF00>", "#FF0000>",
                                            "#EE00A1>", "#FFEBCD>"};
    // Tested before the quality, so such a name ignores q.
    if (nick.find("の") != std::string_view::npos) return "<color=#ee0099>";
    if (q < 1 || q > 10) return "<color=white>";
    return std::string("<color=") + kTags[q - 1];
}

std::string GetColorPrefix(std::string_view q, std::string_view nick) {
    const std::optional<int> grade = core::ParseWhole<int>(q);
    // Text that is no whole number counts as grade 0.
    return ui::ScreenHub::GetColor(grade.value_or(0), nick);
}

std::string GetQualityColor(const core::Item2& item) {
    return GetColor(item.quality, item.nick) + item.nick + "</color>";
}

std::string GetQualityColor(const core::Equipment2& e) {
    return GetColor(e.quality, e.nick) + e.nick + "</color>";
}

}  // namespace partner
