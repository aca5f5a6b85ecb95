// The component types of the bag, for screen files.
#pragma once

namespace items {

void RegisterItemsComponents();

}  // namespace items
