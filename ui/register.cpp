#include "ui/register.hpp"

#include "engine/component.hpp"
#include "ui/capture_screenshot.hpp"
#include "ui/drag_ui.hpp"
#include "ui/error_add_group.hpp"
#if XIUXIAN_DEVELOPER_TOOLS
#include "ui/gold_finger.hpp"
#endif
#include "ui/hello_bmob.hpp"
#include "ui/load_config_panel.hpp"
#include "ui/show_roll.hpp"
#include "ui/ui_manager.hpp"

void RegisterUiComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<HelloBmob>();
    registry.Register<UIManager>();
    registry.Register<showROLL>();
    registry.Register<ErrorAddGroup>();
    registry.Register<LoadConfigPanel>();
    registry.Register<DragUI>();
    registry.Register<CaptureScreenshotMgr>();
#if XIUXIAN_DEVELOPER_TOOLS
    registry.Register<GoldFinger>();
#endif
}
