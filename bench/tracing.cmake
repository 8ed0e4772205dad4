# Tracing and region building on generated images; included from
# bench/CMakeLists.txt (after its find_package(benchmark)).
find_package(benchmark REQUIRED)
add_executable(tracing_bench ${CMAKE_CURRENT_LIST_DIR}/tracing_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/heap_tracking.cpp)
target_link_libraries(tracing_bench PRIVATE contorneum_plugin contorneum_host benchmark::benchmark)
target_compile_definitions(tracing_bench PRIVATE
  CONTORNEUM_PLUGIN_MODULE_PATH="$<TARGET_FILE:contorneum_plugin_module>")
add_dependencies(tracing_bench contorneum_plugin_module)
