// The per-thread status callback and the narrow-to-wide text conversion.
#include "registry.h"

using namespace efxk;

namespace {

// The code page of narrow text: the ANSI code page on Windows, as the
// system's own narrow-text functions use; UTF-8 on Linux.
#ifdef _WIN32
constexpr UINT kNarrowCodePage = CP_ACP;
#else
constexpr UINT kNarrowCodePage = CP_UTF8;
#endif

const WCHAR kConversionLabel[] = EFXK_WIDE("efxkernel K_A2W");

} // namespace

EFXK_API void WINAPI SetStatusCallback(EfxStatusCallback cb, LPARAM userData) {
    ThreadState &state = threadState();
    state.callback = cb;
    state.userData = cb ? userData : 0;
}

EFXK_API EfxStatusCallback WINAPI FetchStatusCallback(LPARAM *userData) {
    ThreadState &state = threadState();
    if (userData)
        *userData = state.userData;
    return state.callback;
}

EFXK_API WCHAR *WINAPI KernelConvertToWide(const char *narrow, int *length) {
    if (length)
        *length = 0;
    if (!narrow)
        return nullptr;
    // Length -1: the terminator is converted too and counted in the result.
    int needed = MultiByteToWideChar(kNarrowCodePage, MB_ERR_INVALID_CHARS, narrow, -1, nullptr, 0);
    if (needed <= 0)
        return nullptr;
    auto *wide = static_cast<WCHAR *>(
        AllocTrackedArray(UINT(needed), UINT(sizeof(WCHAR)), __LINE__, kConversionLabel));
    if (!wide)
        return nullptr;
    if (MultiByteToWideChar(kNarrowCodePage, MB_ERR_INVALID_CHARS, narrow, -1, wide, needed) !=
        needed) {
        FreeTrackedArray(wide, __LINE__, kConversionLabel);
        return nullptr;
    }
    if (length)
        *length = needed;
    return wide;
}

EFXK_API void WINAPI KernelFreeWide(WCHAR *wide) {
    FreeTrackedArray(wide, __LINE__, kConversionLabel);
}
