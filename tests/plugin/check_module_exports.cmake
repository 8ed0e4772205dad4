# Fails unless PluginMain is the only function the module exports.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [TtWi] [^\n]+" functions "${symbols}")
if(NOT functions MATCHES "^[0-9a-f]+ T PluginMain$")
  message(FATAL_ERROR "the module must export PluginMain alone; it exports:\n${symbols}")
endif()
