/*
 * Takes a baseline of tracked kernel objects and GDI objects before each test and compares the
 * counts with it afterwards, so what was alive earlier does not count against the test. Surfaces
 * made through the fixture belong to it: their DC selections are checked while they still exist,
 * then they are destroyed, and only then are the counts read.
 */
#include "leak_check.h"

#include <efx/kernel.h>

#ifndef _WIN32
#include <softgdi/testing.h>
#endif

#include <memory>
#include <string>

namespace efxtest {

bool runningUnderWine() {
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

long liveGdiObjects() {
#ifdef _WIN32
    // Windows counts a process's GDI objects; Wine answers 0 whatever is
    // alive. Asked once with a DC alive, a 0 means the count is unavailable.
    static const bool counted = [] {
        HDC probe = CreateCompatibleDC(nullptr);
        const bool nonzero = GetGuiResources(GetCurrentProcess(), 0 /* GR_GDIOBJECTS */) > 0;
        DeleteDC(probe);
        return nonzero;
    }();
    return counted ? long(GetGuiResources(GetCurrentProcess(), 0 /* GR_GDIOBJECTS */)) : -1;
#else
    return sg_live_objects(SG_KIND_COUNT);
#endif
}

static std::string trackedReport() {
    EfxTrackedEntry entries[16];
    int n = KernelTrackedList(entries, 16);
    std::string out;
    // The second bound keeps the loop inside the array should the returned count exceed its 16
    // entries.
    for (int i = 0; i < n && i < 16; ++i)
        out += " kind " + std::to_string(entries[i].kind) + " line " +
               std::to_string(entries[i].line) + ";";
    return out;
}

void EfxTest::SetUp() {
    KernelClearFaults();
    SetStatusCallback(nullptr, 0);
    trackedBefore_ = KernelTrackedCount();
    gdiBefore_ = liveGdiObjects();
}

Surface &EfxTest::surface(int width, int height) {
    surfaces_.push_back(std::make_unique<Surface>(width, height));
    return *surfaces_.back();
}

void EfxTest::TearDown() {
    KernelClearFaults();
    SetStatusCallback(nullptr, 0);
    for (auto &s : surfaces_) {
        std::string why;
        EXPECT_TRUE(s->selectionIntact(&why)) << why;
    }
    // Their DCs and bitmaps were created after the baseline and would otherwise be counted as
    // leaks.
    surfaces_.clear();
    EXPECT_EQ(KernelTrackedCount(), trackedBefore_)
        << "tracked objects left alive:" << trackedReport();
    if (gdiBefore_ >= 0) {
        EXPECT_LE(liveGdiObjects(), gdiBefore_) << "GDI objects left alive";
    }
}

} // namespace efxtest
