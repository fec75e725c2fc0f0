# Checks that the sources follow the layers. Run as
#   cmake -DROOT=<source tree> -P CheckLayers.cmake
# and fails, listing every offending line, when
#   - a file of the module (platform/protocol, platform/data, platform/ui,
#     platform/host, frame, screens) includes a module layer above its own, or anything
#     outside the module (the program, the server, the adapters);
#   - a file of the module includes a Qt, HTTP or SQL header;
#   - an outer layer includes one it may not reach: nothing outside the
#     module reaches the program or the module's screens and frame; the
#     adapters and the command line reach no program's code; the store
#     reaches neither the server nor the shop connector, and these two
#     reach each other only through the store (but for the connector's
#     webhook listener, sync/listener, which is served by the server's
#     HTTP layer);
#   - any file names a platform header by a second name, from the source
#     tree ("platform/..."): the platform's headers are named from platform/
#     ("protocol/...", "data/...", "ui/...", "host/...", "adapters/..."),
#     the only root the platform's targets give; everything else from the
#     source tree ("frame/...", "server/...", "app/..."), or beside the file.
#   - files include each other in a circle (any files of the tree, tests and
#     benchmarks included).
# A quoted include is looked up where the compiler could find it (beside the
# file, at the root, under platform/); it offends when any of those places
# offends, so an ambiguous name cannot hide a wrong layer. For the circles,
# it is the first of those places that holds the file, as the compiler
# takes it.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "ROOT (the source tree to check) is not set")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# The module's layers, lowest first.
set(module_layers platform/protocol platform/data platform/ui platform/host frame screens)
# The module's entry points, which the host calls by name: above every
# module layer, screens included.
set(module_entries frame/ModuleEntry.cpp)
# The layers outside the module, each with what it may never reach.
# The connector's webhook listener is the one part of it served by the
# server's HTTP layer; the rest of the connector reaches only the store.
set(outer_layers platform/adapters platform/cli store server sync/listener sync)
set(forbidden_platform/adapters app frame screens store server sync/listener sync)
set(forbidden_platform/cli app frame screens store server sync/listener sync)
set(forbidden_store app frame screens server sync/listener sync)
set(forbidden_server app frame screens sync/listener sync)
set(forbidden_sync/listener app frame screens)
set(forbidden_sync app frame screens server)
# Qt, HTTP and SQL headers, by name.
set(foreign_header_regex
    "^(Q[A-Z][A-Za-z]*|Qt[A-Za-z]*/.*|rapidjson/.*|nlohmann/.*|httplib\\.h|curl/.*|microhttpd\\.h|openssl/.*|sqlite3\\.h|libpq-fe\\.h|pqxx/.*|postgresql/.*|adapters/.*|platform/adapters/.*|sql/.*|http/.*)$")

# The layer a path below ROOT belongs to: a module layer, an outer layer,
# "app" for the program, or "" for anything else (tests, bench, ...).
function(layer_of path out)
  file(RELATIVE_PATH rel "${ROOT}" "${path}")
  foreach(layer IN LISTS module_layers outer_layers)
    if(rel MATCHES "^${layer}/")
      set(${out} "${layer}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  if(rel MATCHES "^app/")
    set(${out} app PARENT_SCOPE)
    return()
  endif()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(problems "")
set(graph_files "")

# The include graph, one variable per file: the files it includes.
function(add_include_edge from to)
  string(MAKE_C_IDENTIFIER "${from}" id)
  set(includes_${id} ${includes_${id}} "${to}" PARENT_SCOPE)
endfunction()

function(check_file file)
  layer_of("${file}" own)
  list(FIND module_layers "${own}" own_rank)
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  if(rel IN_LIST module_entries)
    list(LENGTH module_layers own_rank)
  endif()
  list(FIND outer_layers "${own}" outer_index)
  get_filename_component(dir "${file}" DIRECTORY)
  file(RELATIVE_PATH shown "${ROOT}" "${file}")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(why "")
    if(quote STREQUAL "\"")
      foreach(base "${dir}" "${ROOT}" "${ROOT}/platform")
        if(EXISTS "${base}/${name}" AND NOT IS_DIRECTORY "${base}/${name}")
          get_filename_component(included "${base}/${name}" ABSOLUTE)
          file(RELATIVE_PATH included "${ROOT}" "${included}")
          add_include_edge("${shown}" "${included}")
          break()
        endif()
      endforeach()
    endif()
    if(quote STREQUAL "\"" AND name MATCHES "^platform/")
      set(why "platform headers are named from platform/, not as ${name}")
    elseif(own_rank GREATER_EQUAL 0 AND name MATCHES "${foreign_header_regex}")
      set(why "the module includes a Qt, HTTP or SQL header")
    elseif(quote STREQUAL "\"")
      foreach(base "${dir}" "${ROOT}" "${ROOT}/platform")
        set(candidate "${base}/${name}")
        if(NOT EXISTS "${candidate}" OR IS_DIRECTORY "${candidate}")
          continue()
        endif()
        get_filename_component(candidate "${candidate}" ABSOLUTE)
        layer_of("${candidate}" target)
        if(own_rank GREATER_EQUAL 0)
          list(FIND module_layers "${target}" target_rank)
          if(target_rank LESS 0)
            file(RELATIVE_PATH t "${ROOT}" "${candidate}")
            set(why "the module includes ${t}, outside the module")
          elseif(target_rank GREATER own_rank)
            set(why "${own} includes ${target}, a layer above it")
          endif()
        elseif(outer_index GREATER_EQUAL 0 AND target IN_LIST forbidden_${own})
          set(why "${own} includes ${target}")
        endif()
        if(why)
          break()
        endif()
      endforeach()
    endif()
    if(why)
      string(APPEND problems "  ${shown}: ${name}: ${why}\n")
    endif()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
  string(MAKE_C_IDENTIFIER "${shown}" id)
  set(includes_${id} ${includes_${id}} PARENT_SCOPE)
endfunction()

# Files that include each other in a circle: peel off, pass after pass, the
# files whose includes are all peeled already; what never peels is in a
# circle or includes one, and of that, what some file left includes is in
# a circle.
function(find_circles)
  set(left ${graph_files})
  while(left)
    set(kept "")
    foreach(f IN LISTS left)
      string(MAKE_C_IDENTIFIER "${f}" id)
      set(ready TRUE)
      foreach(to IN LISTS includes_${id})
        string(MAKE_C_IDENTIFIER "${to}" to_id)
        if(NOT peeled_${to_id} AND "${to}" IN_LIST graph_files)
          set(ready FALSE)
          break()
        endif()
      endforeach()
      if(ready)
        set(peeled_${id} TRUE)
      else()
        list(APPEND kept "${f}")
      endif()
    endforeach()
    list(LENGTH left before)
    list(LENGTH kept after)
    if(after EQUAL before)
      break()
    endif()
    set(left ${kept})
  endwhile()
  # Then the files that only include a circle: what no file left includes.
  while(left)
    set(included "")
    foreach(f IN LISTS left)
      string(MAKE_C_IDENTIFIER "${f}" id)
      foreach(to IN LISTS includes_${id})
        if(to IN_LIST left)
          list(APPEND included "${to}")
        endif()
      endforeach()
    endforeach()
    set(kept "")
    foreach(f IN LISTS left)
      if(f IN_LIST included)
        list(APPEND kept "${f}")
      endif()
    endforeach()
    list(LENGTH left before)
    list(LENGTH kept after)
    if(after EQUAL before)
      break()
    endif()
    set(left ${kept})
  endwhile()
  set(circles "")
  foreach(f IN LISTS left)
    string(MAKE_C_IDENTIFIER "${f}" id)
    set(into "")
    foreach(to IN LISTS includes_${id})
      if(to IN_LIST left)
        list(APPEND into "${to}")
      endif()
    endforeach()
    list(JOIN into ", " into)
    string(APPEND circles "  ${f} includes ${into}\n")
  endforeach()
  set(circles "${circles}" PARENT_SCOPE)
endfunction()

set(checked 0)
foreach(layer IN LISTS module_layers outer_layers ITEMS app tests bench)
  file(GLOB_RECURSE files "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.hpp" "${ROOT}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    check_file("${file}")
    file(RELATIVE_PATH rel "${ROOT}" "${file}")
    list(APPEND graph_files "${rel}")
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source found under ${ROOT}")
endif()
find_circles()
if(circles)
  string(APPEND problems "files that include each other in a circle:\n${circles}")
endif()
if(problems)
  message(FATAL_ERROR "includes that break the layers:\n${problems}")
endif()
message(STATUS "layers respected: ${checked} files checked")
