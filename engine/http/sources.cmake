# The engine's web client over libcurl's multi interface.
find_package(CURL REQUIRED)
target_sources(engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/http_client.hpp ${CMAKE_CURRENT_LIST_DIR}/http_client.cpp
)
target_link_libraries(engine PUBLIC CURL::libcurl)
