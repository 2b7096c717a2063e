# Reads the built executable back: a 32-bit Windows GUI program for subsystem 4.0 that needs only Windows'
# own DLLs, small, with its version strings and legal notice in the resources. Run with -DEXE=... -DOBJDUMP=...
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump could not read ${EXE}")
endif()

set(failures "")
macro(expect pattern what)
    if(NOT headers MATCHES "${pattern}")
        string(APPEND failures "\n  not ${what}")
    endif()
endmacro()
expect("file format pei-i386" "a PE32 file for i386")
expect("Subsystem[ \t]+00000002" "a GUI program (subsystem 2)")
expect("MajorSubsystemVersion[ \t]+4\n" "subsystem version 4.x")
expect("MinorSubsystemVersion[ \t]+0\n" "subsystem version x.0")
# 4 GiB of address space on 64-bit Windows, room for about twice the text.
expect("large address aware" "large-address-aware")

# Windows NT 4.0 lacks these: imported, they would keep the program from loading there at all.
foreach(function GetClipboardSequenceNumber IsProcessorFeaturePresent)
    if(headers MATCHES "[ \t]${function}\n")
        string(APPEND failures "\n  imports ${function}, which Windows NT 4.0 lacks; look it up at run time")
    endif()
endforeach()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOUPPER "${dll}" dll)
    if(NOT dll MATCHES "^(KERNEL32|USER32|GDI32|MSVCRT)\\.DLL$")
        string(APPEND failures "\n  imports ${dll}, which a bare Windows may not have")
    endif()
endforeach()

file(SIZE ${EXE} size)
message(STATUS "qUENTAro.exe is ${size} bytes; imports: ${imports}")
if(size GREATER_EQUAL 24576)
    string(APPEND failures "\n  ${size} bytes, not under 24 KiB")
endif()

# Version strings are UTF-16LE in the resources; the sharp s must arrive as U+00DF. The legal notice names the
# license the program is given under.
file(READ ${EXE} contents HEX)
# "#" stands for the sharp s, since CMake measures strings in UTF-8 bytes.
foreach(text "v0.93#980622" "0.93#980622" "qUENTAro.exe" "040904b0" "MIT License")
    set(utf16 "")
    string(LENGTH "${text}" count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(SUBSTRING "${text}" ${i} 1 character)
        if(character STREQUAL "#")
            string(APPEND utf16 "df00")
        else()
            string(HEX "${character}" code)
            string(APPEND utf16 "${code}00")
        endif()
    endforeach()
    string(FIND "${contents}" "${utf16}" at)
    if(at EQUAL -1)
        string(APPEND failures "\n  no version string \"${text}\"")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${EXE}:${failures}")
endif()
