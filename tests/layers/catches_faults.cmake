# The layer check finds each kind of fault in a small tree written here, and lets the allowed
# includes pass:  cmake -DCHECK=<cmake/check_layers.cmake> -DWORK=<scratch folder> -P catches_faults.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
function(put path text)
  file(WRITE ${WORK}/${path} "${text}\n")
endfunction()
put(data/store.h "#pragma once\n#include \"engine/object.h\"")
put(data/store.cpp "#include \"data/store.h\"\n#include \"store.h\"\n#include \"gameplay/run.h\"")
put(gameplay/run.h "#pragma once\n#include \"data/store.h\"\n#include \"content_build_settings.h\"")
put(engine/object.h "#pragma once\n#include \"../data/store.h\"")
put(platform/desktop/window.cpp "#include \"platform/headless/backend.h\"\n#include \"engine/object.h\"")
put(platform/headless/backend.h "#pragma once")
put(toys/shop.cpp "#include \"data/store.h\"")
put(tests/data/store_test.cpp "#include \"data/store.h\"\n#include \"tests/support/server.h\"\n#include \"tests/gameplay/fixture.h\"")
put(tests/support/server.h "#pragma once")
put(tests/gameplay/fixture.h "#pragma once\n#include \"missing/nowhere.h\"")
put(build-x/junk.cpp "#include \"shell/anything.h\"")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with faults:\n${all}")
endif()
foreach(expected
    "data/store.cpp: includes \"gameplay/run.h\": data may not use gameplay"
    "engine/object.h: includes \"../data/store.h\": write includes from the tree's root"
    "platform/desktop/window.cpp: includes \"platform/headless/backend.h\": platform/desktop may not use platform/headless"
    "toys/shop.cpp: folder 'toys' is not in the layer table"
    "tests/data/store_test.cpp: includes \"tests/gameplay/fixture.h\": tests/data may not use tests/gameplay"
    "tests/gameplay/fixture.h: includes \"missing/nowhere.h\", which names no file of the tree"
    "6 fault\\(s\\)")
  if(NOT all MATCHES "${expected}")
    message(FATAL_ERROR "expected to find: ${expected}\nin:\n${all}")
  endif()
endforeach()
foreach(allowed "gameplay/run.h: includes \"data/store.h\"" "store.cpp: includes \"store.h\"" "build-x" "includes \"tests/support/server.h\"")
  if(all MATCHES "${allowed}")
    message(FATAL_ERROR "an allowed include was reported (${allowed}):\n${all}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the layer check finds every kind of fault")
