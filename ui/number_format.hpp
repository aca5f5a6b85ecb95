// The fixed-point number texts live with the text helpers every layer shares (the role
// server writes some of the game's texts too); the interface keeps its names for them.
#pragma once

#include "core/text/number_format.hpp"

namespace ui {

using core::AppendFixed;
using core::AppendFixedFloat;
using core::FormatFixed;
using core::FormatFixedFloat;
using core::kDoesNotFit;
using core::WriteFixed;
using core::WriteFixedFloat;

}  // namespace ui
