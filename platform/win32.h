// The one platform include: the system's <windows.h> on Windows, softgdi's
// declarations of the same API elsewhere.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <softgdi/softgdi.h>
#endif
