# Platform services of the engine: random source, clocks, settings, files and the data
# folder, packaged resources, clipboard, device identifier, small platform services and
# the debug log.
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
target_sources(engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/log.hpp ${CMAKE_CURRENT_LIST_DIR}/log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random.hpp ${CMAKE_CURRENT_LIST_DIR}/random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.hpp ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.hpp ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.hpp ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.hpp ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipboard.hpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_probe.hpp
  ${CMAKE_CURRENT_LIST_DIR}/device.hpp ${CMAKE_CURRENT_LIST_DIR}/device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform.hpp ${CMAKE_CURRENT_LIST_DIR}/platform.cpp
)
target_link_libraries(engine PUBLIC nlohmann_json::nlohmann_json OpenSSL::Crypto)
