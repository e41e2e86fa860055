// Every export refuses a handle that is not a live DC where it takes a DC:
// -13, nothing made, nothing painted, whatever the handle (a deleted DC,
// another object's handle, garbage).
#include <support/leak_check.h>

#include <efx/efx.h>
#include <efx/kernel.h>

#include <functional>

using namespace efxtest;

namespace {

// Runs a table of exports twice over: once with live DCs, to prove that the other arguments are
// valid, and then with each bad handle in the DC position under test. A refusal must return
// EFX_ERR_BAD_ARGUMENT, leave the creation counter where it was and leave the destination pixels
// as they were. Exports that take two DCs have one row for each position.
class DcHandles : public EfxTest {};

TEST_F(DcHandles, EveryExportRefusesAHandleThatIsNotADc) {
    Surface &dest = surface(16, 12);
    Surface &picture = surface(16, 12);
    picture.fillCoded(2);
    // The image is 8 by 6, the same size as `part` and `pictureRect`, so the paint rows need no
    // scaling. The assertion stops the test here if creation fails, since several rows below pass
    // this image.
    EfxImage image{};
    ASSERT_EQ(CreateImage(&image, int(sizeof image), EFX_IMAGE_MEMORY_CONVENTIONAL, 8, 6, 24,
                          EFX_IMAGE_ORDER_BGR, EFX_IMAGE_TOP_DOWN),
              EFX_OK);
    const RECT whole{0, 0, 16, 12}, part{2, 2, 10, 8}, pictureRect{0, 0, 8, 6};

    // Each export with `dc` where it takes a DC and valid arguments besides.
    struct Export {
        const char *name;
        // `dc` is the handle under test; `good` is a live DC for exports that need a second one.
        // Rows with a single DC ignore it.
        std::function<int(HDC dc, HDC good)> call;
    };
    // Lambdas that capture do so by reference, so the image and the rectangles must outlive the
    // loop over this table.
    const Export exports[] = {
        {"K_EfxEffectBlt (destination)",
         [](HDC dc, HDC good) {
             return K_EfxEffectBlt(dc, 0, 0, 16, 12, good, 0, 0, 2000, 4, 0, 0, 0, 1, 1, FALSE, 0,
                                   0, 0, SRCCOPY);
         }},
        {"K_EfxEffectBlt (source)",
         [](HDC dc, HDC good) {
             return K_EfxEffectBlt(good, 0, 0, 16, 12, dc, 0, 0, 2000, 4, 0, 0, 0, 1, 1, FALSE, 0,
                                   0, 0, SRCCOPY);
         }},
        {"K_EfxDraw3dShape",
         [&](HDC dc, HDC) {
             return K_EfxDraw3dShape(dc, EFX_SHAPE_SQUARE, &part, RGB(1, 2, 3), nullptr, nullptr,
                                     EFX_INTERIOR_NONE, RGB(200, 0, 0), EFX_FILL_SOLID, 0,
                                     EFX_BORDER_SOLID, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, nullptr);
         }},
        {"K_EfxPaintBitmap",
         [&](HDC dc, HDC) {
             return K_EfxPaintBitmap(dc, &image, nullptr, nullptr, &part, nullptr, 2000, 4, 0, 0, 0,
                                     1, 1, FALSE, 0, 0, 0, SRCCOPY);
         }},
        {"K_PaintDCEffect",
         [&](HDC dc, HDC) {
             return K_PaintDCEffect(dc, &image, nullptr, nullptr, &part, nullptr, SRCCOPY, 2000);
         }},
        {"K_PaintRgnDCEffect",
         [&](HDC dc, HDC) {
             return K_PaintRgnDCEffect(dc, &image, nullptr, nullptr, &part, nullptr, SRCCOPY, 2000);
         }},
        {"K_EfxGradientFillRect",
         [&](HDC dc, HDC) {
             return K_EfxGradientFillRect(dc, &whole, 1000, RGB(255, 0, 0), RGB(0, 0, 255), 8);
         }},
        {"K_EfxPatternFillRect",
         [&](HDC dc, HDC) {
             return K_EfxPatternFillRect(dc, &whole, 1, RGB(255, 255, 255), RGB(0, 0, 0));
         }},
        {"K_EfxTileRect (destination)",
         [&](HDC dc, HDC good) { return K_EfxTileRect(dc, &whole, good, &pictureRect); }},
        {"K_EfxTileRect (source)",
         [&](HDC dc, HDC good) { return K_EfxTileRect(good, &whole, dc, &pictureRect); }},
        {"K_EfxPaintTransition",
         [&](HDC dc, HDC) {
             return K_EfxPaintTransition(dc, 0, RGB(10, 20, 30), RGB(30, 20, 10), 8, &whole, 2000,
                                         4, 0, 0, 0, 1, 1, FALSE, 0, 0, 0, SRCCOPY);
         }},
        {"K_EfxDrawFrame",
         [&](HDC dc, HDC) {
             // A fresh copy for each call keeps the shared `part` the same for the other rows,
             // whatever the call does with its rectangle.
             RECT r = part;
             return K_EfxDrawFrame(dc, &r, 0x11, 1, RGB(128, 128, 128), 1, RGB(255, 255, 255),
                                   RGB(0, 0, 0), 1, RGB(255, 255, 255), RGB(0, 0, 0));
         }},
        {"K_EfxDraw3dText",
         [&](HDC dc, HDC) {
             return K_EfxDraw3dText(dc, WTEXT("Ab"), &whole, 3, 2, 2, RGB(200, 0, 0),
                                    RGB(255, 255, 255), RGB(0, 0, 0), nullptr, nullptr);
         }},
        {"K_EfxDraw3dTextA",
         [&](HDC dc, HDC) {
             return K_EfxDraw3dTextA(dc, "Ab", &whole, 3, 2, 2, RGB(200, 0, 0), RGB(255, 255, 255),
                                     RGB(0, 0, 0), nullptr, nullptr);
         }},
        {"K_EfxDrawRotated3dText",
         [&](HDC dc, HDC) {
             return K_EfxDrawRotated3dText(dc, WTEXT("Ab"), &whole, 300, 3, 2, 2, RGB(200, 0, 0),
                                           RGB(255, 255, 255), RGB(0, 0, 0), nullptr, nullptr);
         }},
        {"K_EfxDrawRotated3dTextA",
         [&](HDC dc, HDC) {
             return K_EfxDrawRotated3dTextA(dc, "Ab", &whole, 300, 3, 2, 2, RGB(200, 0, 0),
                                            RGB(255, 255, 255), RGB(0, 0, 0), nullptr, nullptr);
         }},
    };

    // Deleting the DC at once leaves a handle value that did name a DC but no longer does.
    HDC deleted = CreateCompatibleDC(nullptr);
    DeleteDC(deleted);
    HBITMAP bitmap = CreateCompatibleBitmap(dest.dc(), 2, 2);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The bitmap and the brush are live objects of the wrong kind, so a check that a handle merely
    // exists would let them through.
    const HDC notDcs[] = {deleted, reinterpret_cast<HDC>(bitmap), reinterpret_cast<HDC>(brush),
                          reinterpret_cast<HDC>(uintptr_t(0x12345678)),
                          reinterpret_cast<HDC>(~uintptr_t(0))};
    for (const Export &e : exports) {
        // With live DCs the call paints (or at least succeeds).
        dest.fillCoded(1);
        // Without this run a row with some other bad argument would pass the refusal checks for
        // the wrong reason. The source rows paint into `picture` here, so its coded content cannot
        // be relied on afterwards.
        EXPECT_EQ(e.call(dest.dc(), picture.dc()), EFX_OK) << e.name;
        for (HDC bad : notDcs) {
            SCOPED_TRACE(testing::Message() << e.name << " with handle " << bad);
            dest.fillCoded(1);
            // A copy of the pixels, taken after the refill, so later painting cannot alter it.
            const auto before = dest.pixels();
            const UINT made = KernelCreationCount();
            // `dest` now takes the `good` position. In the source rows it is therefore the
            // destination, and any painting there shows up in the pixel comparison below.
            EXPECT_EQ(e.call(bad, dest.dc()), EFX_ERR_BAD_ARGUMENT);
            // The counter also catches an object that was made and released again, which a
            // comparison of live objects would miss.
            EXPECT_EQ(KernelCreationCount(), made);
            EXPECT_EQ(dest.pixels(), before);
        }
    }
    // The bitmap and brush are deleted only after the loop; deleted earlier they would be stale
    // handles and no longer live objects of another kind.
    DeleteObject(bitmap);
    DeleteObject(brush);
    FreeImage(&image);
}

} // namespace
