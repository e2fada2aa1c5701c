# Runs one script with morvane (given SHARE and SHARES when they are set) in an empty folder of its
# own, removed afterwards (links inside it are removed, never followed), and fails with the
# script's exit code. Called by CTest through morvane_lua_tests(SCRATCH ...).
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${PROGRAM} ${SCRIPT} ${SHARE} ${SHARES} WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE code TIMEOUT 280)
file(REMOVE_RECURSE ${FOLDER})
if(NOT "${code}" STREQUAL "0")
  message(FATAL_ERROR "${SCRIPT} ended with ${code}")
endif()
