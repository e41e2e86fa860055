# Warnings are errors on every compiler we build with.
if(MSVC)
  add_compile_options(/W4 /WX)
else()
  add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)
endif()
