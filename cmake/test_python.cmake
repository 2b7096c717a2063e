# The Python the Windows tree's tests run with: one that has pytest, pefile and Xlib, as Debian's python3-pytest,
# python3-pefile and python3-xlib give the system's own /usr/bin/python3. A pyenv or virtualenv python3 earlier on
# PATH usually lacks them, so /usr comes first unless -DPython3_EXECUTABLE names another. A cache entry, so that every
# folder of the tree finds the same one.
set(Python3_ROOT_DIR /usr CACHE PATH "Where the tests look for Python first")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pytest, pefile, Xlib" RESULT_VARIABLE missing
                OUTPUT_QUIET ERROR_VARIABLE why)
if(missing)
    message(FATAL_ERROR "${Python3_EXECUTABLE} lacks pytest, pefile or Xlib (${why}): install python3-pytest, "
                        "python3-pefile and python3-xlib (scripts/setup.sh), or name a Python that has them with "
                        "-DPython3_EXECUTABLE=")
endif()
# Every pytest run of the tests: no bytecode, since Python would write it into the source tree; pytest's own settings
# (no cache, verbose, the markers) are in pytest.ini at the top of the tree.
set(QUENTARO_PYTEST ${Python3_EXECUTABLE} -B -m pytest)
