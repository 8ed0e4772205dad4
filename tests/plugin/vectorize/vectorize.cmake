# The Vectorize command and path emission, end to end against the real host
# suites in process. Included from tests/plugin/CMakeLists.txt.
add_executable(plugin_vectorize_tests
  ${CMAKE_CURRENT_LIST_DIR}/emission_paths_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vectorize_command_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vectorize_fidelity_test.cpp
)
target_include_directories(plugin_vectorize_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(plugin_vectorize_tests PRIVATE contorneum_plugin contorneum_host GTest::gtest_main)
target_compile_definitions(plugin_vectorize_tests PRIVATE
  CONTORNEUM_PLUGIN_MODULE_PATH="$<TARGET_FILE:contorneum_plugin_module>")
add_dependencies(plugin_vectorize_tests contorneum_plugin_module)
gtest_discover_tests(plugin_vectorize_tests DISCOVERY_TIMEOUT 60)
