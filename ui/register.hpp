// The component types of the hub and the interface manager, for screen files.
#pragma once

namespace ui {

void RegisterUiComponents();

}  // namespace ui

// The names as they were before the namespace; kept while uses move to qualified names.
using ui::RegisterUiComponents;
