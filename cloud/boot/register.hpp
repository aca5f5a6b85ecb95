// The component types of the boot and the cloud service, for screen files.
#pragma once

namespace cloud {

void RegisterCloudComponents();

}  // namespace cloud

// The names as they were before the namespace; kept while uses move to qualified names.
using cloud::RegisterCloudComponents;
