/* Wipes one 32-bpp picture into another through the installed library. */
#include <efx/efx.h>
#include <efx/kernel.h>

#include <stdio.h>

/* Fills a source bitmap with known pixels, wipes it over a destination of the same size, and exits
   with 0 only when the pixels match, the call returned 1 and no tracked object is left. */
static HDC makeSurface(int w, int h, HBITMAP *bitmap, unsigned **bits) {
    BITMAPINFO info = {0};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    /* A negative height makes the rows top-down, so pixel (x, y) is at index y * 16 + x. */
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(NULL);
    *bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, (void **)bits, NULL, 0);
    SelectObject(dc, *bitmap);
    return dc;
}

int main(void) {
    HBITMAP a, b;
    unsigned *pa, *pb;
    HDC dest = makeSurface(16, 8, &a, &pa), src = makeSurface(16, 8, &b, &pb);
    /* Values run from 0x336699 to 0x336718 without repeats, so a shifted pixel cannot pass as a
       match. */
    for (int i = 0; i < 16 * 8; ++i)
        pb[i] = 0x00336699u + (unsigned)i;
    int status = K_EfxEffectBlt(dest, 0, 0, 16, 8, src, 0, 0, 2000, 4, 0, 0, 0, 1, 1, FALSE, 0, 0,
                                0, SRCCOPY);
    for (int i = 0; i < 16 * 8; ++i)
        if (pa[i] != pb[i]) {
            printf("pixel %d differs\n", i);
            return 1;
        }
    printf("wipe status %d, tracked objects left %d\n", status, KernelTrackedCount());
    return status == 1 && KernelTrackedCount() == 0 ? 0 : 1;
}
