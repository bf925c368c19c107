# A player's copy of the program: what it and scripts/setup both know of
# it (the list below), and what starts it: the launcher bin/qvz3, the
# menu entry share/applications/qvz3.desktop and its icon (component
# desktop). scripts/setup configures with QVZ_GAME_DIR, the folder the
# program is installed in, and QVZ_MENU_EXEC, the command the menu entry
# starts (the launcher, or the program when the launcher is not setup's);
# it installs the component into a folder of its own and puts each file of
# the install's manifest in its place: bin/ in ~/.local/bin, share/ in the
# data folder.
#
# Run as a script, the file writes the launcher and the entry into
# QVZ_OUT, without a build: setup's uninstall hands them to another copy so.
#   cmake -DQVZ_GAME_DIR=DIR -DQVZ_MENU_EXEC=COMMAND -DQVZ_OUT=FOLDER -P desktop.cmake
#
# What the program and scripts/setup both know of a player's copy, each
# fact once: the names of the files the program keeps beside itself, the
# first line of the settings it writes, how many links one walk follows.
# Setup reads the lines below from here before anything is built (a first
# install has no program to ask, and a refusal comes before the build); the
# build makes the program's header player_copy.h of them (qvz_player_copy
# below). A line is a name, one blank, and its value up to the line's end.
#[=[ shared
BATTERY_FILE qvz3.srm
ASIDE_SUFFIX .bad
OLDER_SUFFIX .older
SETTINGS_FILE settings.ini
SETTINGS_HEADER ; Quillmoor 3 - native: settings (Multiplayer and Controllers menus)
ROM_FILE Quillmoor 3 (USA).sfc
LOG_FILE qvz3.log
LOCK_FILE qvz3.lock
SETUP_LOCK_FILE .qvz3-setup.lock
LINK_HOPS_MAX 40
]=]

# qvz_player_copy(OUT): the lines above as C++ constants in the header OUT,
# a value of digits alone as an int; the file is written only when that
# changes, so that an unchanged list rebuilds nothing.
function(qvz_player_copy out)
  file(READ "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" text)
  string(REGEX MATCH "\n#\\[=\\[ shared\n(.*)\n\\]=\\]\n" block "${text}")
  if(NOT block)
    message(FATAL_ERROR "src/app/desktop.cmake holds no list of what the program and setup share")
  endif()
  # A list of lines: a ';' of a value must not split it.
  string(REPLACE ";" "@SEMICOLON@" lines "${CMAKE_MATCH_1}")
  string(REPLACE "\n" ";" lines "${lines}")
  string(CONCAT header "// What the program and scripts/setup both know of a player's copy, made by\n"
                       "// the build from the list in src/app/desktop.cmake (edit it there).\n"
                       "#pragma once\n\n")
  foreach(line IN LISTS lines)
    string(REPLACE "@SEMICOLON@" ";" line "${line}")
    if(NOT line MATCHES "^([A-Z][A-Z_]*) (.+)$")
      message(FATAL_ERROR "src/app/desktop.cmake: \"${line}\" is not a name, a blank and a value")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    if(value MATCHES "^[0-9]+$")
      string(APPEND header "constexpr int ${name} = ${value};\n")
    else()
      string(REPLACE "\\" "\\\\" value "${value}")
      string(REPLACE "\"" "\\\"" value "${value}")
      string(APPEND header "constexpr char ${name}[] = \"${value}\";\n")
    endif()
  endforeach()
  set(old "")
  if(EXISTS "${out}")
    file(READ "${out}" old)
  endif()
  if(NOT old STREQUAL header)
    file(WRITE "${out}" "${header}")
  endif()
endfunction()

function(qvz_write_desktop_files out game_dir menu_exec)
  # A shell script that starts the program, the path quoted for sh.
  string(REPLACE "'" "'\\''" program "${game_dir}/qvz3")
  file(WRITE "${out}/qvz3" "#!/bin/sh\n# Quillmoor 3 launcher, written by scripts/setup\nexec '${program}' \"\$@\"\n")
  file(CHMOD "${out}/qvz3" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Exec quoted as desktop entries quote: in a quoted argument \ " ` and $
  # take a backslash, then every backslash is doubled for the value's own
  # escapes, and a % is doubled as no field code.
  set(exec "${menu_exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "\$" "\\\$" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  file(WRITE "${out}/qvz3.desktop"
       "[Desktop Entry]\n"
       "Type=Application\n"
       "Name=Quillmoor 3\n"
       "Comment=Plays Quillmoor 3 (USA) from your own ROM, alone or online in co-op\n"
       "Exec=\"${exec}\"\n"
       "Icon=qvz3\n"
       "Terminal=false\n"
       "Categories=Game;\n"
       "X-Qvz3-Written-By=scripts/setup\n")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  qvz_write_desktop_files("${QVZ_OUT}" "${QVZ_GAME_DIR}" "${QVZ_MENU_EXEC}")
  return()
endif()

set(QVZ_GAME_DIR "" CACHE STRING "folder of the player's copy that the launcher starts (set by scripts/setup)")
set(QVZ_MENU_EXEC "" CACHE STRING "command the menu entry starts (set by scripts/setup)")
if(QVZ_GAME_DIR)
  qvz_write_desktop_files("${CMAKE_CURRENT_BINARY_DIR}/desktop" "${QVZ_GAME_DIR}" "${QVZ_MENU_EXEC}")
  install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/desktop/qvz3 DESTINATION bin COMPONENT desktop)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/desktop/qvz3.desktop DESTINATION share/applications COMPONENT desktop)
  install(FILES ${CMAKE_SOURCE_DIR}/scripts/qvz3.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT desktop)
endif()
