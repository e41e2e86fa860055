// The USER32 rectangle helpers and the KERNEL32 subset: clock, global
// memory, UTF-8 conversion, last error.
#include "softgdi_test_support.h"

#include <climits>
#include <string>
#include <thread>

using namespace sgtest;

namespace {

// Checks rectangle arithmetic, a clock that can be switched to virtual time, global memory blocks,
// UTF-8 decoding and the last-error value. The rectangle moves and the decoder run from tables,
// while the clock and memory tests are sequences in which each step relies on the count or reading
// left by the one before. Where a return value alone is ambiguous, the last error is set to a
// known value first and read afterwards.
class Kernel : public SoftgdiTest {};

// Compares the edges directly, so that checking a result does not lean on EqualRect, which is
// itself tested below.
bool same(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Kernel, RectangleHelpers) {
    RECT r;
    EXPECT_TRUE(SetRect(&r, 1, 2, 3, 4));
    EXPECT_TRUE(same(r, RECT{1, 2, 3, 4}));
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 0, 0));
    // Offsets and insets wrap around like 32-bit integers instead of overflowing.
    const struct {
        RECT in;
        int dx, dy;
        // Offsetting adds dx and dy to both corners. Inflating subtracts them from left and top
        // and adds them to right and bottom, so a negative dy shrinks the height. In the second
        // row INT_MAX - 1 plus 2 wraps to INT_MIN.
        RECT offset, inflated;
    } moves[] = {
        {{0, 0, 10, 10}, 3, -2, {3, -2, 13, 8}, {-3, 2, 13, 8}},
        {{INT_MAX - 1, 0, INT_MAX, 1},
         2,
         0,
         {INT_MIN, 0, INT_MIN + 1, 1},
         {INT_MAX - 3, 0, INT_MIN + 1, 1}},
        {{INT_MIN, INT_MIN, 0, 0},
         -1,
         INT_MIN,
         {INT_MAX, 0, -1, INT_MIN},
         {INT_MIN + 1, 0, -1, INT_MIN}},
    };
    for (const auto &m : moves) {
        r = m.in;
        EXPECT_TRUE(OffsetRect(&r, m.dx, m.dy));
        EXPECT_TRUE(same(r, m.offset))
            << r.left << " " << r.top << " " << r.right << " " << r.bottom;
        // Both functions change the rectangle in place, so the input is loaded again before the
        // second one.
        r = m.in;
        EXPECT_TRUE(InflateRect(&r, m.dx, m.dy));
        EXPECT_TRUE(same(r, m.inflated))
            << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
    // The last rectangle has left equal to right, so it is empty although it is 5 high.
    const RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, far{20, 20, 30, 30}, empty{4, 4, 4, 9};
    // The result takes the larger left and top and the smaller right and bottom: 5, 5, 10, 10.
    // When nothing overlaps, the output is zeroed as well as the call returning false.
    EXPECT_TRUE(IntersectRect(&r, &a, &b));
    EXPECT_TRUE(same(r, RECT{5, 5, 10, 10}));
    EXPECT_FALSE(IntersectRect(&r, &a, &far));
    EXPECT_TRUE(same(r, RECT{0, 0, 0, 0}));
    EXPECT_TRUE(UnionRect(&r, &a, &b));
    EXPECT_TRUE(same(r, RECT{0, 0, 15, 15}));
    // An empty rectangle does not take part in a union. Otherwise its corner at 4, 4 would stretch
    // the result to 4, 4, 30, 30.
    EXPECT_TRUE(UnionRect(&r, &empty, &far));
    EXPECT_TRUE(same(r, far));
    EXPECT_FALSE(UnionRect(&r, &empty, &empty));
    EXPECT_TRUE(IsRectEmpty(&empty));
    EXPECT_TRUE(IsRectEmpty(nullptr));
    EXPECT_FALSE(IsRectEmpty(&a));
    EXPECT_TRUE(EqualRect(&a, &a));
    EXPECT_FALSE(EqualRect(&a, &b));
    EXPECT_FALSE(EqualRect(nullptr, &a));
    // Left and top belong to the rectangle, right and bottom do not, so y = 9 is inside and x = 10
    // is outside.
    EXPECT_TRUE(PtInRect(&a, POINT{0, 9}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 0}));
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
    EXPECT_TRUE(SetRectEmpty(&r));
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_FALSE(InflateRect(nullptr, 1, 1));
    EXPECT_FALSE(IntersectRect(nullptr, &a, &b));
}

TEST_F(Kernel, PerformanceCounterIsMonotonicAndCanRunVirtually) {
    LARGE_INTEGER f{}, a{}, b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    // One million ticks a second makes one tick a microsecond.
    EXPECT_EQ(f.QuadPart, 1000000);
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_LE(a.QuadPart, b.QuadPart);
    // Virtual: every read advances by the step, sg_clock_advance jumps.
    const LONGLONG reads = sg_clock_reads();
    sg_clock_virtual(TRUE, 250);
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_EQ(b.QuadPart - a.QuadPart, 250);
    sg_clock_advance(1000000);
    sg_clock_advance(-5); // never backwards
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    // The jump gives 1000000 and this read's own step gives 250. Had the -5 counted, the
    // difference would be 1000245.
    EXPECT_EQ(a.QuadPart - b.QuadPart, 1000250);
    EXPECT_EQ(sg_clock_reads() - reads, 3);
    // Looking at the clock neither moves it nor counts as a read.
    EXPECT_EQ(sg_clock_now(), a.QuadPart);
    EXPECT_EQ(sg_clock_now(), a.QuadPart);
    EXPECT_EQ(sg_clock_reads() - reads, 3);
    // Back to real time without going back.
    sg_clock_virtual(FALSE, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    // The value in a includes the virtual jump of a second, so real time has to resume from at
    // least that point.
    EXPECT_GE(b.QuadPart, a.QuadPart);
    EXPECT_EQ(sg_clock_reads() - reads, 4);
}

TEST_F(Kernel, GlobalMemoryBlocks) {
    const long before = sg_live_objects(SG_KIND_GLOBAL);
    // GHND asks for a moveable, zero-filled block, which is why the first and last bytes are
    // expected to be 0.
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sg_live_objects(SG_KIND_GLOBAL), before + 1);
    EXPECT_EQ(GlobalSize(h), 100u);
    auto *p = static_cast<uint8_t *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[99], 0);
    p[99] = 7;
    EXPECT_EQ(GlobalLock(h), p); // locks nest
    EXPECT_TRUE(GlobalUnlock(h));
    // GlobalUnlock returns false both when the last lock is released and when it fails, so only
    // the last error tells them apart. The marker 1234 shows that the successful release really
    // resets it to 0.
    SetLastError(1234);
    EXPECT_FALSE(GlobalUnlock(h)); // now unlocked, no error
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_FALSE(GlobalUnlock(h)); // not locked
    EXPECT_EQ(GetLastError(), 158u);
    // Null means the block was freed. A second free of the same handle gives the handle back,
    // which means failure.
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(sg_live_objects(SG_KIND_GLOBAL), before);
    EXPECT_EQ(GlobalLock(h), nullptr); // stale
    EXPECT_EQ(GlobalFree(h), h);
    // The cast comes before the shift because 1 << 40 would not fit in an int.
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_T(1) << 40), nullptr);
    // A moveable block of no bytes exists but has nothing to lock.
    HGLOBAL none = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GlobalSize(none), 0u);
    EXPECT_EQ(GlobalLock(none), nullptr);
    GlobalFree(none);
}

struct Utf8Case {
    const char *name;
    std::string bytes;
    std::u16string lenient; // with U+FFFD for each ill-formed part
    bool valid;
};

TEST_F(Kernel, MultiByteToWideCharDecodesUtf8) {
    // The number of U+FFFD depends on where a sequence breaks. E2 82 is a valid start that was cut
    // short and gives one; in ED A0 80 the second byte already cannot follow the first, so each of
    // the three bytes gives its own.
    const Utf8Case cases[] = {
        {"ascii", "abc", u"abc", true},
        {"two bytes", "\xC3\xA9", u"\u00E9", true},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC", true},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"overlong", "\xC0\x80x", u"\uFFFD\uFFFDx", false},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"truncated", "a\xE2\x82", u"a\uFFFD", false},
        {"stray continuation", "\x80z", u"\uFFFDz", false},
    };
    for (const Utf8Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The ANSI code page is expected to behave exactly like UTF-8, so each case runs under
        // both.
        for (UINT cp : {UINT(CP_UTF8), UINT(CP_ACP)}) {
            const int n = int(c.bytes.size());
            WCHAR out[16] = {};
            // An output size of 0 asks for the length needed, counted in UTF-16 units: the
            // four-byte case needs 2, a surrogate pair.
            EXPECT_EQ(MultiByteToWideChar(cp, 0, c.bytes.data(), n, nullptr, 0),
                      int(c.lenient.size()));
            ASSERT_EQ(MultiByteToWideChar(cp, 0, c.bytes.data(), n, out, 16),
                      int(c.lenient.size()));
            EXPECT_EQ(std::u16string(out, c.lenient.size()), c.lenient);
            // Cleared so that the 1113 read below can only come from the strict call.
            SetLastError(0);
            EXPECT_EQ(MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, c.bytes.data(), n, out, 16),
                      c.valid ? int(c.lenient.size()) : 0);
            if (!c.valid) {
                EXPECT_EQ(GetLastError(), 1113u);
            }
        }
    }
    // -1 counts the terminator; a short buffer fails; bad arguments fail.
    WCHAR out[8] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "hi", -1, out, 8), 3);
    EXPECT_EQ(out[2], 0);
    // Five characters do not fit in three, and the call reports 0 instead of a partial count.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "hello", 5, out, 3), 0);
    EXPECT_EQ(GetLastError(), 122u);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, out, 8), 0);
    // A source length of 0 is an error here, not an empty string that converts to nothing.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "x", 0, out, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "x", -2, out, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "x", 1, out, -1), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "x", 1, nullptr, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "x", 1, out, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0x1, "x", 1, out, 8), 0);
    EXPECT_EQ(GetLastError(), 1004u);
}

TEST_F(Kernel, LastErrorBelongsToEachThread) {
    SetLastError(42);
    // The new thread starts at 0 and does not inherit the 42. The 7 it sets must not show up in
    // the first thread after the join.
    std::thread other([] {
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(7);
    });
    other.join();
    EXPECT_EQ(GetLastError(), 42u);
}

} // namespace
