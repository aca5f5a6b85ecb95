#pragma once
// Screens and templates as data. A screen file:
//   <screen name="Demo">
//     <node name="Canvas" w="1080" h="1920" dock="fill">
//       <Canvas sortingOrder="0"/>
//       <node name="Title" active="true" x="0" y="-40" h="80"><Text text="..."
//       fontSize="40"/></node>
//     </node>
//   </screen>
// A template file has <template> as its root with exactly one <node>. Elements other
// than <node> are components by registered type name, configured by their
// attributes. Node attributes: name (required), active, x, y, z, w, h, keep; every
// other attribute is a layout hint kept for the window.
#include <string>
#include <vector>

#include "engine/node.hpp"

namespace engine {

class ScreenLoader {
public:
    // `label` names the file in messages ("Screens/Demo.xml").
    static bool ParseScreen(const std::string& xml, const std::string& label,
                            std::vector<NodePtr>& topLevel, std::string* error);
    static NodePtr ParseTemplate(const std::string& xml, const std::string& label,
                                 std::string* error);
};

}  // namespace engine
