// The flap's documented grey shading, for the page peel tests: entry 0 on
// the fold line, lighter away from it (written out here, not taken from the
// library, so the tests check the library's own table).
#pragma once

#include <platform/win32.h>

namespace efxtest {

constexpr BYTE kPeelShading[44] = {51,  72,  87,  100, 112, 122, 131, 139, 146, 153, 160,
                                   166, 172, 177, 183, 187, 192, 196, 201, 204, 208, 212,
                                   215, 218, 221, 227, 229, 232, 234, 236, 238, 240, 242,
                                   244, 245, 247, 248, 249, 250, 251, 252, 253, 254, 255};

} // namespace efxtest
