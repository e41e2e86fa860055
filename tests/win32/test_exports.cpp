// efx.dll as a Windows caller sees it: every export reached through its
// ordinal, entered with the standard calling convention, returns with the
// stack pointer where the caller had it before pushing the arguments.
#include "stdcall_probe.h"

#include <platform/win32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace efxtest;

namespace {

struct ExportEntry {
    int ordinal;
    const char *name;
    int arguments; // 32-bit arguments the callee removes
    bool built;
};

const ExportEntry kExports[] = {
#include "export_table.inc"
};

const void *byOrdinal(HMODULE module, int ordinal) {
    return reinterpret_cast<const void *>(
        GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(ordinal))));
}

const void *byName(HMODULE module, const char *name) {
    return reinterpret_cast<const void *>(GetProcAddress(module, name));
}

class EfxDll : public ::testing::Test {
  protected:
    void SetUp() override {
        module_ = LoadLibraryW(L"efx.dll");
        ASSERT_NE(module_, nullptr)
            << "efx.dll did not load from beside the test program, error " << GetLastError();
    }
    void TearDown() override {
        if (module_)
            FreeLibrary(module_);
    }
    HMODULE module_ = nullptr;
};

int __stdcall stdcallSum2(int a, int b) {
    return a + b;
}
int __stdcall stdcallSum3(int a, int b, int c) {
    return a + b + c;
}
int __stdcall stdcallSum4(int a, int b, int c, int d) {
    return a + b + c + d;
}
int __cdecl cdeclSum3(int a, int b, int c) {
    return a + b + c;
}

// The probe itself: with three arguments pushed it sees a callee that removes
// three, none, two or four of them.
TEST(StdcallProbe, MeasuresWhatTheCalleeRemoves) {
    struct Case {
        const char *what;
        const void *function;
        int32_t stackDelta;
    };
    const Case cases[] = {
        {"__stdcall, 3 arguments", reinterpret_cast<const void *>(&stdcallSum3), 0},
        {"__cdecl, 3 arguments", reinterpret_cast<const void *>(&cdeclSum3), -12},
        {"__stdcall, 2 arguments", reinterpret_cast<const void *>(&stdcallSum2), -4},
        {"__stdcall, 4 arguments", reinterpret_cast<const void *>(&stdcallSum4), 4},
    };
    const uint32_t args[3] = {100, 20, 3};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProbedCall call{};
        efxtest_probe_call(c.function, args, 3, &call);
        EXPECT_EQ(call.stackDelta, c.stackDelta);
        if (c.function != reinterpret_cast<const void *>(&stdcallSum4)) {
            EXPECT_EQ(call.result, c.stackDelta == -4 ? 120u : 123u);
        }
        EXPECT_EQ(call.ebx, kProbeEbx);
        EXPECT_EQ(call.esi, kProbeEsi);
        EXPECT_EQ(call.edi, kProbeEdi);
    }
}

// Each built export sits at its ordinal under its undecorated name; no other
// ordinal or name resolves.
TEST_F(EfxDll, ExportsResolveByOrdinalExactlyAsBuilt) {
    for (const auto &e : kExports) {
        SCOPED_TRACE(testing::Message() << e.name << " at ordinal " << e.ordinal);
        const void *atOrdinal = byOrdinal(module_, e.ordinal);
        const void *atName = byName(module_, e.name);
        if (e.built) {
            EXPECT_NE(atOrdinal, nullptr);
            EXPECT_EQ(atOrdinal, atName);
        } else {
            EXPECT_EQ(atOrdinal, nullptr);
            EXPECT_EQ(atName, nullptr);
        }
        const std::string decorated = std::string(e.name) + "@" + std::to_string(4 * e.arguments);
        EXPECT_EQ(byName(module_, decorated.c_str()), nullptr);
        EXPECT_EQ(byName(module_, ("_" + decorated).c_str()), nullptr);
    }
    for (int ordinal : {15, 16, 20, 100})
        EXPECT_EQ(byOrdinal(module_, ordinal), nullptr) << "ordinal " << ordinal;
}

// Each built export, called by ordinal with its documented number of
// arguments, removes exactly those from the stack and keeps the registers a
// callee must preserve. The arguments are all zero, then a real DC first and
// zero after it: both are calls the export must refuse without harm.
TEST_F(EfxDll, EveryExportRemovesExactlyItsArguments) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    int called = 0;
    for (const auto &e : kExports) {
        if (!e.built)
            continue;
        const void *function = byOrdinal(module_, e.ordinal);
        ASSERT_NE(function, nullptr) << e.name;
        for (bool withDc : {false, true}) {
            SCOPED_TRACE(testing::Message() << e.name << (withDc ? " with a DC" : " with zeros"));
            std::vector<uint32_t> args(size_t(e.arguments), 0);
            if (withDc)
                args[0] = uint32_t(reinterpret_cast<uintptr_t>(dc));
            ProbedCall call{};
            efxtest_probe_call(function, args.data(), uint32_t(args.size()), &call);
            EXPECT_EQ(call.stackDelta, 0)
                << "the export removed " << 4 * e.arguments + call.stackDelta
                << " bytes of arguments, not " << 4 * e.arguments;
            EXPECT_EQ(call.ebx, kProbeEbx);
            EXPECT_EQ(call.esi, kProbeEsi);
            EXPECT_EQ(call.edi, kProbeEdi);
        }
        ++called;
    }
    EXPECT_GT(called, 0) << "no export was built";
    DeleteDC(dc);
}

} // namespace
