# Checks that a plug-in library runs none of its own code when it is loaded: the host may load it
# only to list it, under tight memory, and an initialiser that allocates or fails there stops the
# host. The compiler names the initialiser of a translation unit's globals _GLOBAL__sub_I_<file>;
# the toolchain's own (frame_dummy, the processor-feature probe, sanitizer registration) carry
# other names. Run as: cmake -DLIB=<library> -P checkloading.cmake
execute_process(COMMAND nm --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "_GLOBAL__sub_I_[^\n]*" initialisers "${out}")
if(initialisers)
  message(FATAL_ERROR "${LIB} runs code when it loads: ${initialisers}")
endif()
message(STATUS "1 passed, 0 failed: ${LIB} runs nothing of its own when it loads")
