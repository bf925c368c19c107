# The recompiled-code runtime: hooks, counters, coverage, report and image
# guard (qvz3_rc), over the generated pages (qvz3_gen, gen/).
add_library(qvz3_rc STATIC ${CMAKE_CURRENT_SOURCE_DIR}/rc_runtime.cpp)
target_include_directories(qvz3_rc PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(qvz3_rc PUBLIC qvz3_gen qvz3_cpu qvz3_machine)
# The pages count rc_icount, which the runtime defines.
target_link_libraries(qvz3_gen PUBLIC qvz3_rc)
