/* efximageutil: table and channel operations on the kernel library's bitmap
 * records.
 *
 * Written on the Win32 API only, like efxkernel. Every export uses the
 * Windows standard calling convention and C linkage; statuses are the kernel
 * library's (EFXK_OK, EFXK_ERR_BAD_ARGUMENT). */
#ifndef EFX_IMAGEUTIL_H
#define EFX_IMAGEUTIL_H

#include <efx/kernel.h>

#if defined(_WIN32)
#if defined(EFXU_BUILDING_LIBRARY)
#define EFXU_API EFXK_EXTERN_C __declspec(dllexport)
#else
#define EFXU_API EFXK_EXTERN_C __declspec(dllimport)
#endif
#else
#define EFXU_API EFXK_EXTERN_C __attribute__((visibility("default")))
#endif

/* Channels of RemapImageChannel. */
#define EFX_CHANNEL_RED 1
#define EFX_CHANNEL_GREEN 2
#define EFX_CHANNEL_BLUE 3

/* Fills the entries first + 1 .. last - 1 of `table` (`count` 32-bit
 * entries) on the straight line from entry `first` to entry `last`: entry i
 * becomes t[first] + (t[last] - t[first]) (i - first) / (last - first),
 * rounded to the nearest integer (halves upwards). The two end entries are
 * left as they are. EFXK_OK; -13 for a null table, or indices outside
 * 0 .. count - 1 or with last < first. */
EFXU_API int WINAPI FillLinearTable(int32_t *table, int count, int first, int last);

/* Maps one colour channel (EFX_CHANNEL_RED, _GREEN or _BLUE, whatever the
 * record's colour order) of every pixel of `rec` through `table`: level v
 * becomes table[v], clamped to 0 .. 255. Indexed images (8 bits per pixel or
 * fewer) have their palette's channel mapped. `count` must be 256.
 * EFXK_OK; -13 for a record that holds no image (CheckImageRecord), a null
 * table, another count or an unknown channel (nothing is changed then). */
EFXU_API int WINAPI RemapImageChannel(EfxImage *rec, const int32_t *table, int count, int channel);

#endif /* EFX_IMAGEUTIL_H */
