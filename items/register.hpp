// The component types of the bag, for screen files.
#pragma once

void RegisterItemsComponents();
