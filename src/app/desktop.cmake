# What starts a player's copy of the program: the launcher bin/qvz3, the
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
