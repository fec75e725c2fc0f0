# The layer check itself: a small tree that keeps the layers passes, and the
# same tree with one wrong include planted fails, for each kind of fault.
#   cmake -DCHECKER=<CheckLayers.cmake> -DWORK=<scratch dir> -P PlantedIncludes.cmake
cmake_minimum_required(VERSION 3.20)

# A clean tree: each layer includes only itself and those below.
function(write_clean_tree root)
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/platform/protocol/Methods.h" "#pragma once\n#include <string_view>\n")
  file(WRITE "${root}/platform/data/Value.h"
       "#pragma once\n#include <string>\n#include \"protocol/Methods.h\"\n")
  file(WRITE "${root}/platform/ui/Control.h" "#pragma once\n#include \"data/Value.h\"\n")
  file(WRITE "${root}/platform/host/Services.h"
       "#pragma once\n#include \"ui/Control.h\"\n#include \"data/Value.h\"\n")
  file(WRITE "${root}/frame/Protocol.h" "#pragma once\n#include \"host/Services.h\"\n")
  file(WRITE "${root}/frame/ModuleEntry.cpp" "#include \"screens/Screen.h\"\n")
  file(WRITE "${root}/screens/Screen.h"
       "#pragma once\n#include \"frame/Protocol.h\"\n#include <vector>\n")
  file(WRITE "${root}/platform/adapters/qt/View.cpp"
       "#include <QWidget>\n#include \"ui/Control.h\"\n")
  file(WRITE "${root}/store/Pool.h" "#pragma once\n#include \"data/Value.h\"\n")
  file(WRITE "${root}/store/Lease.h" "#pragma once\n#include \"Pool.h\"\n")
  file(WRITE "${root}/server/Main.cpp"
       "#include <sqlite3.h>\n#include \"data/Value.h\"\n#include \"store/Lease.h\"\n")
  file(WRITE "${root}/sync/Run.cpp" "#include \"store/Pool.h\"\n")
  file(WRITE "${root}/sync/listener/Listener.h"
       "#pragma once\n#include \"server/Main.cpp\"\n#include \"store/Pool.h\"\n")
  file(WRITE "${root}/sync/Main.cpp" "#include \"listener/Listener.h\"\n")
  file(WRITE "${root}/platform/adapters/qt/View.h" "#pragma once\n#include \"ui/Control.h\"\n")
  file(WRITE "${root}/app/Main.cpp" "#include \"adapters/qt/View.h\"\n#include \"server/Main.cpp\"\n")
endfunction()

function(run_checker root out_result out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECKER}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} "${result}" PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(failures "")

write_clean_tree("${WORK}/clean")
run_checker("${WORK}/clean" result output)
if(NOT result EQUAL 0)
  string(APPEND failures "the clean tree was refused:\n${output}\n")
endif()

# Each case: a name, the file to plant into, the line planted.
set(cases
    "protocol-includes-data|platform/protocol/Replies.h|#include \"data/Value.h\""
    "data-includes-ui|platform/data/Field.h|#include \"ui/Control.h\""
    "ui-includes-host|platform/ui/Grid.h|#include \"host/Services.h\""
    "host-framework-includes-frame|platform/host/Screens.h|#include \"frame/Protocol.h\""
    "frame-includes-screens|frame/Read.cpp|#include \"screens/Screen.h\""
    "module-includes-program|screens/Other.cpp|#include \"app/Main.cpp\""
    "module-includes-server|frame/Calls.cpp|#include \"server/Main.cpp\""
    "module-includes-adapter|platform/host/Front.cpp|#include \"adapters/qt/View.h\""
    "module-includes-adapter-from-the-tree|platform/host/Back.cpp|#include \"platform/adapters/qt/View.cpp\""
    "module-includes-qt|screens/Look.cpp|#include <QString>"
    "module-includes-qt-module|platform/ui/Look.cpp|#include <QtWidgets/QWidget>"
    "module-includes-sql|platform/data/Store.cpp|#include <sqlite3.h>"
    "module-includes-postgres|frame/Store.cpp|#include <libpq-fe.h>"
    "module-includes-http-json|platform/host/Wire.cpp|#include <rapidjson/document.h>"
    "module-includes-http-adapter-by-short-name|screens/Wire.cpp|#include \"http/JsonRpc.h\""
    "adapter-includes-program|platform/adapters/qt/Window.cpp|#include \"app/Main.cpp\""
    "server-includes-screens|server/Methods.cpp|#include \"screens/Screen.h\""
    "server-includes-the-connector|server/Runs.cpp|#include \"sync/Run.cpp\""
    "connector-includes-the-server|sync/Store.cpp|#include \"server/Main.cpp\""
    "server-includes-the-listener|server/Hooks.cpp|#include \"sync/listener/Listener.h\""
    "store-includes-the-server|store/Key.cpp|#include \"server/Main.cpp\""
    "store-includes-the-connector|store/Runs.cpp|#include \"sync/Run.cpp\""
    "adapter-includes-the-store|platform/adapters/qt/Keys.cpp|#include \"store/Pool.h\""
    "headers-include-each-other|store/Pool.h|#include \"Lease.h\""
    "header-includes-itself|sync/Own.h|#include \"Own.h\""
    "server-names-a-platform-header-from-the-tree|server/Store.cpp|#include \"platform/data/Value.h\""
    "program-names-a-platform-header-from-the-tree|app/Window.cpp|#include \"platform/ui/Control.h\"")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 line)
  set(root "${WORK}/${name}")
  write_clean_tree("${root}")
  file(WRITE "${root}/${file}" "#pragma once\n${line}\n")
  run_checker("${root}" result output)
  if(result EQUAL 0)
    string(APPEND failures "${name}: the planted include in ${file} was not found\n")
  elseif(NOT output MATCHES "${file}")
    string(APPEND failures "${name}: refused, but without naming ${file}:\n${output}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH cases count)
message(STATUS "the layer check refused each of the ${count} planted includes")
