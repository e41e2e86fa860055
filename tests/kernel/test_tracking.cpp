// Tracked creation, deletion, adoption and the registry queries.
#include "kernel_test.h"

#include <functional>
#include <thread>
#include <vector>

namespace {

using kerneltest::KernelTest;
using kerneltest::WideString;

// Exercises the registry that records GDI objects, arrays and global blocks with the line and file
// of their creation. A table pairs each creation function with the kind it must be recorded as,
// and one test drives every row through creation, listing, deletion and a refused second deletion.
// The other tests cover wrong kinds, adoption, list limits, labels, size limits and threads. They
// compare exact counts from KernelTrackedCount, so each one deletes what it creates, and helper
// objects are made with plain GDI calls to stay out of the registry.
struct Creation {
    const char *name;
    int kind;
    std::function<HGDIOBJ(HDC like, int line)> make;
};

// LOGPALETTE declares room for one entry, so a struct with the same leading fields and two entries
// stands in for it. It is static because the returned pointer must outlive the call.
LOGPALETTE *twoEntryPalette() {
    static struct {
        WORD version, count;
        PALETTEENTRY entries[2];
    } palette = {0x300, 2, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    return reinterpret_cast<LOGPALETTE *>(&palette);
}

// A positive height describes a bottom-up bitmap; the fields not set stay zero, which BI_RGB
// allows for the image size.
BITMAPINFO dibInfo(int width, int height, int bitsPerPixel) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// One entry per tracked creation function, each made with its own line.
std::vector<Creation> creations(HBITMAP patternBitmap) {
    // Each maker passes on the line it is given, so the caller can look for that number in the
    // registry. The pattern bitmap is captured as a handle only and must stay alive while the
    // makers are in use.
    return {
        {"memory DC", EFX_TRACK_DC,
         [](HDC like, int line) { return CreateTrackedMemoryDC(like, line, KT_FILE); }},
        {"display DC", EFX_TRACK_DC,
         [](HDC, int line) {
             return CreateTrackedDC(KT_WIDE("DISPLAY"), nullptr, nullptr, nullptr, line, KT_FILE);
         }},
        {"compatible bitmap", EFX_TRACK_BITMAP,
         [](HDC like, int line) {
             return CreateTrackedCompatibleBitmap(like, 4, 3, line, KT_FILE);
         }},
        {"bitmap", EFX_TRACK_BITMAP,
         [](HDC, int line) { return CreateTrackedBitmap(8, 8, 1, 1, nullptr, line, KT_FILE); }},
        {"bitmap from header", EFX_TRACK_BITMAP,
         [](HDC like, int line) {
             BITMAPINFO info = dibInfo(4, 4, 24);
             return CreateTrackedBitmapFromHeader(like, &info.bmiHeader, 0, nullptr, nullptr, 0,
                                                  line, KT_FILE);
         }},
        {"DIB section", EFX_TRACK_BITMAP,
         [](HDC like, int line) {
             BITMAPINFO info = dibInfo(4, 4, 32);
             void *bits = nullptr;
             HBITMAP made =
                 CreateTrackedDIBSection(like, &info, DIB_RGB_COLORS, &bits, line, KT_FILE);
             // The bits belong to the section and go away with the bitmap, so only their presence
             // is checked here.
             EXPECT_NE(bits, nullptr);
             return made;
         }},
        {"solid brush", EFX_TRACK_BRUSH,
         [](HDC, int line) { return CreateTrackedSolidBrush(RGB(1, 2, 3), line, KT_FILE); }},
        {"hatch brush", EFX_TRACK_BRUSH,
         [](HDC, int line) {
             return CreateTrackedHatchBrush(HS_CROSS, RGB(1, 2, 3), line, KT_FILE);
         }},
        {"pattern brush", EFX_TRACK_BRUSH,
         [patternBitmap](HDC, int line) {
             return CreateTrackedPatternBrush(patternBitmap, line, KT_FILE);
         }},
        {"brush indirect", EFX_TRACK_BRUSH,
         [](HDC, int line) {
             LOGBRUSH lb{BS_SOLID, RGB(9, 9, 9), 0};
             return CreateTrackedBrushIndirect(&lb, line, KT_FILE);
         }},
        {"pen", EFX_TRACK_PEN,
         [](HDC, int line) { return CreateTrackedPen(PS_DASH, 1, RGB(4, 5, 6), line, KT_FILE); }},
        {"palette", EFX_TRACK_PALETTE,
         [](HDC, int line) { return CreateTrackedPalette(twoEntryPalette(), line, KT_FILE); }},
        {"font", EFX_TRACK_FONT,
         [](HDC, int line) {
             LOGFONTW lf{};
             lf.lfHeight = -12;
             lf.lfWeight = FW_NORMAL;
             return CreateTrackedFontIndirect(&lf, line, KT_FILE);
         }},
        {"rect region", EFX_TRACK_REGION,
         [](HDC, int line) { return CreateTrackedRectRegion(0, 0, 5, 5, line, KT_FILE); }},
        {"elliptic region", EFX_TRACK_REGION,
         [](HDC, int line) { return CreateTrackedEllipticRegion(0, 0, 9, 7, line, KT_FILE); }},
        {"polygon region", EFX_TRACK_REGION,
         [](HDC, int line) {
             POINT pts[3] = {{0, 0}, {8, 0}, {0, 8}};
             return CreateTrackedPolygonRegion(pts, 3, ALTERNATE, line, KT_FILE);
         }},
    };
}

// Device contexts have their own deletion call, and each of the two refuses the other's objects,
// so the kind has to choose.
BOOL deleteTracked(int kind, HGDIOBJ object) {
    return kind == EFX_TRACK_DC ? DeleteTrackedDC(static_cast<HDC>(object), KT_AT)
                                : DeleteTrackedObject(object, KT_AT);
}

// Adds a memory DC to create from and a pattern bitmap. Both are untracked, so counts in the tests
// start at 0, and they also serve as handles the registry must refuse to delete.
class TrackingTest : public KernelTest {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can use both handles
    // unchecked.
    void SetUp() override {
        KernelTest::SetUp();
        like_ = CreateCompatibleDC(nullptr);
        pattern_ = CreateBitmap(8, 8, 1, 1, nullptr);
        ASSERT_NE(like_, nullptr);
        ASSERT_NE(pattern_, nullptr);
    }
    // Plain deletions, because the tracked ones refuse handles that are not in the registry.
    void TearDown() override {
        DeleteObject(pattern_);
        DeleteDC(like_);
        KernelTest::TearDown();
    }
    HDC like_ = nullptr;
    HBITMAP pattern_ = nullptr;
};

TEST_F(TrackingTest, EveryCreationIsRecordedAndItsDeletionReleasesIt) {
    for (const Creation &c : creations(pattern_)) {
        SCOPED_TRACE(c.name);
        // A line tied to the kind makes a mixed-up entry visible.
        int line = 1000 + int(c.kind);
        HGDIOBJ object = c.make(like_, line);
        ASSERT_NE(object, nullptr);
        // Exactly one entry: the previous round has removed its own, and a creation may not leave
        // helpers behind.
        ASSERT_EQ(KernelTrackedCount(), 1);
        EfxTrackedEntry entry{};
        ASSERT_EQ(KernelTrackedList(&entry, 1), 1);
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.handle, object);
        EXPECT_EQ(entry.line, line);
        EXPECT_EQ(WideString(entry.file), WideString(KT_FILE));

        EXPECT_TRUE(deleteTracked(c.kind, object));
        EXPECT_EQ(KernelTrackedCount(), 0);
        // GetObjectType answers 0 for a handle that is no longer valid, so this looks past the
        // registry to the object.
        EXPECT_EQ(GetObjectType(object), 0u) << "the object itself is gone";
        EXPECT_FALSE(deleteTracked(c.kind, object)) << "a second deletion";
    }
}

TEST_F(TrackingTest, DeletionOfTheWrongKindOrOfAnUntrackedHandleTouchesNothing) {
    HDC dc = CreateTrackedMemoryDC(nullptr, KT_AT);
    HBRUSH brush = CreateTrackedSolidBrush(RGB(1, 1, 1), KT_AT);
    ASSERT_TRUE(dc && brush);

    // Live tracked objects go to the wrong call first; then come untracked, null and made-up
    // handles. The count and the object types below show that a refusal neither drops an entry nor
    // destroys an object.
    EXPECT_FALSE(DeleteTrackedObject(dc, KT_AT));
    EXPECT_FALSE(DeleteTrackedDC(reinterpret_cast<HDC>(brush), KT_AT));
    EXPECT_FALSE(DeleteTrackedObject(pattern_, KT_AT)) << "created untracked";
    EXPECT_FALSE(DeleteTrackedDC(like_, KT_AT)) << "created untracked";
    EXPECT_FALSE(DeleteTrackedObject(nullptr, KT_AT));
    EXPECT_FALSE(DeleteTrackedDC(nullptr, KT_AT));
    EXPECT_FALSE(DeleteTrackedObject(reinterpret_cast<HGDIOBJ>(uintptr_t(0x5EED0000)), KT_AT));
    EXPECT_EQ(KernelTrackedCount(), 2);
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
    EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(pattern_), DWORD(OBJ_BITMAP));

    EXPECT_TRUE(DeleteTrackedObject(brush, KT_AT));
    EXPECT_TRUE(DeleteTrackedDC(dc, KT_AT));
}

// Whether a selected object can be deleted is the system's call (Windows
// refuses, other GDIs defer the deletion): the registry follows its answer.
TEST_F(TrackingTest, TheRegistryFollowsTheSystemsAnswerForASelectedBitmap) {
    HDC dc = CreateTrackedMemoryDC(nullptr, KT_AT);
    HBITMAP bitmap = CreateTrackedCompatibleBitmap(dc, 4, 4, KT_AT);
    ASSERT_TRUE(dc && bitmap);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    BOOL deleted = DeleteTrackedObject(bitmap, KT_AT);
    // The DC is always one of the tracked objects; the bitmap remains the second only if the
    // system refused.
    EXPECT_EQ(KernelTrackedCount(), deleted ? 1 : 2);
    // The bitmap has to leave the DC before the second attempt, so that a refusal for being
    // selected no longer applies.
    SelectObject(dc, previous);
    EXPECT_NE(DeleteTrackedObject(bitmap, KT_AT), deleted) << "deleted exactly once";
    EXPECT_TRUE(DeleteTrackedDC(dc, KT_AT));
}

TEST_F(TrackingTest, AdoptionTakesOverLiveObjectsOfTheRightKindOnly) {
    HBRUSH brush = CreateSolidBrush(RGB(7, 7, 7));
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(brush && dc);

    // These refusals run before the brush is adopted, so the zero count below proves that none of
    // them added an entry. Stock objects are refused even with the matching kind.
    EXPECT_FALSE(AdoptTrackedObject(EFX_TRACK_PEN, brush, KT_AT)) << "wrong kind";
    EXPECT_FALSE(AdoptTrackedObject(EFX_TRACK_ARRAY, brush, KT_AT)) << "not a GDI kind";
    EXPECT_FALSE(AdoptTrackedObject(0, brush, KT_AT));
    EXPECT_FALSE(AdoptTrackedObject(EFX_TRACK_BRUSH, nullptr, KT_AT));
    EXPECT_FALSE(AdoptTrackedObject(EFX_TRACK_BRUSH, GetStockObject(BLACK_BRUSH), KT_AT));
    EXPECT_FALSE(AdoptTrackedObject(EFX_TRACK_PALETTE, GetStockObject(DEFAULT_PALETTE), KT_AT));
    EXPECT_EQ(KernelTrackedCount(), 0);

    EXPECT_TRUE(AdoptTrackedObject(EFX_TRACK_BRUSH, brush, 77, KT_FILE));
    EXPECT_FALSE(AdoptTrackedObject(EFX_TRACK_BRUSH, brush, KT_AT)) << "already tracked";
    EXPECT_TRUE(AdoptTrackedObject(EFX_TRACK_DC, dc, KT_AT));
    EfxTrackedEntry entries[2]{};
    ASSERT_EQ(KernelTrackedList(entries, 2), 2);
    EXPECT_EQ(entries[0].kind, EFX_TRACK_BRUSH);
    EXPECT_EQ(entries[0].line, 77);

    // Adoption hands over ownership: the tracked deletion destroys the object, although a plain
    // GDI call created it.
    EXPECT_TRUE(DeleteTrackedObject(brush, KT_AT));
    EXPECT_TRUE(DeleteTrackedDC(dc, KT_AT));
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST_F(TrackingTest, ListIsOldestFirstAndCopiesNoMoreThanAsked) {
    HRGN regions[5];
    for (int i = 0; i < 5; ++i)
        regions[i] = CreateTrackedRectRegion(0, 0, i + 1, 1, 500 + i, KT_FILE);
    EfxTrackedEntry entries[4]{};
    // A marker just past the three entries asked for; it changes if the copy runs too far.
    entries[3].line = -1;
    // The result is the number of tracked objects, not of copied entries, so a caller can ask with
    // no buffer for the size it needs. A negative maximum copies nothing and still gives the
    // count.
    EXPECT_EQ(KernelTrackedList(entries, 3), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].handle, regions[i]);
        EXPECT_EQ(entries[i].line, 500 + i);
    }
    EXPECT_EQ(entries[3].line, -1) << "wrote past max";
    EXPECT_EQ(KernelTrackedList(nullptr, 0), 5);
    EXPECT_EQ(KernelTrackedList(entries, -3), 5);
    for (HRGN r : regions)
        EXPECT_TRUE(DeleteTrackedObject(r, KT_AT));
}

TEST_F(TrackingTest, LabelsAreCopiedAndCutTo63Characters) {
    WCHAR label[100];
    for (int i = 0; i < 99; ++i)
        label[i] = WCHAR('a' + i % 26);
    label[99] = 0;
    HPEN pen = CreateTrackedPen(PS_SOLID, 1, 0, 1, label);
    HPEN unlabelled = CreateTrackedPen(PS_SOLID, 1, 0, 2, nullptr);
    // Changed after the creation, so a registry that kept the pointer would now list a Z.
    label[0] = 'Z'; // the registry holds its own copy
    EfxTrackedEntry entries[2]{};
    ASSERT_EQ(KernelTrackedList(entries, 2), 2);
    // Characters 1 to 62 come from the buffer and the overwritten first one is put back as 'a', 63
    // in total.
    EXPECT_EQ(WideString(entries[0].file), WideString(label + 1, label + 63).insert(0, 1, 'a'));
    EXPECT_EQ(entries[1].file[0], 0);
    DeleteTrackedObject(pen, KT_AT);
    DeleteTrackedObject(unlabelled, KT_AT);
}

TEST_F(TrackingTest, ArraysAreZeroFilledAndSizeChecked) {
    auto *words = static_cast<uint32_t *>(AllocTrackedArray(1000, 4, KT_AT));
    ASSERT_NE(words, nullptr);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(words[i], 0u);
    // Writes the last element, at bytes 3996 to 3999 of the 4000 requested.
    words[999] = 1; // the whole block is ours
    void *empty = AllocTrackedArray(0, 4, KT_AT);
    EXPECT_NE(empty, nullptr) << "a zero-sized request gives a valid block";
    EXPECT_EQ(KernelTrackedCount(), 2);

    // In 32 bits this product of 2^32 would wrap to 0 and look like an empty request; the next one
    // would wrap to 1. The third does not wrap, but 2^31 bytes are refused as well.
    EXPECT_EQ(AllocTrackedArray(0x10000, 0x10000, KT_AT), nullptr) << "4 GiB";
    EXPECT_EQ(AllocTrackedArray(0xFFFFFFFFu, 0xFFFFFFFFu, KT_AT), nullptr) << "product overflows";
    EXPECT_EQ(AllocTrackedArray(0x80000000u, 1, KT_AT), nullptr) << "2 GiB";
    EXPECT_EQ(KernelTrackedCount(), 2);

    int notOurs = 0;
    FreeTrackedArray(&notOurs, KT_AT); // ignored
    FreeTrackedArray(nullptr, KT_AT);
    FreeTrackedArray(words, KT_AT);
    // No allocation lies between the two calls, so the address cannot already belong to a newer
    // array.
    FreeTrackedArray(words, KT_AT); // already freed: ignored
    FreeTrackedArray(empty, KT_AT);
}

TEST_F(TrackingTest, GlobalBlocksAreMovableZeroFilledAndSizeChecked) {
    HGLOBAL block = AllocTrackedGlobal(300, 3, KT_AT);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), SIZE_T(900));
    // A movable block has no fixed address: the pointer holds only until GlobalUnlock.
    auto *bytes = static_cast<BYTE *>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 900; ++i)
        ASSERT_EQ(bytes[i], 0);
    GlobalUnlock(block);
    // 0x10000 * 0x8000 is 2^31. The list below must still hold one entry, so the refused request
    // was not recorded.
    EXPECT_EQ(AllocTrackedGlobal(0x10000, 0x8000, KT_AT), nullptr) << "2 GiB";
    EfxTrackedEntry entry{};
    ASSERT_EQ(KernelTrackedList(&entry, 1), 1);
    EXPECT_EQ(entry.kind, EFX_TRACK_GLOBAL);

    FreeTrackedGlobal(nullptr, KT_AT);
    FreeTrackedGlobal(block, KT_AT);
    FreeTrackedGlobal(block, KT_AT); // already freed: ignored
}

TEST_F(TrackingTest, ThreadsCreateAndDeleteConcurrently) {
    constexpr int kThreads = 8, kRounds = 300;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes only its own slot and needs no lock.
    std::vector<UINT> created(kThreads);
    std::vector<int> failures(kThreads);
    // The index is captured by value because the loop goes on changing it. Threads only note their
    // results; the assertions run after the joins.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &created, &failures] {
            UINT before = KernelCreationCount();
            for (int i = 0; i < kRounds; ++i) {
                HBRUSH brush = CreateTrackedSolidBrush(RGB(t, i & 255, 0), KT_AT);
                void *array = AllocTrackedArray(16, 4, KT_AT);
                HGLOBAL block = AllocTrackedGlobal(16, 1, KT_AT);
                // The deletion comes last in the condition, so it runs only if all three creations
                // succeeded.
                if (!brush || !array || !block || !DeleteTrackedObject(brush, KT_AT))
                    ++failures[size_t(t)];
                FreeTrackedArray(array, KT_AT);
                FreeTrackedGlobal(block, KT_AT);
            }
            created[size_t(t)] = KernelCreationCount() - before;
        });
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[size_t(t)], 0);
        // A brush, an array and a global block per round make 3 * 300 = 900. A counter shared by
        // the threads would show the others' creations too.
        EXPECT_EQ(created[size_t(t)], UINT(3 * kRounds)) << "counted per thread";
    }
}

TEST_F(TrackingTest, CountCoversObjectsOfEveryThread) {
    HPEN pen = nullptr;
    // The join makes pen readable here and ends the creating thread, so its entry must outlive it.
    std::thread([&] { pen = CreateTrackedPen(PS_SOLID, 1, 0, KT_AT); }).join();
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(KernelTrackedCount(), 1);
    EXPECT_TRUE(DeleteTrackedObject(pen, KT_AT)) << "any thread may delete";
}

} // namespace
