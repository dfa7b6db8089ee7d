# A build tree can compile only some of the test files into the test programs: the ThreadSanitizer
# tree (scripts/sanitize.sh) runs only the tests that start threads or processes at once, and every
# other test file would cost it a compile under the sanitizer for nothing.
set(KARVO_ONLY_TESTS "" CACHE STRING
  "File names of the *_test.cpp files to build into the test programs, ;-separated (empty: all)")

# Drops from the list variable SOURCES each *_test.cpp file not named in KARVO_ONLY_TESTS; support
# files and everything else stay. Does nothing when KARVO_ONLY_TESTS is empty.
function(karvo_select_tests sources)
  if(NOT KARVO_ONLY_TESTS)
    return()
  endif()
  set(kept)
  foreach(source IN LISTS ${sources})
    get_filename_component(name "${source}" NAME)
    if(NOT name MATCHES "_test\\.cpp$")
      list(APPEND kept "${source}")
    elseif(name IN_LIST KARVO_ONLY_TESTS)
      list(APPEND kept "${source}")
      set_property(GLOBAL APPEND PROPERTY KARVO_SELECTED_TEST_FILES "${name}")
    endif()
  endforeach()
  set(${sources} "${kept}" PARENT_SCOPE)
endfunction()

# Fails the configuration when a name in KARVO_ONLY_TESTS matched no test file (a file renamed or
# moved), rather than leaving its tests silently out of the run. Called after every test program
# has made its selection.
function(karvo_check_selected_tests)
  get_property(selected GLOBAL PROPERTY KARVO_SELECTED_TEST_FILES)
  foreach(name IN LISTS KARVO_ONLY_TESTS)
    if(NOT name IN_LIST selected)
      message(FATAL_ERROR "KARVO_ONLY_TESTS names ${name}, but no test program has such a file")
    endif()
  endforeach()
endfunction()
