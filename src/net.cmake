# Online co-op: the platform layer, game discovery and the lockstep protocol.
add_library(qvz3_platform STATIC ${CMAKE_CURRENT_SOURCE_DIR}/platform_posix.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/lan.cpp)
target_include_directories(qvz3_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

if(EXISTS ${CMAKE_SOURCE_DIR}/snes/snes.h)
  add_library(qvz3_net STATIC ${CMAKE_CURRENT_SOURCE_DIR}/netplay.cpp)
  target_include_directories(qvz3_net PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(qvz3_net PUBLIC qvz3_platform qvz3_core)
endif()
