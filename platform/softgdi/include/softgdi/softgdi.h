// softgdi: a software implementation of the GDI subset the efx library paints
// through. Include <platform/win32.h> rather than this header directly.
#pragma once

#include "api.h"
#include "types.h"
