/*
 * Adds the interface's component types to the engine's shared component registry in one call.
 * CheatPanel joins them only where XIUXIAN_DEVELOPER_TOOLS is non-zero; the same switch guards its
 * include, so the two conditions must stay alike.
 */
#include "ui/register.hpp"

#include "engine/component.hpp"
#include "ui/capture_screenshot.hpp"
#include "ui/drag_ui.hpp"
#include "ui/group_link_help.hpp"
#if XIUXIAN_DEVELOPER_TOOLS
#include "ui/cheat_panel.hpp"
#endif
#include "ui/screen_hub.hpp"
#include "ui/load_config_panel.hpp"
#include "ui/toast_return.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

void RegisterUiComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<ScreenHub>();
    registry.Register<UIManager>();
    registry.Register<ToastReturn>();
    registry.Register<GroupLinkHelp>();
    registry.Register<LoadConfigPanel>();
    registry.Register<DragUI>();
    registry.Register<CaptureScreenshotMgr>();
#if XIUXIAN_DEVELOPER_TOOLS
    registry.Register<CheatPanel>();
#endif
}

}  // namespace ui
