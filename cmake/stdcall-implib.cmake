# Writes the import library of a DLL linked with --kill-at (see windows.cmake).
# DEF: the linker's --output-def, whose entries read `Name = Name@16 @5`;
# DLL: the DLL; IMPLIB: the import library to write; DLLTOOL.
foreach(var DEF DLL IMPLIB DLLTOOL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "stdcall-implib: ${var} is not set")
  endif()
endforeach()

get_filename_component(dll_name ${DLL} NAME)
file(STRINGS ${DEF} lines)
set(out "")
foreach(line IN LISTS lines)
  # `Name = Name@16 @5` becomes `Name@16 @5`; dlltool -k then imports it by
  # the name without the suffix. cdecl and data entries stay as they are.
  if(line MATCHES "^([ \t]+)([A-Za-z_][A-Za-z0-9_]*) = ([A-Za-z_][A-Za-z0-9_]*)(@[0-9]+)(.*)$")
    if(CMAKE_MATCH_2 STREQUAL CMAKE_MATCH_3)
      set(line "${CMAKE_MATCH_1}${CMAKE_MATCH_3}${CMAKE_MATCH_4}${CMAKE_MATCH_5}")
    endif()
  elseif(line MATCHES "^LIBRARY")
    set(line "LIBRARY \"${dll_name}\"")
  endif()
  string(APPEND out "${line}\n")
endforeach()
file(WRITE ${DEF}.decorated "${out}")

execute_process(COMMAND ${DLLTOOL} -k -d ${DEF}.decorated -D ${dll_name} -l ${IMPLIB}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "stdcall-implib: dlltool failed for ${dll_name}")
endif()
