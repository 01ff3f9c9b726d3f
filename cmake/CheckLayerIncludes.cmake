# Fails when a file of a layer includes a folder of ours that the layer may not use.
#   cmake -DROOT=<source folder> -DLAYER=dsp -DUSES=shared -DFILES=<file>|<file>... -P CheckLayerIncludes.cmake
# A quoted include is resolved against the including file's folder ("../presets/X.h" from
# ROOT/dsp is ROOT/presets); an include naming a folder of ROOT first ("presets/X.h", through an
# include path) counts as that folder too.
cmake_minimum_required(VERSION 3.22)

string(REPLACE "|" ";" uses "${USES}")
string(REPLACE "|" ";" files "${FILES}")
cmake_path(APPEND ROOT "") # ends with one separator from here on
cmake_path(NORMAL_PATH ROOT)

file(GLOB folders RELATIVE ${ROOT} LIST_DIRECTORIES true ${ROOT}*)

set(violations)
foreach(file IN LISTS files)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${ROOT} OUTPUT_VARIABLE shown)
    cmake_path(GET file PARENT_PATH file_dir)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*(([\"<])([^\">]+)[\">])")
            continue()
        endif()
        set(written ${CMAKE_MATCH_1})
        set(quoted ${CMAKE_MATCH_2})
        set(included ${CMAKE_MATCH_3})

        set(folder "")
        if(quoted STREQUAL "\"" OR IS_ABSOLUTE "${included}")
            cmake_path(ABSOLUTE_PATH included BASE_DIRECTORY ${file_dir} NORMALIZE OUTPUT_VARIABLE resolved)
            string(FIND "${resolved}" "${ROOT}" at)
            if(at EQUAL 0)
                string(LENGTH "${ROOT}" root_length)
                string(SUBSTRING "${resolved}" ${root_length} -1 resolved)
                string(REGEX REPLACE "/.*" "" folder "${resolved}")
                if(folder STREQUAL resolved)
                    set(folder "<source root>") # a file directly in ROOT belongs to no layer
                endif()
            endif()
        endif()
        if(folder STREQUAL "" OR folder STREQUAL LAYER)
            string(REGEX REPLACE "/.*" "" first "${included}")
            if(NOT first STREQUAL included AND first IN_LIST folders)
                set(folder ${first})
            endif()
        endif()

        if(NOT folder STREQUAL "" AND NOT folder STREQUAL LAYER AND NOT folder IN_LIST uses)
            list(APPEND violations "${shown}: #include ${written}: the ${LAYER} layer may not include ${folder}")
        endif()
    endforeach()
endforeach()

if(violations)
    set(allowed "only itself")
    if(uses)
        string(JOIN ", " listed_uses ${uses})
        string(APPEND allowed " and ${listed_uses}")
    endif()
    string(JOIN "\n  " listed ${violations})
    message(FATAL_ERROR "Layer rule broken: ${LAYER} may include ${allowed} (the folder table in README.md):\n  ${listed}")
endif()
