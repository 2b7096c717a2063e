# Builds qUENTAro.exe again from scratch in another folder, whose path has another length, with the first tree's
# toolchain and settings, and compares the two files byte for byte: a time stamp, a date or a build path anywhere
# in the file makes them differ. Run with -DEXE=<the first build's exe> -DSOURCE=... -DFOLDER=<the second tree>
# and -DSETTINGS=<the -D options the first tree was configured with, as a list>.
file(REMOVE_RECURSE ${FOLDER})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${FOLDER} ${SETTINGS}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring the second tree ${FOLDER} failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FOLDER} --target qUENTAro
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "building qUENTAro in the second tree ${FOLDER} failed:\n${output}")
endif()

set(again ${FOLDER}/qUENTAro.exe)
file(SHA256 ${EXE} first)
file(SHA256 ${again} second)
message(STATUS "${EXE}: SHA-256 ${first}")
message(STATUS "${again}: SHA-256 ${second}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXE} ${again} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the two builds differ; `cmp -l ${EXE} ${again}` shows where")
endif()
