# BLAKE3 is built from the upstream C sources that Debian ships with librust-blake3-dev; Debian has
# no library package for it. The x86-64 assembly variants are compiled in and chosen at run time by
# the upstream dispatcher.
file(GLOB BLAKE3_SOURCE_CANDIDATES /usr/share/cargo/registry/blake3-*/c/blake3.c)
if(NOT BLAKE3_SOURCE_CANDIDATES)
  message(FATAL_ERROR "BLAKE3 C sources not found: install librust-blake3-dev (scripts/setup.sh)")
endif()
list(SORT BLAKE3_SOURCE_CANDIDATES COMPARE NATURAL ORDER DESCENDING)
list(GET BLAKE3_SOURCE_CANDIDATES 0 BLAKE3_C_FILE)
get_filename_component(BLAKE3_SOURCE_DIR "${BLAKE3_C_FILE}" DIRECTORY)
message(STATUS "BLAKE3 sources: ${BLAKE3_SOURCE_DIR}")

# blake3.c itself is compiled through karvo's bridge file (which includes it to reach the tree
# helpers for the parallel update), so it is not listed here.
set(BLAKE3_SOURCES
  ${BLAKE3_SOURCE_DIR}/blake3_dispatch.c
  ${BLAKE3_SOURCE_DIR}/blake3_portable.c)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  list(APPEND BLAKE3_SOURCES
    ${BLAKE3_SOURCE_DIR}/blake3_sse2_x86-64_unix.S
    ${BLAKE3_SOURCE_DIR}/blake3_sse41_x86-64_unix.S
    ${BLAKE3_SOURCE_DIR}/blake3_avx2_x86-64_unix.S
    ${BLAKE3_SOURCE_DIR}/blake3_avx512_x86-64_unix.S)
  set(BLAKE3_SIMD_DEFINITIONS)
else()
  set(BLAKE3_SIMD_DEFINITIONS BLAKE3_NO_SSE2 BLAKE3_NO_SSE41 BLAKE3_NO_AVX2 BLAKE3_NO_AVX512)
endif()

add_library(blake3_upstream STATIC ${BLAKE3_SOURCES})
target_include_directories(blake3_upstream PUBLIC ${BLAKE3_SOURCE_DIR})
target_compile_definitions(blake3_upstream PUBLIC ${BLAKE3_SIMD_DEFINITIONS})
set_target_properties(blake3_upstream PROPERTIES POSITION_INDEPENDENT_CODE ON)
