# Given as CMAKE_PROJECT_INCLUDE by scripts/fuzz.sh: adds tests/fuzz at the
# end of the root's configuration unless the root already added it (deferred
# calls cannot add sub-folders, so its CMakeLists.txt is included).
include_guard(GLOBAL)
# Testing has to be on before the root's folders for CTest to see the
# targets' short runs; a deferred enable_testing() comes too late.
if(ZRN_FUZZ)
  enable_testing()
endif()
function(zrn_fuzz_add_folder_once)
  get_property(added GLOBAL PROPERTY ZRN_FUZZ_FOLDER_ADDED)
  if(NOT added)
    include(${CMAKE_SOURCE_DIR}/tests/fuzz/CMakeLists.txt)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zrn_fuzz_add_folder_once)
