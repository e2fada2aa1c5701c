# Builds the bootstrap archives of the program tests, each in a working directory of its own
# under ROOT. Runs as a test fixture: cmake -DROOT=dir -P make_archives.cmake
file(REMOVE_RECURSE ${ROOT})

# archive(WORKDIR NAME "entry=content"...): a zip named NAME in ROOT/WORKDIR.
function(archive workdir name)
  set(stage ${ROOT}/stage/${workdir}/${name})
  set(entries)
  foreach(item IN LISTS ARGN)
    string(FIND "${item}" "=" at)
    string(SUBSTRING "${item}" 0 ${at} entry)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${item}" ${after} -1 content)
    file(WRITE ${stage}/${entry} "${content}")
    list(APPEND entries ${entry})
  endforeach()
  file(MAKE_DIRECTORY ${ROOT}/${workdir})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ROOT}/${workdir}/${name} --format=zip ${entries}
    WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot pack ${workdir}/${name}")
  endif()
endfunction()

set(report "data/main.lua=print(table.concat({ tostring(is_bootstrapped), sys.argc, unpack(sys.argv) }, ' '))")

archive(both game.dat
  "boot.json={ \"command_line\": \"demo.exe main.lua from-game\" }"
  "data/main.lua=dofile('helper.lua') print('game ' .. helper .. ' ' .. sys.argv[1])"
  "data/helper.lua=helper = 'helped'")
archive(both app.dat
  "boot.json={ \"command_line\": \"demo.exe main.lua\" }"
  "data/main.lua=print('from app')")

archive(app_only app.dat "boot.json={ \"command_line\": \"demo.exe main.lua one two\" }" "${report}")
archive(spaces game.dat "boot.json={ \"command_line\": \"  demo.exe  main.lua   -x  \" }" "${report}")
archive(blank game.dat "boot.json={ \"command_line\": \"   \" }" "${report}")
archive(no_boot_file game.dat "${report}")
archive(no_command_line game.dat "boot.json={ \"command\": \"demo.exe main.lua\" }" "${report}")
archive(not_a_string game.dat "boot.json={ \"command_line\": 42 }" "${report}")
archive(broken_json game.dat "boot.json={ \"command_line\": " "${report}")
archive(missing_script game.dat "boot.json={ \"command_line\": \"demo.exe nothing.lua\" }" "${report}")

file(WRITE ${ROOT}/not_a_zip/game.dat "this is not a zip archive")

# A FIFO named like an archive is not one: start-up must not wait for a writer on it.
file(MAKE_DIRECTORY ${ROOT}/fifo)
execute_process(COMMAND mkfifo ${ROOT}/fifo/game.dat RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot make fifo/game.dat")
endif()

# Nor is a folder or a device named like one: the next name is tried.
archive(folder_game app.dat "boot.json={ \"command_line\": \"demo.exe main.lua one two\" }" "${report}")
file(MAKE_DIRECTORY ${ROOT}/folder_game/game.dat)
file(MAKE_DIRECTORY ${ROOT}/device_game)
file(CREATE_LINK /dev/zero ${ROOT}/device_game/game.dat SYMBOLIC)
