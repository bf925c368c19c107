# What the program, the build and scripts/setup all know of a player's copy,
# each fact once: the names of the files the program keeps beside itself,
# the line setup's own lock file holds, which says what setup does in the
# folder (installs, uninstalls, or uninstalls with the player's files),
# the size of its battery file (the battery RAM the ROM's header gives) and
# the CRC-32 of the ROM it accepts, by which setup knows the game's files
# from others' of the same name before anything is built,
# the first line of the settings it writes, how many links one walk follows,
# the names of the rescue files kept in the home folder while the battery
# file cannot take the saves (STEM.srm, STEM2.srm, ..., each with a record
# named by the suffix, whose first line is the head and whose next one names
# the game's folder), the exit status of a start that ended without a ROM,
# and what marks the
# launcher, the menu entry and the record setup writes, with the places it
# writes them (the launcher's below the home folder, the menu entry's and
# the icon's below the data folder). Setup reads the lines below from here
# before anything is built (a first install has no program to ask, a refusal
# comes before the build, and an uninstall builds nothing); the build makes
# the program's header player_copy.h of them (qvz_player_copy below). A line
# is a name, one blank, and its value up to the line's end.
#[=[ shared
BATTERY_FILE qvz3.srm
BATTERY_BYTES 8192
ROM_DIGEST 448eec19
ASIDE_SUFFIX .bad
OLDER_SUFFIX .older
ASIDE_NAMES_MAX 999
SETTINGS_FILE settings.ini
SETTINGS_HEADER ; Quillmoor 3 - native: settings (Multiplayer and Controllers menus)
ROM_FILE Quillmoor 3 (USA).sfc
LOG_FILE qvz3.log
LOCK_FILE qvz3.lock
SETUP_LOCK_FILE .qvz3-setup.lock
SETUP_LOCK_INSTALL install
SETUP_LOCK_UNINSTALL uninstall
SETUP_LOCK_PURGE uninstall --purge
LINK_HOPS_MAX 40
NO_ROM_STATUS 3
RECORD_FILE qvz3.installed
RECORD_MARKER # Quillmoor 3, installed in this folder by scripts/setup
LAUNCHER_PLACE .local/bin
LAUNCHER_MARKER # Quillmoor 3 launcher, written by scripts/setup
ENTRY_PLACE applications
ENTRY_MARKER X-Qvz3-Written-By=scripts/setup
ICON_PLACE icons/hicolor/scalable/apps
RESCUE_STEM qvz3-rescued
RESCUE_RECORD_SUFFIX .where
RESCUE_RECORD_HEAD Quillmoor 3 saved games kept here for
RESCUE_RECORD_FOLDER folder:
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

# qvz_program_options(SETUP OUT): the program's options as scripts/setup
# lists them in program_option (it passes on to the game only an argument
# that is one of them, and needs them before anything is built), as the
# header OUT, which the program holds its table of options to. Every word of
# the list must be an option: "-" or "--", then letters, digits and dashes;
# anything else stops the configure, naming what it found.
function(qvz_program_options setup out)
  file(READ "${setup}" text)
  if(NOT text MATCHES "\nprogram_option\\(\\) {\n  local o options=\\(\n([^)]*)\n  \\)\n")
    message(FATAL_ERROR "${setup} holds no list of the program's options in program_option (local o options=( ... ))")
  endif()
  string(REGEX MATCHALL "[^ \n]+" options "${CMAKE_MATCH_1}")
  foreach(option IN LISTS options)
    if(NOT option MATCHES "^--?[A-Za-z0-9][-A-Za-z0-9]*$")
      message(FATAL_ERROR "${setup}: program_option lists \"${option}\", which is no option of the program's (a - or --, then letters, digits and dashes)")
    endif()
  endforeach()
  list(JOIN options "\",\n    \"" options)
  file(CONFIGURE OUTPUT "${out}" @ONLY CONTENT
"// The program's options as scripts/setup lists them, made by the build (edit
// the list there, in program_option).
#pragma once

constexpr const char* PROGRAM_OPTIONS[] = {
    \"${options}\",
};
")
endfunction()
