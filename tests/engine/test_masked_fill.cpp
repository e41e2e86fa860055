// The masked texture fill: the picture lands where the mask is black.
#include <engine/compositing.h>
#include <support/leak_check.h>

using namespace efxtest;
using namespace efx;

namespace {

class MaskedFill : public EfxTest {};

// A monochrome mask DC whose pixel (x, y) is black where `black(x, y)`.
struct Mask {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    template <class F> Mask(int w, int h, F black) {
        dc = CreateCompatibleDC(nullptr);
        // CreateBitmap gets no initial bits, so the contents start out undefined; the loop below
        // therefore writes every pixel, white ones included.
        bitmap = CreateBitmap(w, h, 1, 1, nullptr);
        previous = SelectObject(dc, bitmap);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixel(dc, x, y, black(x, y) ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
    // A bitmap must be out of its DC before it can be deleted, hence the old object goes back
    // first. As a destructor this also runs when a failed ASSERT returns early.
    ~Mask() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST_F(MaskedFill, TheThreeDefiningCases) {
    Surface &dest = surface(10, 8);
    Surface &pic = surface(12, 10);
    pic.fillCoded(2);
    struct Case {
        const char *what;
        bool blackMask;
        DWORD rop;
    };
    for (const Case &c :
         {Case{"all-white mask keeps the destination", false, SRCCOPY},
          Case{"all-black mask with SRCCOPY copies the picture", true, SRCCOPY},
          Case{"all-black mask with SRCINVERT gives dest XOR picture", true, SRCINVERT}}) {
        SCOPED_TRACE(c.what);
        // Refilled for each case, since SRCINVERT combines with what the destination holds and an
        // earlier case has painted over it.
        dest.fillCoded(1);
        Mask mask(6, 5, [&](int, int) { return c.blackMask; });
        ASSERT_EQ(maskedTextureFill(dest.dc(), 2, 1, 6, 5, pic.dc(), 3, 4, mask.dc, 0, 0, c.rop),
                  1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= 2 && x < 8 && y >= 1 && y < 6;
                // Destination (2, 1) takes picture pixel (3, 4), and the last one inside, (7, 5),
                // takes (8, 8).
                const Pixel old = codedPixel(1, x, y), p = codedPixel(2, x - 2 + 3, y - 1 + 4);
                Pixel want = old;
                if (inside && c.blackMask)
                    want = c.rop == SRCCOPY ? p : (old ^ p);
                ASSERT_EQ(dest.at(x, y), want) << x << "," << y;
            }
    }
}

TEST_F(MaskedFill, MixedMaskAndFailures) {
    Surface &dest = surface(8, 8);
    Surface &pic = surface(8, 8);
    pic.fillCoded(2);
    dest.fillCoded(1);
    // Black on every third diagonal: (0, 0) and (1, 2) are painted, (1, 0) is kept.
    Mask mask(8, 8, [](int x, int y) { return (x + y) % 3 == 0; });
    ASSERT_EQ(maskedTextureFill(dest.dc(), 0, 0, 8, 8, pic.dc(), 0, 0, mask.dc, 0, 0, SRCCOPY), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(dest.at(x, y), (x + y) % 3 == 0 ? codedPixel(2, x, y) : codedPixel(1, x, y));

    // Each of the three DCs is null in turn; all give the same status.
    EXPECT_EQ(maskedTextureFill(nullptr, 0, 0, 8, 8, pic.dc(), 0, 0, mask.dc, 0, 0, SRCCOPY), -13);
    EXPECT_EQ(maskedTextureFill(dest.dc(), 0, 0, 8, 8, nullptr, 0, 0, mask.dc, 0, 0, SRCCOPY), -13);
    EXPECT_EQ(maskedTextureFill(dest.dc(), 0, 0, 8, 8, pic.dc(), 0, 0, nullptr, 0, 0, SRCCOPY),
              -13);
    // Expecting -1 for every n requires at least four creations per call, and a failure at any of
    // them must leave the destination untouched.
    for (int n = 1; n <= 4; ++n) {
        dest.fillCoded(1);
        KernelFailNthCreation(n);
        // EXPECT rather than ASSERT, so that a wrong status still reaches the call that clears the
        // fault.
        EXPECT_EQ(maskedTextureFill(dest.dc(), 0, 0, 8, 8, pic.dc(), 0, 0, mask.dc, 0, 0, SRCCOPY),
                  -1);
        KernelClearFaults();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(dest.at(x, y), codedPixel(1, x, y));
    }
}

} // namespace
