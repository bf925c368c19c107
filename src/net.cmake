# Online co-op: the platform layer, game discovery and the lockstep protocol.
add_library(qvz3_platform STATIC ${CMAKE_CURRENT_SOURCE_DIR}/platform_posix.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/lan.cpp)
target_include_directories(qvz3_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

if(EXISTS ${CMAKE_SOURCE_DIR}/snes/snes.h)
  add_library(qvz3_net STATIC ${CMAKE_CURRENT_SOURCE_DIR}/netplay.cpp)
  target_include_directories(qvz3_net PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(qvz3_net PUBLIC qvz3_platform qvz3_core)
endif()

# Dear ImGui from Debian: the library plus its SDL2 and SDL_Renderer backends,
# which the package ships as sources.
find_package(PkgConfig QUIET)
find_package(SDL2 QUIET)
set(QVZ_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)
if(SDL2_FOUND AND EXISTS ${QVZ_IMGUI_BACKENDS}/imgui_impl_sdlrenderer.cpp AND
   EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/controls.h)
  add_library(qvz3_imgui STATIC ${QVZ_IMGUI_BACKENDS}/imgui_impl_sdl.cpp
                                ${QVZ_IMGUI_BACKENDS}/imgui_impl_sdlrenderer.cpp)
  target_include_directories(qvz3_imgui SYSTEM PUBLIC /usr/include/imgui /usr/include/imgui/backends)
  target_link_libraries(qvz3_imgui PUBLIC imgui stb SDL2::SDL2)
  target_compile_options(qvz3_imgui PRIVATE -w)

  add_library(qvz3_mpmenu STATIC ${CMAKE_CURRENT_SOURCE_DIR}/mpmenu.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/mpmenu_ui.cpp)
  target_include_directories(qvz3_mpmenu PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(qvz3_mpmenu PUBLIC qvz3_platform qvz3_imgui qvz3_shellcore SDL2::SDL2)
endif()

# The nettest and find-hosts modes belong to the program.
if(TARGET qvz3_program AND TARGET qvz3_net)
  target_sources(qvz3_program PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/netmodes.cpp)
  target_compile_definitions(qvz3_program PRIVATE QVZ_WITH_ONLINE_MODES)
endif()

# Pictures of the menu bar, its menus and the dialogs (tools/menushot).
if(TARGET qvz3_mpmenu)
  add_executable(menushot ${CMAKE_SOURCE_DIR}/tools/menushot/menushot.cpp)
  target_link_libraries(menushot PRIVATE qvz3_mpmenu "$<LINK_GROUP:RESCAN,qvz3_shellcore,qvz3_shellbase>")
  set_target_properties(menushot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools/menushot)
endif()
