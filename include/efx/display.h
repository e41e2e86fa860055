/* efxdisplay: painting bitmap records of the kernel library into device
 * contexts.
 *
 * Written on the Win32 API only, like efxkernel. Every export uses the
 * Windows standard calling convention and C linkage; statuses are the kernel
 * library's (EFXK_OK, EFXK_ERR_RESOURCE, EFXK_ERR_BAD_ARGUMENT). */
#ifndef EFX_DISPLAY_H
#define EFX_DISPLAY_H

#include <efx/kernel.h>

#if defined(_WIN32)
#if defined(EFXD_BUILDING_LIBRARY)
#define EFXD_API EFXK_EXTERN_C __declspec(dllexport)
#else
#define EFXD_API EFXK_EXTERN_C __declspec(dllimport)
#endif
#else
#define EFXD_API EFXK_EXTERN_C __attribute__((visibility("default")))
#endif

/* Mode flags, one set per thread, all clear at the start of a thread.
 *
 * EFX_DISPLAY_DITHER: when the destination holds 4 or 8 bits per pixel,
 * PaintImage diffuses the error of every pixel (Floyd-Steinberg) over the
 * colours the destination can show (the colour table of its DIB section, or
 * else the palette selected into it), so that areas of a colour the
 * destination lacks are shown as a mix of its nearest colours. When clear,
 * every pixel takes the destination's nearest colour on its own (the
 * system's colour matching). Destinations of 1 or more than 8 bits per pixel
 * are painted alike either way.
 *
 * Bits without a meaning are kept, so a caller can save and restore the whole
 * set. */
#define EFX_DISPLAY_DITHER 0x00000004u

EFXD_API DWORD WINAPI GetDisplayModeFlags(void);
/* Sets the bits of `mask` to those of `flags` and keeps the others; returns
 * the flags as they were before. */
EFXD_API DWORD WINAPI SetDisplayModeFlags(DWORD mask, DWORD flags);

/* Paints the pixels of `rec` inside `src` (the whole image when null) onto
 * `dc` stretched to `dst`, combined with the destination by the ternary
 * raster operation `rop`.
 *
 * - `src` and `srcClip` are in the record's row order; only image pixels
 *   inside both (and inside the image) are painted. `dstClip` (none when
 *   null) and the DC's clip box bound the painted pixels in `dc`.
 * - Stretching is nearest-pixel: destination column x (dst.left <= x <
 *   dst.right) shows source column src.left + floor((2 (x - dst.left) + 1) *
 *   sw / (2 dw)), sw and dw the rectangles' widths; rows alike. A rectangle
 *   whose width (height) is negative mirrors the picture horizontally
 *   (vertically), as in StretchBlt.
 * - When the record's lookup table is in use (EFX_IMAGE_LUT_IN_USE and a
 *   table present), every channel of every painted pixel is mapped through
 *   it.
 *
 * EFXK_OK, also when nothing is visible; EFXK_ERR_BAD_ARGUMENT for a null
 * `dc` or `dst`, a record that holds no image (CheckImageRecord), a DC
 * without a clip box, or a rectangle more than 2^30 pixels wide or high;
 * EFXK_ERR_RESOURCE when a working DC, bitmap or buffer cannot be made (all
 * through the kernel library's tracked operations) or the final blit fails. */
EFXD_API int WINAPI PaintImage(HDC dc, const EfxImage *rec, const RECT *src, const RECT *srcClip,
                               const RECT *dst, const RECT *dstClip, DWORD rop);

/* ---- One-bit masks ----------------------------------------------------------
 * A one-bit image of a record holds a set bit (1) for every dark pixel of the
 * record: a pixel whose luminance, 0.299 R + 0.587 G + 0.114 B of its colour
 * (the palette entry for indexed images; the lookup table is not applied),
 * is below 128. So a picture drawn dark on a light ground gives its drawing
 * as the set pixels. */

/* Scales the pixels of `src` inside `srcRect` (the whole image when null; in
 * the record's row order, inside the image and not empty) over the whole of
 * `mono`, a 1-bit record, nearest pixel as in PaintImage, and sets the bits
 * of the dark pixels, clearing the others. EFXK_OK; EFXK_ERR_BAD_ARGUMENT
 * when either record holds no image, `mono` is not 1 bit per pixel, or the
 * rectangle is empty or leaves the image. */
EFXD_API int WINAPI ScaleImageToMono(const EfxImage *src, const RECT *srcRect, EfxImage *mono);
/* The region of the set pixels of the 1-bit record `mono`, in picture
 * coordinates (row 0 is the top row, whatever the row order), into
 * `*region`: a tracked region (the kernel library's, released with
 * DeleteTrackedObject), empty when no bit is set. EFXK_OK;
 * EFXK_ERR_BAD_ARGUMENT for a null `region`, a record that holds no image or
 * one that is not 1 bit per pixel; EFXK_ERR_RESOURCE when a region cannot be
 * made (nothing is left allocated). `*region` is null on failure. */
EFXD_API int WINAPI CreateRegionFromMono(const EfxImage *mono, HRGN *region);
/* The palette with which `rec` is painted on `dc`, for DCs that show a
 * palette: for a record of 8 bits per pixel or less its own colours (through
 * its lookup table when that is in use, as PaintImage shows them), entry i
 * being colour index i; for deeper records a 6 x 6 x 6 colour cube followed
 * by 40 greys.
 *
 * Ownership: every call makes a new palette through the kernel library's
 * tracked creation (EFX_TRACK_PALETTE). It belongs to the caller, who
 * deselects it from every DC it was selected into and then releases it with
 * DeleteTrackedObject; this library keeps no reference to it.
 *
 * Null for a null or invalid `dc`, a record that holds no image
 * (CheckImageRecord), or when the palette cannot be made. */
EFXD_API HPALETTE WINAPI CreatePaintPalette(HDC dc, const EfxImage *rec);

/* The region of `rec` painted from `src` (the whole image when null; in the
 * record's row order) into `dst`: the destination pixels whose source pixel,
 * by PaintImage's nearest-pixel mapping, lies inside the image. The mapping
 * is monotonic on each axis, so the region is a rectangle (empty when no
 * pixel qualifies), in the coordinates of `dst`.
 *
 * `*region` receives the region and `*owned` whether the caller is to delete
 * it: this library makes a new tracked region (EFX_TRACK_REGION) on every
 * call and always sets `*owned` to TRUE; the caller releases it with
 * DeleteTrackedObject. A caller must still honour a FALSE flag (a region it
 * may use but not delete).
 *
 * EFXK_OK; EFXK_ERR_BAD_ARGUMENT for a null `dst`, `region` or `owned`, a
 * record that holds no image, a `src` that cannot be converted to the
 * top-down row order, or a rectangle more than 2^30 pixels wide or high;
 * EFXK_ERR_RESOURCE when the region cannot be made. On failure `*region` is
 * null and `*owned` FALSE. */
EFXD_API int WINAPI CreateImageRegionForRect(const EfxImage *rec, const RECT *src, const RECT *dst,
                                             HRGN *region, BOOL *owned);

#endif /* EFX_DISPLAY_H */
