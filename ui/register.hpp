// The component types of the hub and the interface manager, for screen files.
#pragma once

void RegisterUiComponents();
