# The layer table, and the include roots that make the build keep to it.
#
# Every product folder is a layer built into one library. A source may include (always
# written "folder/file.h" from the tree's root, or a bare name from its own folder) the headers
# of its own folder and of the folders its layer may use, nothing else. Each library gets an
# include root of its own, build/include/<library>/, holding links to its own folders only;
# linking the libraries below brings their roots along, so an include of a folder above (or
# beside) is "No such file" at compile time. tests/layers checks every include in the tree
# against the same table, so a folder missing from it fails too. docs/architecture.md gives
# the reason for each arrow.
#
# This file is read both by the build and by cmake/check_layers.cmake (cmake -P): plain
# variables only, no targets.

# Beside the game: what the game is built on.
set(PJ_BASE_LAYERS content engine beat platform/headless platform/desktop)
set(PJ_LAYER_USES_content "")           # note files: OpenSSL only, tools link it alone
set(PJ_LAYER_USES_engine "")            # objects, time, physics, UI data, audio API, prefs, web
set(PJ_LAYER_USES_beat "")              # tempo analysis: libmpg123 and KissFFT only
set(PJ_LAYER_USES_platform/headless engine)
set(PJ_LAYER_USES_platform/desktop engine)

# The game, lowest first: each may use content, engine and beat and every game layer before it.
# economy and social sit above shell: their dialogs derive from the shell's popups and pay
# through the top bar; social is above economy, as a login completes a challenge. The shell
# opens their dialogs by name only (Util::ShowPopUp). A layer's library is
# pj_<folder> unless PJ_LAYER_LIBRARY_<folder> names another.
set(PJ_GAME_LAYERS model tuning services/cloud mobile analytics data services audio gameplay shell economy
  social)
set(_pj_below content engine beat)
foreach(layer IN LISTS PJ_GAME_LAYERS)
  set(PJ_LAYER_USES_${layer} ${_pj_below})
  list(APPEND _pj_below ${layer})
endforeach()
# The backend's clients (tree, identity, sign-in, tuning document) feed the remote
# configuration, so they sit just above the tuning values; their in-process backend helper
# (local_backend, its own library) is the one game source that may see the server.
set(PJ_LAYER_LIBRARY_services/cloud pj_cloud)
list(APPEND PJ_LAYER_USES_services/cloud server)

# Above the game: the scene builders and boot, then the program.
set(PJ_LAYER_USES_scenes ${_pj_below} platform/headless)
set(PJ_LAYER_USES_app ${_pj_below} scenes platform/headless platform/desktop)
unset(_pj_below)

# Apart: the backend depends on no game library.
set(PJ_LAYER_USES_server "")

# Tools.
set(PJ_LAYER_USES_tools/notebin content)
set(PJ_LAYER_USES_tools/songbuilder "")
set(PJ_LAYER_USES_tools/loadtool "")
set(PJ_LAYER_USES_tools/textdemo engine platform/desktop tests/desktop)
set(PJ_LAYER_USES_tools/ballsheet ${PJ_LAYER_USES_app})  # builds the scenes to draw every ball
set(PJ_LAYER_USES_tools/servicesdemo ${PJ_LAYER_USES_app}) # the ad panels over a play scene
set(PJ_LAYER_USES_tools/analytics_summary "")              # reads analytics files: JSON only

set(PJ_PRODUCT_LAYERS ${PJ_BASE_LAYERS} ${PJ_GAME_LAYERS} scenes app server tools/notebin tools/songbuilder
  tools/loadtool tools/textdemo tools/ballsheet
  tools/servicesdemo tools/analytics_summary)

# Tests, benchmarks and fuzz targets (every folder under tests/, bench/ and fuzz/) may use
# every product layer and tests/support; one that uses another's helpers is listed here.
set(PJ_CHECK_LAYERS tests bench fuzz)
set(PJ_LAYER_ALSO_tests/app tests/gameplay)
set(PJ_LAYER_ALSO_bench/songlist bench/desktop) # the desktop game harness of the frame benchmarks
set(PJ_LAYER_ALSO_tests/journeys tests/data tests/shell tests/gameplay tests/social tests/cloud)
set(PJ_LAYER_ALSO_tests/social tests/gameplay tests/cloud)
set(PJ_LAYER_ALSO_tests/shell tests/gameplay)
set(PJ_LAYER_ALSO_tests/economy_challenges tests/shell tests/gameplay)
set(PJ_LAYER_ALSO_tests/economy_shop tests/shell tests/gameplay)
set(PJ_LAYER_ALSO_tests/services tests/gameplay)
set(PJ_LAYER_ALSO_tests/songs tests/gameplay)
set(PJ_LAYER_ALSO_tests/songlist tests/shell tests/gameplay tests/beat)
set(PJ_LAYER_ALSO_tests/server tests/engine_services)
set(PJ_LAYER_ALSO_tests/cloud tests/engine_services)
set(PJ_LAYER_ALSO_bench/desktop tests/desktop)

# Headers made by the build, included by bare name or from their generated folder.
set(PJ_GENERATED_HEADERS content_build_settings.h server/default_remote_config.h)

if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

# The include root of `target` (build/include/<target>/) with a link to each given folder of
# the source tree, added to the target with `scope`. Links left from an earlier configure
# that are no longer wanted are removed (the links themselves, never what they point to).
function(pondjump_include_root target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(wanted "")
  foreach(folder IN LISTS ARGN)
    set(link ${root}/${folder})
    list(APPEND wanted ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} points)
      if(points STREQUAL "${PROJECT_SOURCE_DIR}/${folder}")
        continue()
      endif()
      file(REMOVE ${link})
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endforeach()
  file(GLOB_RECURSE present LIST_DIRECTORIES true ${root}/*)
  foreach(entry IN LISTS present)
    if(IS_SYMLINK ${entry} AND NOT entry IN_LIST wanted)
      file(REMOVE ${entry})
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# The library of one game layer: every .cpp of its folder (header-only: an INTERFACE library),
# its own include root, and the layer right below it, which brings every lower root along.
function(pondjump_layer_library folder out)
  if(DEFINED PJ_LAYER_LIBRARY_${folder})
    set(${out} ${PJ_LAYER_LIBRARY_${folder}} PARENT_SCOPE)
  else()
    set(${out} pj_${folder} PARENT_SCOPE)
  endif()
endfunction()

# The libraries a game layer links: the engine side and the game layer right below it.
function(pondjump_layer_below folder out)
  list(FIND PJ_GAME_LAYERS ${folder} at)
  set(below pj_engine pj_content pj_beat)
  if(at GREATER 0)
    math(EXPR prev "${at} - 1")
    list(GET PJ_GAME_LAYERS ${prev} prevFolder)
    pondjump_layer_library(${prevFolder} prevLib)
    list(APPEND below ${prevLib})
  endif()
  set(${out} ${below} PARENT_SCOPE)
endfunction()

function(pondjump_game_layer folder)
  cmake_parse_arguments(L "" "" "LIBS;SUBDIRS" ${ARGN})
  pondjump_layer_library(${folder} lib)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(sub IN LISTS L_SUBDIRS)  # subfolders of the same layer, in the same library
    file(GLOB more CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/${sub}/*.cpp)
    list(APPEND sources ${more})
  endforeach()
  pondjump_layer_below(${folder} below)
  if(sources)
    add_library(${lib} STATIC ${sources})
    pondjump_warnings(${lib})
    pondjump_include_root(${lib} PUBLIC ${folder})
    target_link_libraries(${lib} PUBLIC ${below} ${L_LIBS})
  else()
    add_library(${lib} INTERFACE)
    pondjump_include_root(${lib} INTERFACE ${folder})
    target_link_libraries(${lib} INTERFACE ${below} ${L_LIBS})
  endif()
endfunction()
