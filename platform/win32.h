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

// Tells the GDI which rectangle this thread's next BitBlt from `src` to
// `dest` will most likely copy, so that a software GDI can fetch its rows
// while the blit before it runs. It paints nothing and cannot fail. The
// system's GDI takes no such hint: its calls cost far more than the memory
// they touch.
inline void efxExpectBlit(HDC dest, int x, int y, int width, int height, HDC src, int srcX,
                          int srcY) {
#ifdef _WIN32
    (void)dest, (void)x, (void)y, (void)width, (void)height, (void)src, (void)srcX, (void)srcY;
#else
    sg_expect_blit(dest, x, y, width, height, src, srcX, srcY);
#endif
}
