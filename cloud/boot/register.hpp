// The component types of the boot and the cloud service, for screen files.
#pragma once

namespace cloud {

void RegisterCloudComponents();

}  // namespace cloud
