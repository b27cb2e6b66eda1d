# Checks that the folders of the tree depend on each other only downwards,
# through #include lines and through CMake target references alike:
#
#   base < platform < image < render < document < skin < audio < config
#        < shell < setup < authoring < tools < packaging < tests < bench, fuzz
#
# A folder may use itself and any folder below it, never one above it or one
# of the same rank (bench and fuzz). Strict ranks leave no room for a cycle.
# Of the program folders (base to tools) only platform/ includes the display,
# sound, CD and dialog libraries' headers; tests, benchmarks and fuzz targets
# may include them to check the programs' work against the libraries.
#
# Usage: cmake -DSOURCE_DIR=<tree> -P layers_check.cmake
# Prints every offending line as "file: what it uses" and fails when there is
# one; prints the folder graph and succeeds otherwise. Paths with a
# "fixtures" component are test data and are not read.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P layers_check.cmake")
endif()

set(FOLDERS base platform image render document skin audio config shell setup authoring tools packaging tests bench fuzz)
set(RANKS   0    1        2     3      4        5    6     7      8     9     10        11    12        13    14    14)
set(THIRD_PARTY_HEADERS "SDL" "libopenmpt/" "cdio/" "FL/")

# rank_of(folder out): the folder's rank, or -1 for a name that is no folder.
function(rank_of folder out)
  list(FIND FOLDERS "${folder}" index)
  if(index EQUAL -1)
    set(${out} -1 PARENT_SCOPE)
  else()
    list(GET RANKS ${index} rank)
    set(${out} ${rank} PARENT_SCOPE)
  endif()
endfunction()

set(problems "")
set(edges "")

# check_use(file from to what): records an edge from -> to, or a problem
# when `to` is not below `from`.
macro(check_use file from to what)
  if(NOT "${from}" STREQUAL "${to}")
    rank_of("${from}" from_rank)
    rank_of("${to}" to_rank)
    if(to_rank EQUAL -1 OR NOT to_rank LESS from_rank)
      list(APPEND problems "${file}: ${what} (${from} may not use ${to})")
    else()
      list(APPEND edges "${from} -> ${to}")
    endif()
  endif()
endmacro()

# The files of one folder, without test data.
function(folder_files folder patterns out)
  set(found "")
  foreach(pattern IN LISTS patterns)
    file(GLOB_RECURSE matches RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/${pattern}")
    list(APPEND found ${matches})
  endforeach()
  list(FILTER found EXCLUDE REGEX "(^|/)fixtures/")
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------
# #include lines
# ---------------------------------------------------------------------------

foreach(folder IN LISTS FOLDERS)
  rank_of(${folder} rank)
  folder_files(${folder} "*.h;*.cpp" sources)
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(line MATCHES "include[ \t]*\"([^\"/]+)/[^\"]*\"")
        check_use("${source}" ${folder} "${CMAKE_MATCH_1}" "${line}")
      elseif(line MATCHES "include[ \t]*\"[^\"]*\"")
        list(APPEND problems "${source}: ${line} (includes name their folder)")
      elseif(NOT folder STREQUAL "platform" AND rank LESS_EQUAL 11)
        foreach(prefix IN LISTS THIRD_PARTY_HEADERS)
          string(FIND "${line}" "<${prefix}" at)
          if(NOT at EQUAL -1)
            list(APPEND problems "${source}: ${line} (only platform/ includes this library)")
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
endforeach()

# ---------------------------------------------------------------------------
# CMake target references
# ---------------------------------------------------------------------------

# Every CMakeLists.txt with its comments removed, and the folder of each
# target it defines.
set(target_names "")
set(target_folders "")
foreach(folder IN LISTS FOLDERS)
  folder_files(${folder} "CMakeLists.txt" lists_files)
  foreach(lists_file IN LISTS lists_files)
    file(READ "${SOURCE_DIR}/${lists_file}" text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    set(text_${folder} "${text_${folder}}\n${text}")
    string(REGEX MATCHALL "add_(library|executable)\\([ \t\n]*[A-Za-z0-9_.+-]+" definitions "${text}")
    foreach(definition IN LISTS definitions)
      string(REGEX REPLACE "^add_(library|executable)\\([ \t\n]*" "" name "${definition}")
      list(APPEND target_names ${name})
      list(APPEND target_folders ${folder})
    endforeach()
  endforeach()
endforeach()

# A reference is any word of a folder's CMake text that names a target of
# another folder: links, dependencies and $<TARGET_FILE:...> alike.
foreach(folder IN LISTS FOLDERS)
  string(REGEX MATCHALL "[A-Za-z0-9_.+-]+" words "${text_${folder}}")
  list(REMOVE_DUPLICATES words)
  foreach(word IN LISTS words)
    list(FIND target_names "${word}" index)
    if(NOT index EQUAL -1)
      list(GET target_folders ${index} owner)
      check_use("${folder}/CMakeLists.txt" ${folder} ${owner} "uses target ${word}")
    endif()
  endforeach()
endforeach()

# ---------------------------------------------------------------------------
# Result
# ---------------------------------------------------------------------------

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "uses that do not point down the layers:\n  ${listed}")
endif()
list(REMOVE_DUPLICATES edges)
list(SORT edges)
list(JOIN edges "\n  " listed)
message(STATUS "folder graph, every edge pointing down:\n  ${listed}")
