# Writes OUT with the program's version and the commit the source is at
# (git describe, "-dirty" with changes not committed). OUT is rewritten only
# when that changes, so a build at the same commit relinks nothing.
set(commit unknown)
if(GIT)
  # Only the checkout of this source counts, not one it may be unpacked in.
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" here)
  endif()
  if(rc EQUAL 0 AND top STREQUAL here)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --always --dirty --abbrev=12
                    OUTPUT_VARIABLE described RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(rc EQUAL 0 AND described MATCHES "^[A-Za-z0-9._+-]+$")
      set(commit "${described}")
    endif()
  endif()
endif()
set(text "// Written by version.cmake at build time.\n#include \"version.h\"\n\nconst char* const kProgramVersion = \"${VERSION}\";\nconst char* const kBuildCommit = \"${commit}\";\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
