# `cmake --install`: the libraries, the public headers, a CMake package
# (find_package(efx) gives efx::efx) and a pkg-config file (efx.pc).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(EFX_INSTALL_TARGETS efx efxkernel efx_platform)
foreach(lib efxdisplay efximageutil softgdi)
  if(TARGET ${lib})
    list(APPEND EFX_INSTALL_TARGETS ${lib})
  endif()
endforeach()

# Everything `cmake --install` needs, short of the tests: make demo builds it
# so that an install after the demo works.
add_custom_target(efx_installable DEPENDS ${EFX_INSTALL_TARGETS})

install(TARGETS ${EFX_INSTALL_TARGETS} EXPORT efxTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/efx/efx.h include/efx/effect_map.inc include/efx/kernel.h include/efx/display.h
              include/efx/imageutil.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/efx)
install(FILES platform/win32.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/platform)
if(TARGET softgdi)
  install(DIRECTORY platform/softgdi/include/softgdi DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()

set(EFX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/efx)
install(EXPORT efxTargets NAMESPACE efx:: DESTINATION ${EFX_CMAKE_DIR})
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/efxConfig.cmake.in
     "@PACKAGE_INIT@\ninclude(\"\${CMAKE_CURRENT_LIST_DIR}/efxTargets.cmake\")\n")
configure_package_config_file(${CMAKE_CURRENT_BINARY_DIR}/efxConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/efxConfig.cmake
                              INSTALL_DESTINATION ${EFX_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/efxConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/efxConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/efxConfigVersion.cmake
        DESTINATION ${EFX_CMAKE_DIR})

# pkg-config: `pkg-config --cflags --libs efx`. The prefix is found from the
# file's own place, so the package works wherever it is installed.
set(EFX_PC_LIBS "-lefx -lefxkernel")
foreach(lib efxdisplay efximageutil)
  if(TARGET ${lib})
    string(APPEND EFX_PC_LIBS " -l${lib}")
  endif()
endforeach()
if(TARGET softgdi)
  string(APPEND EFX_PC_LIBS " -lsoftgdi")
endif()
file(RELATIVE_PATH EFX_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/efx.pc
     "prefix=\${pcfiledir}/${EFX_PC_TO_PREFIX}\n"
     "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n"
     "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n\n"
     "Name: efx\n"
     "Description: special-effects painting through GDI device contexts\n"
     "Version: ${PROJECT_VERSION}\n"
     "Libs: -L\${libdir} ${EFX_PC_LIBS}\n"
     "Cflags: -I\${includedir}\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/efx.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
