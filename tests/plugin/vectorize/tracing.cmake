# Boundary tracing, region building and colour cleanup, driven in process
# against the real host suites. Included from tests/plugin/CMakeLists.txt.
add_executable(plugin_tracing_tests
  ${CMAKE_CURRENT_LIST_DIR}/boundary_tracing_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graph_region_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colour_cleanup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_tracing_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random_images_tracing_test.cpp
)
target_include_directories(plugin_tracing_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(plugin_tracing_tests PRIVATE contorneum_plugin contorneum_host GTest::gtest_main)
target_compile_definitions(plugin_tracing_tests PRIVATE
  CONTORNEUM_PLUGIN_MODULE_PATH="$<TARGET_FILE:contorneum_plugin_module>")
add_dependencies(plugin_tracing_tests contorneum_plugin_module)
gtest_discover_tests(plugin_tracing_tests DISCOVERY_TIMEOUT 60)
