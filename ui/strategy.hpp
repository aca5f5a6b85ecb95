// The guide ("DragPanel2/Introduction"): a scrollable text of numbered sections read
// from the packaged text resource "Strategy", one button a section, and a strip of seven
// introduction pictures.
#pragma once

#include <string>
#include <vector>

namespace ui {

class Strategy {
public:
    static constexpr const char* kNode = "DragPanel2/Introduction";
    static constexpr int kSections = 47;
    static constexpr int kPictures = 7;
    // The section button that shows its text with the picture strip.
    static constexpr int kPictureButton = 42;

    // The sections of the resource, cut at "^".
    std::vector<std::string> s;
    // The picture shown, 1 to 7.
    int Cstate = 1;

    // Reads the sections, binds the buttons and shows section 0 without the strip.
    void Start();
    // Shows `content` in the text; the strip shows only when `state` is set (its picture
    // stays hidden until one is chosen).
    void ShowContent(const std::string& content, bool state);
    // Shows picture `Cstate`, held to 1..7.
    void ShowPNG();
    // Shows section `index` when the resource has it; false (nothing changed) otherwise.
    bool ShowSection(int index, bool state);

    // The resource's sections; empty when it is missing.
    static std::vector<std::string> ReadSections();
};

}  // namespace ui
