# Checks that a map of the tree (ARCHITECTURE.md) names only what exists.
#
# Every span in single backticks outside code blocks is read as one of:
#   a path      it holds a "/" or ends in a file suffix (".cpp", ".md", ...):
#               the file or folder must exist under SOURCE_DIR;
#   a function  name() or Type::name(): a line of the sources must declare or
#               define it (name( after a type at the start of a line, or
#               Type::name( anywhere);
#   a name      an identifier, or Type::member: each part must appear as a
#               word in the sources.
# Spans holding a blank are code examples and are not read. Anything else
# is reported, as is every span that does not hold.
#
# The sources are the .h, .cpp, .cmake and CMakeLists.txt files of the
# project's folders and the scripts, without test data ("fixtures" paths).
#
# Usage: cmake -DSOURCE_DIR=<tree> -DDOC=<file> -P architecture_check.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED SOURCE_DIR OR NOT DEFINED DOC)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -DDOC=<file> -P architecture_check.cmake")
endif()

set(FOLDERS base platform image render document skin audio config shell setup authoring tools tests bench fuzz scripts)

# The sources, each file's text after a newline so that "\n" finds the start
# of every line.
set(sources "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*")
  list(FILTER found EXCLUDE REGEX "(^|/)fixtures/")
  list(FILTER found INCLUDE REGEX "(\\.h|\\.cpp|\\.cmake|CMakeLists\\.txt|^scripts/[^/.]+)$")
  list(APPEND sources ${found})
endforeach()
if(EXISTS "${SOURCE_DIR}/CMakeLists.txt")
  list(APPEND sources CMakeLists.txt)
endif()
set(all_text "")
foreach(source IN LISTS sources)
  file(READ "${SOURCE_DIR}/${source}" text)
  string(APPEND all_text "\n${text}")
endforeach()

# appears_as_word(word out): TRUE when the sources hold the word on its own.
function(appears_as_word word out)
  if(all_text MATCHES "[^A-Za-z0-9_]${word}[^A-Za-z0-9_]")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# function_exists(type name out): a declaration or definition of name( at
# the start of a line (after its return type), or of type::name(; for a
# member declared inside its class, name( after a type on an indented line
# of a file that defines the type.
function(function_exists type name out)
  set(${out} FALSE PARENT_SCOPE)
  if(type STREQUAL "")
    if(all_text MATCHES "\n[A-Za-z:[][^\n;(=]*[ *&]${name}\\(")
      set(${out} TRUE PARENT_SCOPE)
    endif()
    return()
  endif()
  string(FIND "${all_text}" "${type}::${name}(" at)
  if(NOT at EQUAL -1)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  foreach(source IN LISTS sources)
    file(READ "${SOURCE_DIR}/${source}" text)
    if(text MATCHES "(class|struct) ${type} {" AND text MATCHES "\n +[A-Za-z][^\n;(=]*[ *&]${name}\\(")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The page's lines outside ``` code blocks.
file(STRINGS "${DOC}" doc_lines)
set(doc "")
set(in_block FALSE)
foreach(line IN LISTS doc_lines)
  if(line MATCHES "^[ \t]*```")
    if(in_block)
      set(in_block FALSE)
    else()
      set(in_block TRUE)
    endif()
  elseif(NOT in_block)
    string(APPEND doc "${line}\n")
  endif()
endforeach()
string(REGEX MATCHALL "`[^`\n]+`" spans "${doc}")

set(problems "")
set(checked 0)
foreach(span IN LISTS spans)
  string(REGEX REPLACE "^`(.*)`$" "\\1" item "${span}")
  if(item MATCHES "[ \t]")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  if(item MATCHES "^(([A-Za-z_][A-Za-z0-9_]*)::)?([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(type "${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_3}")
    function_exists("${type}" "${name}" found)
    if(NOT found)
      list(APPEND problems "no function ${item}")
    endif()
  elseif(item MATCHES "/" OR item MATCHES "\\.[A-Za-z]+$")
    if(NOT EXISTS "${SOURCE_DIR}/${item}")
      list(APPEND problems "no file or folder ${item}")
    endif()
  elseif(item MATCHES "^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)?$")
    string(REPLACE "::" ";" parts "${item}")
    foreach(part IN LISTS parts)
      appears_as_word("${part}" found)
      if(NOT found)
        list(APPEND problems "no name ${item} in the sources")
        break()
      endif()
    endforeach()
  else()
    list(APPEND problems "not a path, function or name: ${item}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "${DOC} names what the tree does not hold:\n  ${listed}")
endif()
message(STATUS "${DOC}: all ${checked} names found")
