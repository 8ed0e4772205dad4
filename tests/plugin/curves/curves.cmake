# Curve fitting: outline polygon, segmentation, chain merge and the fitting
# stage, run in process against the real host suites. Included from
# tests/plugin/CMakeLists.txt.
contorneum_add_plugin_test(plugin_curves_tests INCLUDES ${CMAKE_CURRENT_LIST_DIR} SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/arc_segmentation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bezier_fitting_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/binomial_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chain_merge_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fitting_property_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outline_polygon_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/primitive_refinement_test.cpp
)

# The Simplify Path and Smooth Points tools, called directly on documents of
# test paths.
contorneum_add_plugin_test(plugin_path_correction_tests
  INCLUDES ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../tools SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/simplify_path_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/smooth_points_test.cpp
)
