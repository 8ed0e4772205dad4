# Curve fitting: outline polygon, segmentation, chain merge and the fitting
# stage, run in process against the real host suites. Included from
# tests/plugin/CMakeLists.txt.
add_executable(plugin_curves_tests
  ${CMAKE_CURRENT_LIST_DIR}/arc_segmentation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bezier_fitting_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/binomial_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chain_merge_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fitting_property_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outline_polygon_test.cpp
)
target_include_directories(plugin_curves_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(plugin_curves_tests PRIVATE contorneum_plugin contorneum_host GTest::gtest_main)
target_compile_definitions(plugin_curves_tests PRIVATE
  CONTORNEUM_PLUGIN_MODULE_PATH="$<TARGET_FILE:contorneum_plugin_module>")
add_dependencies(plugin_curves_tests contorneum_plugin_module)
gtest_discover_tests(plugin_curves_tests DISCOVERY_TIMEOUT 60)
