// The per-thread status callback registry and the narrow-to-wide conversion.
#include "kernel_test.h"

#include <thread>

namespace {

using kerneltest::KernelTest;
using kerneltest::WideString;

// Checks two services of the kernel library: the status callback kept for each thread, and the
// K_A2W conversion of narrow text to wide text. The two callbacks serve only as distinct addresses
// to compare, and no test calls them. The conversion tests look at the returned length, the text
// behind Value and the tracked count, so a leak shows as well as a wrong result. KernelTest
// requires nothing tracked around a test, so a K_A2W has to be destroyed by the end of the test
// body.
int WINAPI firstCallback(int percent, LPARAM) {
    return percent;
}
int WINAPI secondCallback(int, LPARAM) {
    return 0;
}

using CallbackTest = KernelTest;

TEST_F(CallbackTest, FetchReturnsWhatThisThreadRegistered) {
    LPARAM user = 123;
    EXPECT_EQ(FetchStatusCallback(&user), nullptr);
    EXPECT_EQ(user, 0) << "no callback: the slot gets 0";

    SetStatusCallback(firstCallback, LPARAM(0x7FFF1234));
    EXPECT_EQ(FetchStatusCallback(&user), &firstCallback);
    EXPECT_EQ(user, LPARAM(0x7FFF1234));
    EXPECT_EQ(FetchStatusCallback(nullptr), &firstCallback) << "the slot may be null";

    SetStatusCallback(secondCallback, -5);
    EXPECT_EQ(FetchStatusCallback(&user), &secondCallback);
    EXPECT_EQ(user, -5);

    SetStatusCallback(nullptr, 99);
    EXPECT_EQ(FetchStatusCallback(&user), nullptr);
    EXPECT_EQ(user, 0) << "a null callback clears the user data too";
}

TEST_F(CallbackTest, EachThreadHasItsOwnCallback) {
    SetStatusCallback(firstCallback, 1);
    EfxStatusCallback seen = firstCallback;
    LPARAM seenUser = -1;
    EfxStatusCallback seenAfter = nullptr;
    // The join comes before the checks, so the locals captured by reference are written by the
    // time this thread reads them.
    std::thread([&] {
        seen = FetchStatusCallback(&seenUser);
        SetStatusCallback(secondCallback, 2);
        seenAfter = FetchStatusCallback(nullptr);
    }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(seenUser, 0);
    EXPECT_EQ(seenAfter, &secondCallback);
    LPARAM user = 0;
    EXPECT_EQ(FetchStatusCallback(&user), &firstCallback) << "untouched by the other thread";
    EXPECT_EQ(user, 1);
}

using ConversionTest = KernelTest;

TEST_F(ConversionTest, ConvertsValidText) {
    struct Case {
        const char *narrow;
        WideString wide;
    };
    const Case cases[] = {
        {"", WideString()},
        {"Effect 2000", WideString(KT_WIDE("Effect 2000"))},
#ifndef _WIN32 // UTF-8 is the narrow code page on Linux only
        {"gr\xC3\xBC\xC3\x9F", WideString{'g', 'r', 0xFC, 0xDF}},
        {"\xE2\x82\xAC", WideString{0x20AC}},
        {"\xF0\x9F\x98\x80", WideString{0xD83D, 0xDE00}}, // outside the BMP: a surrogate pair
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.narrow);
        K_A2W text;
        // The result counts the terminator: "Effect 2000" has 11 characters and gives 12. Empty
        // text gives 1, which keeps it apart from the 0 of a failure.
        EXPECT_EQ(text.Convert(c.narrow), int(c.wide.size() + 1));
        EXPECT_EQ(WideString(text.Value()), c.wide);
        EXPECT_EQ(KernelTrackedCount(), 1) << "the converted text is tracked while it lives";
    }
}

TEST_F(ConversionTest, FailsForNullAndInvalidText) {
    K_A2W text;
    EXPECT_EQ(text.Convert(nullptr), 0);
    EXPECT_EQ(WideString(text.Value()), WideString());
#ifndef _WIN32
    // Valid text ahead of the damage does not help: "ab" followed by a cut-off sequence must give
    // 0 and empty text, not a partial result.
    const char *invalid[] = {"\xFF", "ab\xC3", "\xC0\x80", "\xED\xA0\x80", "\x80x"};
    for (const char *bad : invalid) {
        EXPECT_EQ(text.Convert(bad), 0) << bad;
        EXPECT_EQ(WideString(text.Value()), WideString());
    }
#endif
    EXPECT_EQ(KernelTrackedCount(), 0);
}

TEST_F(ConversionTest, ANewConversionReplacesTheOldOne) {
    K_A2W text;
    ASSERT_EQ(text.Convert("first"), 6);
    ASSERT_EQ(text.Convert("second one"), 11);
    EXPECT_EQ(WideString(text.Value()), WideString(KT_WIDE("second one")));
    EXPECT_EQ(KernelTrackedCount(), 1);
    EXPECT_EQ(text.Convert(nullptr), 0);
    EXPECT_EQ(KernelTrackedCount(), 0) << "a failed conversion drops the old text";
}

TEST_F(ConversionTest, FailsWhenMemoryRunsOut) {
    // The fault fires once, so the same object converts on the second call and returns 4, three
    // characters and the terminator.
    KernelFailNextOfKind(EFX_TRACK_ARRAY);
    K_A2W text;
    EXPECT_EQ(text.Convert("abc"), 0);
    EXPECT_EQ(text.Convert("abc"), 4);
}

} // namespace
