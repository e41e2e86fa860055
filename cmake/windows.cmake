# Windows DLLs with __stdcall exports under undecorated names.
#
# Every DLL is linked with --kill-at, so `Name@16` is exported as `Name`. The
# import library that ld writes alongside then defines only `_imp__Name`,
# while a caller compiled against the __stdcall declaration refers to
# `_imp__Name@16`. So the link rule of every DLL also has ld list the exports
# it made (--output-def, which keeps the decorated names), and then replaces
# the import library with one that dlltool writes from that list: callers
# bind to `Name@16`, and the DLL is entered through `Name`.

set(EFX_STDCALL_IMPLIB_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/stdcall-implib.cmake)

foreach(lang C CXX)
  set(rule "${CMAKE_${lang}_CREATE_SHARED_LIBRARY}")
  set(implib_flag "-Wl,--out-implib,<TARGET_IMPLIB>")
  string(FIND "${rule}" "${implib_flag}" at)
  if(at LESS 0)
    message(FATAL_ERROR "windows.cmake: the ${lang} DLL link rule does not name its import library")
  endif()
  string(REPLACE "${implib_flag}" "${implib_flag} -Wl,--output-def,<TARGET_IMPLIB>.def" rule
                 "${rule}")
  list(APPEND rule
       "<CMAKE_COMMAND> -DDEF=<TARGET_IMPLIB>.def -DDLL=<TARGET> -DIMPLIB=<TARGET_IMPLIB> -DDLLTOOL=${CMAKE_DLLTOOL} -P ${EFX_STDCALL_IMPLIB_SCRIPT}")
  set(CMAKE_${lang}_CREATE_SHARED_LIBRARY "${rule}")
endforeach()
