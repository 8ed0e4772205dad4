# Boundary tracing, region building and colour cleanup, driven in process
# against the real host suites. Included from tests/plugin/CMakeLists.txt.
contorneum_add_plugin_test(plugin_tracing_tests INCLUDES ${CMAKE_CURRENT_LIST_DIR} SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/boundary_tracing_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graph_region_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_cleanup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_tracing_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random_images_tracing_test.cpp
)
