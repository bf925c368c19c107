# qvz_setup_options(TEXT OUT): the program's options as scripts/setup lists
# them in program_option (TEXT: the script), into the list OUT. Every word
# of the list is taken, whatever its letters, digits or dashes; configure
# stops, naming what it found, when the list is missing or a word of it is
# no option (one or two dashes, then letters, digits and dashes).
function(qvz_setup_options text out)
  if(NOT text MATCHES "\nprogram_option\\(\\) {\n  local o options=\\(\n([^)]*)\n  \\)\n")
    message(FATAL_ERROR "scripts/setup holds no list of the program's options in program_option "
                        "(the lines \"  local o options=(\" ... \"  )\" at its start)")
  endif()
  string(REGEX MATCHALL "[^ \n]+" options "${CMAKE_MATCH_1}")
  if(NOT options)
    message(FATAL_ERROR "scripts/setup's program_option lists no option")
  endif()
  foreach(option ${options})
    if(NOT option MATCHES "^--?[A-Za-z0-9][-A-Za-z0-9]*$")
      message(FATAL_ERROR "scripts/setup's program_option lists \"${option}\", which is no option "
                          "(one or two dashes, then letters, digits and dashes)")
    endif()
  endforeach()
  set(${out} ${options} PARENT_SCOPE)
endfunction()

# Run as a script, it prints the list of the script SETUP, one a line.
#   cmake -DSETUP=FILE -P options.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${SETUP}" text)
  qvz_setup_options("${text}" options)
  foreach(option ${options})
    message("${option}")
  endforeach()
endif()
