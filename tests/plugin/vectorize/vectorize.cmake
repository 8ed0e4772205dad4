# The Vectorize command and path emission, end to end against the real host
# suites in process. Included from tests/plugin/CMakeLists.txt.
contorneum_add_plugin_test(plugin_vectorize_tests INCLUDES ${CMAKE_CURRENT_LIST_DIR} SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/emission_paths_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vectorize_command_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vectorize_fidelity_test.cpp
)
