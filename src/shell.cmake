# The host shell: start-up, settings, ROM and battery files, play loop, audio,
# controls and the developer and test modes.
find_package(SDL2 REQUIRED)


# What needs no machine: command line, settings, ROM check, resampler,
# controls, bot input.
add_library(qvz3_shellbase STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/options.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/romfile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/audio.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/controls.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bot.cpp)
target_include_directories(qvz3_shellbase PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(qvz3_shellbase PUBLIC SDL2::SDL2)
