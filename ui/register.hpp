// The component types of the hub and the interface manager, for screen files.
#pragma once

namespace ui {

void RegisterUiComponents();

}  // namespace ui
