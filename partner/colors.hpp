// The partner's quality colours of names (`HelloBmob2.GetColor`, `GetColorPrefix`,
// `GetQualityColor`).
#pragma once

#include <string>
#include <string_view>

#include "core/records/equipment2.hpp"
#include "core/records/item2.hpp"

namespace partner {

// "<color=" and the tag of quality 1 to 10 ("white>" for any other); a name holding "の"
// is always "#ee0099>".
std::string GetColor(int q, std::string_view nick);
// The opening tag of a twenty-grade quality given as a text: the main hub's grades.
std::string GetColorPrefix(std::string_view q, std::string_view nick);
// The name in its quality colour, closed.
std::string GetQualityColor(const core::Item2& item);
std::string GetQualityColor(const core::Equipment2& e);

}  // namespace partner
