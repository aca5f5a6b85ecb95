/*
 * Connects the demo widgets to a shared status text when the screen starts. Start looks up its
 * child nodes by name and uses them at once, so the screen must contain each named node with the
 * expected widget.
 */
#include "app/demo/demo.hpp"

#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"

namespace app {

void DemoScreen::Register() { engine::ComponentRegistry::Instance().Register<DemoScreen>(); }

void DemoScreen::Start() {
    using namespace engine;
    Node* root = node();
    auto* status = root->Find("Status")->GetComponent<Text>();
    auto* name = root->Find("Name")->GetComponent<InputField>();
    auto* enter = root->Find("Enter")->GetComponent<Button>();
    Node* panel = root->Find("Panel");
    enter->onClick.RemoveAllListeners();
    // The listeners hold plain pointers, so the widgets must live as long as the listeners can
    // fire. An empty name only changes the status and leaves the panel as it is.
    enter->onClick.AddListener([status, name, panel] {
        if (name->text().empty()) {
            status->text = "<color=red>请输入道号</color>";
            return;
        }
        status->text = "<color=#00ff00>欢迎, " + name->text() + "</color>";
        panel->SetActive(true);
    });
    root->Find("Music")->GetComponent<Toggle>()->onValueChanged.AddListener(
        [status](bool on) { status->text = on ? "音乐: 开" : "音乐: 关"; });
    // The index is ignored; the caption is read when the event fires and loses its markup tags.
    root->Find("Area")->GetComponent<Dropdown>()->onValueChanged.AddListener([status, root](int) {
        status->text =
            "已选 " + StripTags(root->Find("Area")->GetComponent<Dropdown>()->CaptionText());
    });
    Runtime* rt = &runtime();
    root->Find("Speed")->GetComponent<Slider>()->onValueChanged.AddListener(
        [rt](float v) { rt->SetTimeScale(v); });
}

}  // namespace app
