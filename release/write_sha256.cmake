# Writes NAME.sha256 for each given file: one line of the hash, a blank, a star (binary mode) and the file's name,
# as `sha256sum -c` reads it. The line ends in CRLF, which Notepad shows as one line and sha256sum accepts.
# Run with -DFILES=<path;...> and -DDIR=<the folder to write to>. As a CPack post-build script it hashes the
# packages CPack made, which still lie in its staging folder then, and writes where CPack puts the packages.
if(NOT DEFINED FILES)
    set(FILES ${CPACK_PACKAGE_FILES})
    set(DIR ${CPACK_PACKAGE_DIRECTORY})
endif()
if(NOT FILES OR NOT DIR)
    message(FATAL_ERROR "no file to hash or no folder to write to")
endif()
foreach(path IN LISTS FILES)
    file(SHA256 ${path} hash)
    get_filename_component(name ${path} NAME)
    file(WRITE ${DIR}/${name}.sha256 "${hash} *${name}\r\n")
    message(STATUS "${DIR}/${name}.sha256: ${hash}")
endforeach()
