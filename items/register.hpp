// The component types of the bag, for screen files.
#pragma once

namespace items {

void RegisterItemsComponents();

}  // namespace items

// The names as they were before the namespace; kept while uses move to qualified names.
using items::RegisterItemsComponents;
