// Several threads on one DC and on shared objects: calls on a DC are
// serialised, so any interleaving of selections, deletions, saves, clips and
// blits stays memory-safe and leak-free (these tests also run under
// ThreadSanitizer), and what ends up on the surface is only ever a colour
// some call painted.
#include "softgdi_test_support.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

using namespace sgtest;

namespace {

class Threads : public SoftgdiTest {};

constexpr int kThreads = 8;

COLORREF threadColor(int t) {
    return RGB(10 + t * 20, 200 - t * 15, 40 + t * 5);
}

uint32_t pixelOf(COLORREF c) {
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

template <class F> void runThreads(int count, F body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back(body, t);
    for (auto &th : threads)
        th.join();
}

// Every thread selects a brush of its own into the shared DC, paints, puts
// back what it found and deletes its brush, while saving, restoring, clipping
// and blitting to and from a second shared DC in both directions.
TEST_F(Threads, SharedDestinationSelectPaintDelete) {
    Canvas shared(16, 12, 32), other(16, 12, 32);
    ASSERT_TRUE(shared.ok() && other.ok());
    const uint32_t initial = 0x00123456;
    shared.fill(initial);
    other.fill(initial);
    HGDIOBJ originalBrush = GetCurrentObject(shared.dc(), OBJ_BRUSH);
    std::atomic<int> failures{0};
    runThreads(kThreads, [&](int t) {
        for (int i = 0; i < 300; ++i) {
            HBRUSH brush = CreateSolidBrush(threadColor(t));
            // The previous brush may be another thread's, deleted meanwhile
            // (then it has no handle any more).
            HGDIOBJ previous = SelectObject(shared.dc(), brush);
            failures += !PatBlt(shared.dc(), (t + i) % 16, i % 12, 3, 2, PATCOPY);
            if ((i & 3) == 0) {
                int level = SaveDC(shared.dc());
                HRGN clip = CreateRectRgn(0, 0, 8 + t, 6 + (i & 7));
                SelectClipRgn(shared.dc(), clip);
                DeleteObject(clip);
                failures += !PatBlt(shared.dc(), 0, 0, 16, 12, PATCOPY);
                // Another thread's RestoreDC may have taken this level
                // already: the call then fails, nothing else.
                RestoreDC(shared.dc(), level);
            }
            if (t & 1)
                failures += !BitBlt(other.dc(), 0, 0, 16, 12, shared.dc(), 0, 0, SRCCOPY);
            else
                failures += !BitBlt(shared.dc(), 1, 1, 14, 10, other.dc(), 0, 0, SRCCOPY);
            // Another thread's brush may be selected meanwhile: whichever is
            // selected when the brush is deleted keeps living until it is
            // replaced.
            SelectObject(shared.dc(), previous ? previous : originalBrush);
            failures += !DeleteObject(brush);
        }
    });
    EXPECT_EQ(failures.load(), 0);
    // Whatever brush is selected now, the DC works and lets go of it.
    HGDIOBJ left = SelectObject(shared.dc(), originalBrush);
    EXPECT_NE(left, nullptr);
    EXPECT_TRUE(PatBlt(shared.dc(), 0, 0, 1, 1, PATCOPY));
    std::set<uint32_t> allowed{initial, pixelOf(RGB(255, 255, 255))};
    for (int t = 0; t < kThreads; ++t)
        allowed.insert(pixelOf(threadColor(t)));
    for (const Canvas *d : {&shared, &other})
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_TRUE(allowed.count(d->raw(x, y) & 0xFFFFFF))
                    << "pixel " << x << "," << y << " = " << std::hex << d->raw(x, y);
}

// Handles published by one thread are looked up, used and deleted by others
// at any moment: each lookup either fails cleanly or sees a whole object.
TEST_F(Threads, LookupsRaceDeletes) {
    Canvas dest(8, 8, 32);
    ASSERT_TRUE(dest.ok());
    std::atomic<HANDLE> published{nullptr};
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread maker([&] {
        for (int i = 0; i < 4000; ++i) {
            HANDLE h = i % 3 == 0   ? HANDLE(CreateSolidBrush(RGB(1, 2, 3)))
                       : i % 3 == 1 ? HANDLE(CreateRectRgn(0, 0, 4, 4))
                                    : HANDLE(CreateCompatibleDC(nullptr));
            HANDLE old = published.exchange(h);
            if (old && !DeleteObject(old))
                DeleteDC(static_cast<HDC>(old));
        }
        stop = true;
    });
    runThreads(4, [&](int) {
        while (!stop) {
            HANDLE h = published.load();
            LOGBRUSH lb{};
            if (GetObjectW(h, sizeof lb, &lb) == sizeof lb && lb.lbColor != RGB(1, 2, 3))
                ++torn;
            HGDIOBJ was = SelectObject(dest.dc(), h);
            if (was && GetObjectType(h) == OBJ_BRUSH)
                SelectObject(dest.dc(), was);
            RECT box{};
            if (GetRgnBox(static_cast<HRGN>(h), &box) != ERROR &&
                (box.right != 4 || box.bottom != 4))
                ++torn;
            // Read only: fresh DCs share the stock 1x1 bitmap, whose pixel
            // concurrent painting through different DCs would race on.
            GetPixel(static_cast<HDC>(h), 0, 0);
            SetBkColor(static_cast<HDC>(h), 0);
            // Deleting a handle another thread may be deleting too: one wins.
            if (GetObjectType(h) == OBJ_REGION)
                DeleteObject(h);
        }
    });
    maker.join();
    HANDLE last = published.exchange(nullptr);
    if (!DeleteObject(last))
        DeleteDC(static_cast<HDC>(last));
    SelectObject(dest.dc(), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(torn.load(), 0);
}

// A region changed on one thread while others read it, combine it and paint
// it: every reader sees one of the shapes it was given.
TEST_F(Threads, SharedRegion) {
    Canvas dest(32, 32, 32);
    ASSERT_TRUE(dest.ok());
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread writer([&] {
        for (int i = 0; i < 3000; ++i) {
            HRGN piece = CreateRectRgn(0, 0, 20, 20);
            CombineRgn(region, region, piece, RGN_OR);
            SetRectRgn(region, 0, 0, 10, 10);
            DeleteObject(piece);
        }
        stop = true;
    });
    runThreads(3, [&](int t) {
        HRGN mine = CreateRectRgn(0, 0, 0, 0);
        while (!stop) {
            RECT box{};
            GetRgnBox(region, &box);
            if (!(box.right == 10 || box.right == 20))
                ++wrong;
            CombineRgn(mine, region, nullptr, RGN_COPY);
            if (t == 0)
                FillRgn(dest.dc(), region, brush);
            else
                SelectClipRgn(dest.dc(), region);
        }
        DeleteObject(mine);
    });
    writer.join();
    SelectClipRgn(dest.dc(), nullptr);
    DeleteObject(brush);
    DeleteObject(region);
    EXPECT_EQ(wrong.load(), 0);
}

// DCs deleted while other threads paint into them and blit between them.
TEST_F(Threads, DeleteDcWhilePainting) {
    Canvas src(8, 8, 32);
    ASSERT_TRUE(src.ok());
    std::atomic<HDC> published{nullptr};
    std::atomic<bool> stop{false};
    // The bitmap of a deleted DC can be deleted once no call is using the DC
    // any more (the call in flight holds it).
    auto retire = [](HDC dc) {
        HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
        EXPECT_TRUE(DeleteDC(dc));
        while (!DeleteObject(selected))
            std::this_thread::yield();
    };
    std::thread maker([&] {
        for (int i = 0; i < 2000; ++i) {
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP bm = CreateCompatibleBitmap(src.dc(), 8, 8);
            SelectObject(dc, bm);
            HDC old = published.exchange(dc);
            if (old)
                retire(old);
        }
        stop = true;
    });
    runThreads(4, [&](int t) {
        while (!stop) {
            HDC dc = published.load();
            if (t & 1)
                BitBlt(dc, 0, 0, 8, 8, src.dc(), 0, 0, SRCCOPY);
            else
                BitBlt(src.dc(), 0, 0, 8, 8, dc, 0, 0, SRCINVERT);
            SaveDC(dc);
            RestoreDC(dc, -1);
        }
    });
    maker.join();
    retire(published.exchange(nullptr));
}

} // namespace

namespace {

// A DC deleted from inside a call painting it (its paint observer, on the
// painting thread itself): the deletion succeeds, the call finishes on the
// live DC, and the DC is gone as soon as the call returns, so its bitmap can
// be deleted at once.
struct DeleteFromObserver {
    HDC target;
    int calls = 0;
    BOOL deleted = FALSE, paintedAfter = TRUE;
    static void painted(HDC dc, void *user) {
        auto *self = static_cast<DeleteFromObserver *>(user);
        if (dc != self->target || self->calls++)
            return;
        self->deleted = DeleteDC(dc);
        self->paintedAfter = PatBlt(dc, 0, 0, 1, 1, WHITENESS); // a dead handle now
    }
};

TEST_F(Threads, ObserverDeletesTheDcItPaints) {
    Canvas src(4, 4, 32);
    ASSERT_TRUE(src.ok());
    for (DWORD rop : {DWORD(SRCCOPY), DWORD(SRCINVERT), DWORD(PATCOPY)}) {
        HDC dc = CreateCompatibleDC(src.dc());
        HBITMAP bm = CreateCompatibleBitmap(src.dc(), 4, 4);
        ASSERT_NE(SelectObject(dc, bm), nullptr);
        DeleteFromObserver observer{dc};
        sg_set_paint_observer(&DeleteFromObserver::painted, &observer);
        EXPECT_TRUE(BitBlt(dc, 0, 0, 4, 4, src.dc(), 0, 0, rop));
        sg_set_paint_observer(nullptr, nullptr);
        EXPECT_EQ(observer.calls, 1);
        EXPECT_TRUE(observer.deleted);
        EXPECT_FALSE(observer.paintedAfter);
        EXPECT_EQ(GetObjectType(dc), 0u);
        EXPECT_FALSE(DeleteDC(dc));
        EXPECT_TRUE(DeleteObject(bm)) << "the deleted DC still holds its bitmap";
    }
}

// DeleteDC on one thread while another thread's call is inside the DC (held
// in its paint observer until the handle is dead): the call finishes on the
// live DC, and once it has returned the DC is gone. Under ThreadSanitizer
// this proves the destruction is ordered after every access of the call.
struct HoldUntilDeleted {
    HDC target;
    std::atomic<bool> inside{false};
    static void painted(HDC dc, void *user) {
        auto *self = static_cast<HoldUntilDeleted *>(user);
        if (dc != self->target)
            return;
        self->inside = true;
        while (GetObjectType(dc) != 0)
            std::this_thread::yield();
    }
};

TEST_F(Threads, DeleteDcWhileACallIsInside) {
    Canvas src(4, 4, 32);
    ASSERT_TRUE(src.ok());
    for (int round = 0; round < 20; ++round) {
        HDC dc = CreateCompatibleDC(src.dc());
        HBITMAP bm = CreateCompatibleBitmap(src.dc(), 4, 4);
        ASSERT_NE(SelectObject(dc, bm), nullptr);
        HoldUntilDeleted hold{dc};
        BOOL painted = FALSE;
        std::thread painter([&] {
            sg_set_paint_observer(&HoldUntilDeleted::painted, &hold);
            painted = BitBlt(dc, 0, 0, 4, 4, src.dc(), 0, 0, round & 1 ? SRCCOPY : NOTSRCCOPY);
            sg_set_paint_observer(nullptr, nullptr);
        });
        while (!hold.inside)
            std::this_thread::yield();
        EXPECT_TRUE(DeleteDC(dc));
        painter.join();
        EXPECT_TRUE(painted);
        EXPECT_TRUE(DeleteObject(bm)) << "the deleted DC still holds its bitmap";
    }
}

} // namespace

// Calls on one DC from two threads are whole: one thread keeps repainting a
// row in red or blue, after using the DC alone for a while; the other copies
// the row out (under the DC's lock) and sometimes paints it green. Every
// copy it takes is one colour from end to end.
TEST_F(Threads, CallsOnOneDcFromTwoThreadsAreWhole) {
    constexpr int kW = 512;
    Canvas shared(kW, 1, 32), red(kW, 1, 32), blue(kW, 1, 32), green(kW, 1, 32), probe(kW, 1, 32);
    ASSERT_TRUE(shared.ok() && red.ok() && blue.ok() && green.ok() && probe.ok());
    red.fill(0xFF0000);
    blue.fill(0x0000FF);
    green.fill(0x00FF00);
    shared.fill(0xFF0000);
    std::atomic<bool> alone{true}, stop{false};
    std::thread painter([&] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            BitBlt(shared.dc(), 0, 0, kW, 1, (i & 1) ? red.dc() : blue.dc(), 0, 0, SRCCOPY);
            if (i == 2000)
                alone.store(false);
        }
    });
    while (alone.load())
        std::this_thread::yield();
    int torn = 0, failed = 0;
    for (int i = 0; i < 3000; ++i) {
        failed += !BitBlt(probe.dc(), 0, 0, kW, 1, shared.dc(), 0, 0, SRCCOPY);
        const std::vector<uint32_t> row = probe.pixels();
        torn += std::count(row.begin(), row.end(), row[0]) != kW;
        if (i % 4 == 0)
            failed += !BitBlt(shared.dc(), 0, 0, kW, 1, green.dc(), 0, 0, SRCCOPY);
    }
    stop.store(true);
    painter.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(failed, 0);
}

// Polygon regions built on many threads at once (each thread's band buffer
// is its own): every thread's regions equal the ones made on this thread
// beforehand, figures large enough to grow and to drop the buffers.
TEST_F(Threads, PolygonRegionsOnManyThreads) {
    auto figure = [](int t, int i) {
        const bool big = i % 5 == 0; // a rectangle a row, more than a buffer keeps
        const LONG s = big ? 150000 + t : 3 + (t * 7 + i * 13) % 40, h = big ? 70000 : 50 + i;
        return std::vector<POINT>{{0, 0}, {s, h / 3}, {s / 2, h}, {-s, h / 2}};
    };
    auto same = [](HRGN a, HRGN b) { return a && b && EqualRgn(a, b); };
    constexpr int kFigures = 24;
    std::vector<HRGN> expected;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kFigures; ++i) {
            const std::vector<POINT> pts = figure(t, i);
            expected.push_back(CreatePolygonRgn(pts.data(), int(pts.size()), WINDING));
        }
    std::atomic<int> wrong{0};
    runThreads(kThreads, [&](int t) {
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < kFigures; ++i) {
                const std::vector<POINT> pts = figure(t, i);
                HRGN r = CreatePolygonRgn(pts.data(), int(pts.size()), WINDING);
                if (!same(r, expected[size_t(t * kFigures + i)]))
                    ++wrong;
                DeleteObject(r);
            }
    });
    for (HRGN r : expected)
        DeleteObject(r);
    EXPECT_EQ(wrong.load(), 0);
}
