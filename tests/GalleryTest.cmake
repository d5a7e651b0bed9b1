# corvane_gallery_test(test PLUGIN name PLUGIN_SOURCES ... PLUGIN_DEPS ... SOURCES ... [DEPS ...]
#                      PREFIX word [REFERENCES] [NEEDS target...])
# A gallery: its test plug-in library lib/<PLUGIN>.so (never shipped) and the test that plays it
# through corvane-host. The test knows the host as CORVANE_HOST, the plug-in as <PREFIX>_PLUGIN
# and, with REFERENCES, this folder (scripts, expected logs, reviewed pictures) as <PREFIX>_DIR.
# NEEDS: other targets the test runs, built before it.
function(corvane_gallery_test name)
  cmake_parse_arguments(A "REFERENCES" "PLUGIN;PREFIX" "PLUGIN_SOURCES;PLUGIN_DEPS;SOURCES;DEPS;NEEDS" ${ARGN})
  corvane_au_plugin(${A_PLUGIN} SOURCES ${A_PLUGIN_SOURCES} DEPS ${A_PLUGIN_DEPS})
  corvane_test(${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS})
  # The tsan and fuzz trees do not build the test.
  if(NOT TARGET ${name})
    return()
  endif()
  add_dependencies(${name} corvane-host ${A_PLUGIN} ${A_NEEDS})
  set(definitions CORVANE_HOST="$<TARGET_FILE:corvane-host>" ${A_PREFIX}_PLUGIN="$<TARGET_FILE:${A_PLUGIN}>")
  if(A_REFERENCES)
    list(APPEND definitions ${A_PREFIX}_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  target_compile_definitions(${name} PRIVATE ${definitions})
endfunction()
