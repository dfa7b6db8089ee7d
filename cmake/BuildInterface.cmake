# Script mode: builds the web interface in UI_DIR into UI_DIR/dist with npm, installing its
# packages first when they are missing or the lock file changed since, then touches STAMP.
#   cmake -DUI_DIR=... -DNPM=... -DSTAMP=... -P BuildInterface.cmake
foreach(var UI_DIR NPM STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildInterface.cmake needs ${var}")
  endif()
endforeach()

set(installed_lock "${UI_DIR}/node_modules/.package-lock.json")
if(NOT EXISTS "${installed_lock}" OR "${UI_DIR}/package-lock.json" IS_NEWER_THAN "${installed_lock}")
  execute_process(COMMAND "${NPM}" ci WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${UI_DIR}")
  endif()
endif()
execute_process(COMMAND "${NPM}" run build WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm run build failed in ${UI_DIR}")
endif()
# The stamp's folder exists under every generator, not only where the generator made it.
get_filename_component(stamp_dir "${STAMP}" DIRECTORY)
file(MAKE_DIRECTORY "${stamp_dir}")
file(TOUCH "${STAMP}")
