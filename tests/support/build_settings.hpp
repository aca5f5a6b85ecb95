// The build settings a test reads and changes: those of the current context, so a
// change ends with the test's scoped context.
#pragma once

#include <utility>

#include "data/services/game_services.hpp"

namespace testsupport {

inline const services::BuildSettings& Build() { return services::Services().build(); }

// Changes the current context's build settings: `change` edits a copy, which is then set.
template <class Change>
void ChangeBuild(Change&& change) {
    services::BuildSettings build = services::Services().build();
    change(build);
    services::Services().SetBuild(std::move(build));
}

// Sets a player's build on the current context: no test build's doors (its closed area
// switch, its doubled experience), whichever configuration compiled the test. For tests
// that describe the game as players get it.
inline void UsePlayersBuild() {
    ChangeBuild([](services::BuildSettings& build) { build.testBuild = false; });
}

}  // namespace testsupport
