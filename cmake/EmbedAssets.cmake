# Script mode: compiles the web interface's files (every file under ASSET_DIR) and the icons
# (every file under ICON_DIR) into one GResource C source, OUTPUT.
#   cmake -DASSET_DIR=... -DICON_DIR=... -DOUTPUT=... -DCOMPILER=glib-compile-resources -P EmbedAssets.cmake
foreach(var ASSET_DIR ICON_DIR OUTPUT COMPILER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedAssets.cmake needs ${var}")
  endif()
endforeach()
if(NOT EXISTS "${ASSET_DIR}/index.html")
  message(FATAL_ERROR "no index.html in ${ASSET_DIR}")
endif()

file(GLOB_RECURSE interface_files RELATIVE "${ASSET_DIR}" "${ASSET_DIR}/*")
file(GLOB_RECURSE icon_files RELATIVE "${ICON_DIR}" "${ICON_DIR}/*")
list(SORT interface_files)
list(SORT icon_files)

function(xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n")
string(APPEND xml "  <gresource prefix=\"/com/quavelt/tembrivol-lite/ui\">\n")
foreach(file IN LISTS interface_files)
  xml_escape("${file}" name)
  xml_escape("${ASSET_DIR}/${file}" path)
  string(APPEND xml "    <file alias=\"${name}\">${path}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n  <gresource prefix=\"/com/quavelt/tembrivol-lite/icons\">\n")
foreach(file IN LISTS icon_files)
  xml_escape("${file}" name)
  xml_escape("${ICON_DIR}/${file}" path)
  string(APPEND xml "    <file alias=\"${name}\">${path}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
file(WRITE "${OUTPUT}.xml" "${xml}")
execute_process(
  COMMAND "${COMPILER}" --generate-source --c-name tembrivol_assets --target "${OUTPUT}" "${OUTPUT}.xml"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "glib-compile-resources failed on ${OUTPUT}.xml")
endif()
