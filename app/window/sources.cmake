# The player window: SDL2, Dear ImGui's draw lists (Debian's libimgui-dev), fontconfig
# and stb. Only this target links them; the core (engine, game) and the headless run
# never see SDL.
if(XIUXIAN_APP)
  pkg_check_modules(XIUXIAN_SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(XIUXIAN_IMGUI REQUIRED IMPORTED_TARGET imgui)
  pkg_check_modules(XIUXIAN_STB REQUIRED IMPORTED_TARGET stb)
  pkg_check_modules(XIUXIAN_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

  add_library(app_window STATIC
    ${CMAKE_CURRENT_LIST_DIR}/layout.hpp ${CMAKE_CURRENT_LIST_DIR}/layout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_layout.hpp ${CMAKE_CURRENT_LIST_DIR}/text_layout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fonts.hpp ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/theme.hpp
    ${CMAKE_CURRENT_LIST_DIR}/sprites.hpp ${CMAKE_CURRENT_LIST_DIR}/sprites.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene_view.hpp ${CMAKE_CURRENT_LIST_DIR}/scene_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene_draw.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input.hpp ${CMAKE_CURRENT_LIST_DIR}/input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/services.hpp ${CMAKE_CURRENT_LIST_DIR}/services.cpp
    ${CMAKE_CURRENT_LIST_DIR}/event_wait.hpp ${CMAKE_CURRENT_LIST_DIR}/event_wait.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_window.hpp ${CMAKE_CURRENT_LIST_DIR}/game_window.cpp)
  # The window needs only the engine (and the text helpers of core): its tests do not
  # wait on the game building.
  target_link_libraries(app_window PUBLIC engine core PkgConfig::XIUXIAN_SDL2
                        PkgConfig::XIUXIAN_IMGUI PkgConfig::XIUXIAN_STB PkgConfig::XIUXIAN_FONTCONFIG)
  xiuxian_headers(app_window DIRS app/window)

  # RunWindow is a weak reference in main.cpp, which does not pull an object out of a
  # static library: its definition is compiled into the executable itself.
  target_sources(xiuxian PRIVATE ${CMAKE_CURRENT_LIST_DIR}/run_window.cpp)
  target_link_libraries(xiuxian PRIVATE app_window)
endif()
