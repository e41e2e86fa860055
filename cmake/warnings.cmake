# Warnings everywhere; errors only in the project's own builds (make build,
# make test and the CI pass -DEFX_WERROR=ON). A user's or a packager's build
# keeps warnings as warnings: a new compiler's new (or false) warning, such
# as GCC 12's -Wrestrict inside libstdc++ at -O3, must not break it.
option(EFX_WERROR "Treat compiler warnings as errors (the project's own builds)" OFF)
if(MSVC)
  add_compile_options(/W4)
  if(EFX_WERROR)
    add_compile_options(/WX)
  endif()
else()
  add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
  if(EFX_WERROR)
    add_compile_options(-Werror)
  endif()
endif()
