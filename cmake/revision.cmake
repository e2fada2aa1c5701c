# Run at build time: writes the 40-character source revision (or 40 zeros outside a git checkout)
# to OUTPUT_TEXT and, as a C++ constant, to OUTPUT_HEADER, touching them only when it changed.
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse HEAD
  OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
string(LENGTH "${revision}" length)
if(failed OR NOT length EQUAL 40)
  set(revision "0000000000000000000000000000000000000000")
endif()
file(CONFIGURE OUTPUT ${OUTPUT_TEXT} CONTENT "${revision}")
file(CONFIGURE OUTPUT ${OUTPUT_HEADER} CONTENT
  "// Generated at build time.\n#pragma once\nnamespace vx { inline constexpr char kBuildRevision[] = \"${revision}\"; }\n")
