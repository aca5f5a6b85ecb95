// The items' one draw of a whole number: from a to b, both included, from the engine's
// random source (a when there is none, as in a test without a runtime).
#pragma once

#include "engine/runtime.hpp"
#include "engine/services/random.hpp"

namespace items {

inline int RandomBetween(int a, int b) {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt || !rt->services().random) return a;
    return rt->services().random->Range(a, b + 1);
}

}  // namespace items
