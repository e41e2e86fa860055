// Shared helpers of the kernel and display library tests.
#pragma once

#include <efx/kernel.h>

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#define KT_WIDE(s) L##s
#else
#define KT_WIDE(s) u##s
#endif

// The source label the tests pass to tracked operations.
#define KT_FILE KT_WIDE("tests/kernel")
#define KT_AT __LINE__, KT_FILE

namespace kerneltest {

using WideString = std::basic_string<WCHAR>;

inline std::string narrow(const WCHAR *text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 128 ? char(*text) : '?';
    return out;
}

inline std::string aliveReport() {
    EfxTrackedEntry entries[16];
    int n = KernelTrackedList(entries, 16);
    std::string out;
    for (int i = 0; i < n && i < 16; ++i)
        out += " [kind " + std::to_string(entries[i].kind) + " " + narrow(entries[i].file) + ":" +
               std::to_string(entries[i].line) + "]";
    return out;
}

// Every test starts and ends with no fault armed, no callback and nothing
// tracked.
class KernelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KernelClearFaults();
        SetStatusCallback(nullptr, 0);
        ASSERT_EQ(KernelTrackedCount(), 0) << aliveReport();
    }
    void TearDown() override {
        KernelClearFaults();
        SetStatusCallback(nullptr, 0);
        EXPECT_EQ(KernelTrackedCount(), 0) << "left alive:" << aliveReport();
    }
};

} // namespace kerneltest
