// The fixture every library test derives from: after each test nothing the
// library tracks is alive, no more GDI objects are alive than before, and
// every registered surface holds its own objects again.
#pragma once

#include "surface.h"

#include <gtest/gtest.h>

#include <vector>

namespace efxtest {

// True when the tests run under Wine rather than Windows or softgdi (its
// ntdll exports wine_get_version): for the few places where Wine departs
// from GDI.
bool runningUnderWine();

// GDI objects alive in the process; -1 where the system cannot count them
// (Wine), and only the kernel's tracked objects are checked then.
long liveGdiObjects();

class EfxTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A surface whose DC selection is checked at the end of the test.
    Surface &surface(int width, int height);

  private:
    long gdiBefore_ = 0;
    int trackedBefore_ = 0;
    std::vector<std::unique_ptr<Surface>> surfaces_;
};

} // namespace efxtest
