# Bezier fitting on traced generated images; included from bench/CMakeLists.txt.
find_package(benchmark REQUIRED)
add_executable(fitting_bench ${CMAKE_CURRENT_LIST_DIR}/fitting_bench.cpp)
target_link_libraries(fitting_bench PRIVATE contorneum_plugin contorneum_host benchmark::benchmark)
target_compile_definitions(fitting_bench PRIVATE
  CONTORNEUM_PLUGIN_MODULE_PATH="$<TARGET_FILE:contorneum_plugin_module>")
add_dependencies(fitting_bench contorneum_plugin_module)
