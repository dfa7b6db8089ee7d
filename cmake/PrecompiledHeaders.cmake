# The clang trees of the sanitizer and fuzz stages precompile the headers that nearly every file of
# the library, the command layer and the tests includes: clang spends about 60% of a library file's
# compile on reading them, and the precompiled headers cut the library's compile by about 40% and
# the whole AddressSanitizer tree's by a third. The g++ tree does without: with full debug
# information, g++'s precompiled headers gained its library about 3%.
set(KARVO_COMMON_HEADERS
  algorithm chrono expected filesystem functional map memory optional string string_view vector
  fmt/format.h nlohmann/json.hpp)
set(KARVO_TEST_HEADERS gtest/gtest.h gmock/gmock.h)

# Precompiles the common headers (and, with TESTS, the test framework's) for each C++ file of
# TARGETS, when the compiler is clang.
function(karvo_precompile_headers)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "TARGETS;TESTS")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  foreach(target IN LISTS arg_TARGETS arg_TESTS)
    if(NOT TARGET ${target})
      continue()
    endif()
    set(headers ${KARVO_COMMON_HEADERS})
    if(target IN_LIST arg_TESTS)
      list(APPEND headers ${KARVO_TEST_HEADERS})
    endif()
    set(entries)
    foreach(header IN LISTS headers)
      list(APPEND entries "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${entries})
    # Without the headers' times in it, a precompiled header built anew is the same file, so a
    # compiler cache still finds the objects compiled against it.
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endforeach()
endfunction()
