# Online co-op: the platform layer, game discovery and the lockstep protocol.
add_library(qvz3_platform STATIC ${CMAKE_CURRENT_SOURCE_DIR}/platform_posix.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/lan.cpp)
target_include_directories(qvz3_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

if(EXISTS ${CMAKE_SOURCE_DIR}/snes/snes.h)
  add_library(qvz3_net STATIC ${CMAKE_CURRENT_SOURCE_DIR}/netplay.cpp ${CMAKE_CURRENT_SOURCE_DIR}/admission.cpp)
  target_include_directories(qvz3_net PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(qvz3_net PUBLIC qvz3_platform qvz3_core)
endif()

# Dear ImGui from Debian: the library plus its SDL2 and SDL_Renderer backends,
# which the package ships as sources among its documentation. A system that
# leaves out /usr/share/doc (slim images do) has the library without them:
# configure stops and says so rather than build a program without its
# menus, dialogs and ROM picker.
find_package(PkgConfig QUIET)
find_package(SDL2 QUIET)
set(QVZ_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends CACHE PATH
    "Folder of Dear ImGui's imgui_impl_sdl.cpp and imgui_impl_sdlrenderer.cpp")
option(QVZ_MENUS "Build the menus, dialogs and ROM picker (Dear ImGui)" ON)
set(imgui_backend_sources ${QVZ_IMGUI_BACKENDS}/imgui_impl_sdl.cpp ${QVZ_IMGUI_BACKENDS}/imgui_impl_sdlrenderer.cpp)
set(imgui_wanted OFF)
if(QVZ_MENUS AND SDL2_FOUND AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/controls.h)
  set(imgui_wanted ON)
  foreach(f ${imgui_backend_sources})
    if(NOT EXISTS ${f})
      message(FATAL_ERROR
        "The menus, dialogs and ROM picker need Dear ImGui's SDL2 backend sources, which Debian's "
        "package libimgui-dev installs in /usr/share/doc/libimgui-dev/examples/backends. "
        "${f} is not there.\n"
        "When the package is installed but that folder is missing, the system leaves out "
        "/usr/share/doc (a path-exclude line in /etc/dpkg/dpkg.cfg.d/, as in slim images): "
        "allow /usr/share/doc/libimgui-dev/* there and run apt-get install --reinstall libimgui-dev. "
        "Else install it: apt-get install libimgui-dev.\n"
        "Or name a folder that holds imgui_impl_sdl.cpp and imgui_impl_sdlrenderer.cpp of the same "
        "Dear ImGui version with -DQVZ_IMGUI_BACKENDS=FOLDER, or build without the menus with "
        "-DQVZ_MENUS=OFF.")
    endif()
  endforeach()
endif()
if(imgui_wanted)
  add_library(qvz3_imgui STATIC ${imgui_backend_sources})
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
