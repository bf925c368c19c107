# The host shell: start-up, settings, ROM and battery files, play loop, audio,
# controls and the developer and test modes.
find_package(SDL2 REQUIRED)


# What needs no machine: command line, settings, resampler, controls, the
# play loop's pacing, bot input; qvz3_shellbase adds the ROM check with the
# shipped digest.
add_library(qvz3_shellcore STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/options.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/files.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/audio.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pacing.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bot.cpp)
target_include_directories(qvz3_shellcore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(qvz3_shellcore PUBLIC SDL2::SDL2)
add_library(qvz3_shellbase STATIC ${CMAKE_CURRENT_SOURCE_DIR}/romfile.cpp)
target_link_libraries(qvz3_shellbase PUBLIC qvz3_shellcore)

# The program itself, once the core and the recompiled-code runtime exist.
# The online modules join when the build has them.
if(TARGET qvz3_rc AND EXISTS ${CMAKE_SOURCE_DIR}/snes/snes.h)
  add_library(qvz3_program OBJECT
    ${CMAKE_CURRENT_SOURCE_DIR}/frame.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/battery.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/play.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/devmodes.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/testmodes.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/online_glue.cpp)
  target_link_libraries(qvz3_program PUBLIC qvz3_shellcore qvz3_rc qvz3_core SDL2::SDL2)
  target_link_libraries(qvz3_program PUBLIC
    $<TARGET_NAME_IF_EXISTS:qvz3_net> $<TARGET_NAME_IF_EXISTS:qvz3_mpmenu>)
  target_compile_definitions(qvz3_program PRIVATE
    $<$<TARGET_EXISTS:qvz3_net>:QVZ_WITH_NET> $<$<TARGET_EXISTS:qvz3_mpmenu>:QVZ_WITH_MPMENU>)
  # qvz3 is the shipped program. qvz3_testcfg is the same program expecting
  # the digest of tools/mkrom's image instead, in a folder of its own since
  # the program keeps its files beside the executable.
  # --version names the commit the program was built from: looked up at
  # every build, the source rewritten (and the program relinked) only when
  # that changes.
  find_package(Git QUIET)
  set(QVZ_VERSION_CPP ${CMAKE_CURRENT_BINARY_DIR}/version.cpp)
  add_custom_target(qvz3_version
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUT=${QVZ_VERSION_CPP}
            -DVERSION=${PROJECT_VERSION} -DGIT=${GIT_EXECUTABLE} -P ${CMAKE_CURRENT_SOURCE_DIR}/version.cmake
    BYPRODUCTS ${QVZ_VERSION_CPP}
    VERBATIM)
  set(program_srcs ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/romfile.cpp ${QVZ_VERSION_CPP})
  add_executable(qvz3 ${program_srcs})
  add_executable(qvz3_testcfg ${program_srcs})
  target_compile_definitions(qvz3_testcfg PRIVATE QVZ_TEST_DIGEST=${QVZ_TEST_DIGEST})
  set_target_properties(qvz3_testcfg PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/testcfg
                                                OUTPUT_NAME qvz3)
  foreach(exe qvz3 qvz3_testcfg)
    target_link_libraries(${exe} PRIVATE qvz3_program)
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    add_dependencies(${exe} qvz3_version)
  endforeach()
  # The program keeps its files beside itself (saved games, settings, the
  # imported ROM), so a player's copy lives outside the checkout, which a
  # rebuild or git clean may empty: scripts/setup installs it into the
  # player's data folder with `cmake --install build --prefix DIR --component game`.
  install(TARGETS qvz3 RUNTIME DESTINATION . COMPONENT game)
  include(${CMAKE_CURRENT_LIST_DIR}/desktop.cmake)
endif()
