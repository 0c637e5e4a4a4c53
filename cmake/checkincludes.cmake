# Fails when a source file of a layer includes a header from a folder the layer
# may not use. Run at build time by talvex_layer (src/CMakeLists.txt), so a wrong
# include stops the build instead of creeping in unnoticed.
#   -DLAYER=name -DFOLDERS=<every layer folder> -DALLOWED=<folders it may use>
#   -DSOURCES=<files> -DSTAMP=<file written on success>
cmake_minimum_required(VERSION 3.22)
string(REPLACE "," ";" folders "${FOLDERS}")
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" sources "${SOURCES}")
set(errors "")
foreach(source ${sources})
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+(/[a-z_]+)*/[^/\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"(.*)/[^/\"]+\".*$" "\\1" folder "${line}")
    if(folder IN_LIST folders AND NOT folder IN_LIST allowed)
      string(APPEND errors "  ${source}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "${LAYER} may use only ${ALLOWED}, but:\n${errors}")
endif()
file(WRITE "${STAMP}" "")
