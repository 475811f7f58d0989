# A Windows program's manifest and version information, as one resource
# script made for it in its build folder: the shared manifest
# (platform/program.manifest) and a VERSIONINFO naming the program.
function(morvanta_program_info target file_name description)
  # The manifest goes in without its comments and indentation: every byte of
  # Headpiece.stu is a byte less of data on the first floppy.
  file(READ ${CMAKE_SOURCE_DIR}/platform/program.manifest manifest)
  string(REGEX REPLACE "<!--[^>]*-->" "" manifest "${manifest}")
  string(REGEX REPLACE ">[ \t\r\n]+" ">" manifest "${manifest}")
  string(REGEX REPLACE "[ \t\r\n]+" " " manifest "${manifest}")
  set(MORVANTA_INFO_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  file(WRITE ${MORVANTA_INFO_MANIFEST} "${manifest}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/program.manifest)
  set(MORVANTA_INFO_FILE_NAME ${file_name})
  set(MORVANTA_INFO_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_info.rc)
  configure_file(${CMAKE_SOURCE_DIR}/platform/program_info.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${MORVANTA_INFO_MANIFEST})
  target_sources(${target} PRIVATE ${rc})
endfunction()
