// The families of families.h at full HD, grain 8, delay 0, no callback, in
// frame-copies: its time divided by one frame memcpy. Beside each, its floor:
// the pieces one run paints (recorded once, in a recording pass) copied by a
// plain loop of memcpy rows in the same order, timed in the same run, and the
// family's time over that floor, from runs of both taken in turn (Effect_Gap). A stretch that
// merges source pixels (a shrink under BLACKONWHITE, WHITEONBLACK or HALFTONE) must read every
// source pixel it merges, many more than it writes: its floor reads them
// too (copyMerging), where a plain copy of the destination would leave
// out most of the work any stretch has to do.
#include "alloc_meter.h"
#include "families.h"
#include "ratios.h"
#include "surfaces.h"

#include <efx/efx.h>
#include <efx/kernel.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace efxbench;

namespace {

// The recording pass. For one run, the library's calls of BitBlt, StretchBlt,
// PatBlt and ScrollDC are redirected to recorders (by swapping the entries of the
// library's own import table, so no other caller and no timed run pays for
// it), which note every piece clipped to the frame and then paint it as
// usual. A piece is a destination rectangle, where its pixels come from (the
// caller's source, the destination itself, or none for a fill) and the
// source point of its first row.
struct Piece {
    int x, y, w, h;
    int from; // 0 the source frame, 1 the destination frame, 2 a fill
    int sx, sy;
    // A stretch that merges source pixels (BLACKONWHITE, WHITEONBLACK or
    // HALFTONE, shrinking along an axis) reads every source pixel it
    // merges, not only as many as it writes: its whole destination and
    // source rectangles (normalised), from which the floor reads them all.
    bool merges = false;
    int dl = 0, dt = 0, dw = 0, dh = 0, sl = 0, st = 0, sw = 0, sh = 0;
};

struct Recording {
    HDC dest = nullptr, source = nullptr;
    std::vector<Piece> pieces;
    // A family that writes pixels straight into a DIB-section destination's
    // memory (the wave) delivers them outside every recorded call: the
    // destination as the last call left it, compared before the next call
    // and at the end, shows them (null for the other families).
    uint32_t *frame = nullptr;
    std::vector<uint32_t> seen;
};
Recording *gRecording = nullptr;

// Families whose frames are written straight into the destination's pixels.
bool writesStraight(UINT code) {
    return code >= EFX_EFFECT_WAVE_FIRST && code <= EFX_EFFECT_WAVE_LAST;
}

// The pixels of the destination changed since the last call, as pieces read
// from the source frame at the same place: in each changed row its span from
// the first to the last changed pixel, rows of one span merged.
void noteStraightWrites(Recording &rec) {
    if (!rec.frame)
        return;
    Piece run{0, 0, 0, 0, 0, 0, 0};
    auto flush = [&] {
        if (run.h > 0)
            rec.pieces.push_back(run);
        run.h = 0;
    };
    for (int y = 0; y < kFrameH; ++y) {
        const uint32_t *now = rec.frame + size_t(y) * kFrameW;
        const uint32_t *was = rec.seen.data() + size_t(y) * kFrameW;
        int x0 = 0, x1 = kFrameW;
        while (x0 < kFrameW && now[x0] == was[x0])
            ++x0;
        while (x1 > x0 && now[x1 - 1] == was[x1 - 1])
            --x1;
        if (x0 == x1) {
            flush();
            continue;
        }
        if (run.h > 0 && run.x == x0 && run.w == x1 - x0 && run.y + run.h == y) {
            ++run.h;
            continue;
        }
        flush();
        run = Piece{x0, y, x1 - x0, 1, 0, x0, y};
    }
    flush();
}

// Before a recorded call into the destination: what was written straight
// into it since the last one.
void beforeCall(HDC dc) {
    if (gRecording && dc == gRecording->dest)
        noteStraightWrites(*gRecording);
}
// After it: the destination as the call left it.
void afterCall(HDC dc) {
    Recording *rec = gRecording;
    if (rec && rec->frame && dc == rec->dest)
        std::memcpy(rec->seen.data(), rec->frame, kFrameBytes);
}

using BitBltFn = BOOL(WINAPI *)(HDC, int, int, int, int, HDC, int, int, DWORD);
using StretchBltFn = BOOL(WINAPI *)(HDC, int, int, int, int, HDC, int, int, int, int, DWORD);
using PatBltFn = BOOL(WINAPI *)(HDC, int, int, int, int, DWORD);
using ScrollDcFn = BOOL(WINAPI *)(HDC, int, int, const RECT *, const RECT *, HRGN, LPRECT);

// Notes a piece of the destination frame, clipped to it (and, for a copy, to
// the frame it reads from).
bool note(HDC dc, int64_t x, int64_t y, int64_t w, int64_t h, HDC src, int64_t sx, int64_t sy) {
    Recording *rec = gRecording;
    if (!rec || dc != rec->dest)
        return false;
    const int from = !src ? 2 : src == rec->dest ? 1 : 0;
    if (w < 0)
        x += w, w = -w;
    if (h < 0)
        y += h, h = -h;
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(x + w, kFrameW), y1 = std::min<int64_t>(y + h, kFrameH);
    // A work image of the family (neither the caller's source nor the
    // destination) may be larger than a frame: only its origin and the
    // destination's frame bound its piece, and the floor reads as many
    // pixels from a point of the source frame that holds them. The caller's
    // frames bound theirs on every side.
    const bool workImage = src && src != rec->source && src != rec->dest;
    if (from != 2) {
        x0 = std::max<int64_t>(x0, x - sx), y0 = std::max<int64_t>(y0, y - sy);
        if (!workImage) {
            x1 = std::min<int64_t>(x1, x - sx + kFrameW);
            y1 = std::min<int64_t>(y1, y - sy + kFrameH);
        }
    }
    if (x1 <= x0 || y1 <= y0)
        return false;
    int64_t px = sx + (x0 - x), py = sy + (y0 - y);
    if (workImage) {
        px = std::min<int64_t>(std::max<int64_t>(px, 0), kFrameW - (x1 - x0));
        py = std::min<int64_t>(std::max<int64_t>(py, 0), kFrameH - (y1 - y0));
    }
    rec->pieces.push_back(
        Piece{int(x0), int(y0), int(x1 - x0), int(y1 - y0), from, int(px), int(py)});
    return true;
}

BitBltFn gBitBlt = nullptr;
StretchBltFn gStretchBlt = nullptr;
PatBltFn gPatBlt = nullptr;
ScrollDcFn gScrollDC = nullptr;

BOOL WINAPI recordBitBlt(HDC d, int x, int y, int w, int h, HDC s, int sx, int sy, DWORD rop) {
    beforeCall(d);
    note(d, x, y, w, h, s, sx, sy);
    const BOOL done = gBitBlt(d, x, y, w, h, s, sx, sy, rop);
    afterCall(d);
    return done;
}
BOOL WINAPI recordStretchBlt(HDC d, int x, int y, int w, int h, HDC s, int sx, int sy, int sw,
                             int sh, DWORD rop) {
    beforeCall(d);
    // The destination rectangle, read from the source's rectangle corner
    // (a plain loop copies as many bytes whatever the scale or mirror).
    const int sl = std::min(sx, sx + sw + (sw < 0 ? 1 : 0));
    const int st = std::min(sy, sy + sh + (sh < 0 ? 1 : 0));
    if (note(d, x, y, w, h, s, sl, st)) {
        const int mode = GetStretchBltMode(d);
        const int64_t aw = w < 0 ? -int64_t(w) : w, ah = h < 0 ? -int64_t(h) : h;
        const int64_t asw = sw < 0 ? -int64_t(sw) : sw, ash = sh < 0 ? -int64_t(sh) : sh;
        Piece &p = gRecording->pieces.back();
        p.merges = mode != COLORONCOLOR && (asw > aw || ash > ah);
        p.dl = int(w < 0 ? x + w : x), p.dt = int(h < 0 ? y + h : y), p.dw = int(aw),
        p.dh = int(ah);
        p.sl = sl, p.st = st, p.sw = int(asw), p.sh = int(ash);
    }
    const BOOL done = gStretchBlt(d, x, y, w, h, s, sx, sy, sw, sh, rop);
    afterCall(d);
    return done;
}
BOOL WINAPI recordPatBlt(HDC d, int x, int y, int w, int h, DWORD rop) {
    beforeCall(d);
    note(d, x, y, w, h, nullptr, 0, 0);
    const BOOL done = gPatBlt(d, x, y, w, h, rop);
    afterCall(d);
    return done;
}
// A scroll moves the pixels of its rectangle by (dx, dy) inside the clip
// rectangle: one copy within the destination frame.
BOOL WINAPI recordScrollDC(HDC d, int dx, int dy, const RECT *scroll, const RECT *clip, HRGN update,
                           LPRECT updateBox) {
    beforeCall(d);
    if (scroll) {
        const RECT &limit = clip ? *clip : *scroll;
        const int64_t x0 = std::max<int64_t>(int64_t(scroll->left) + dx, limit.left);
        const int64_t y0 = std::max<int64_t>(int64_t(scroll->top) + dy, limit.top);
        const int64_t x1 = std::min<int64_t>(int64_t(scroll->right) + dx, limit.right);
        const int64_t y1 = std::min<int64_t>(int64_t(scroll->bottom) + dy, limit.bottom);
        if (x1 > x0 && y1 > y0)
            note(d, x0, y0, x1 - x0, y1 - y0, d, x0 - dx, y0 - dy);
    }
    const BOOL done = gScrollDC(d, dx, dy, scroll, clip, update, updateBox);
    afterCall(d);
    return done;
}

// The library's import slots of one symbol: the relocations of its dynamic
// section that name it. Returns the slots found.
std::vector<void **> importSlots(const char *library, const char *symbol) {
    struct Search {
        const char *library, *symbol;
        std::vector<void **> slots;
    } search{library, symbol, {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *q = static_cast<Search *>(data);
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, q->library))
                return 0;
            const ElfW(Addr) base = info->dlpi_addr;
            const ElfW(Dyn) *dyn = nullptr;
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
                    dyn = reinterpret_cast<const ElfW(Dyn) *>(base + info->dlpi_phdr[i].p_vaddr);
            if (!dyn)
                return 0;
            auto at = [&](ElfW(Addr) p) { return p < base ? p + base : p; };
            const ElfW(Sym) *symtab = nullptr;
            const char *strtab = nullptr;
            ElfW(Addr) tables[2] = {0, 0};
            size_t sizes[2] = {0, 0};
            for (const ElfW(Dyn) *d = dyn; d->d_tag != DT_NULL; ++d) {
                switch (d->d_tag) {
                case DT_SYMTAB:
                    symtab = reinterpret_cast<const ElfW(Sym) *>(at(d->d_un.d_ptr));
                    break;
                case DT_STRTAB:
                    strtab = reinterpret_cast<const char *>(at(d->d_un.d_ptr));
                    break;
                case DT_JMPREL:
                    tables[0] = at(d->d_un.d_ptr);
                    break;
                case DT_PLTRELSZ:
                    sizes[0] = d->d_un.d_val;
                    break;
                case DT_RELA:
                    tables[1] = at(d->d_un.d_ptr);
                    break;
                case DT_RELASZ:
                    sizes[1] = d->d_un.d_val;
                    break;
                }
            }
            if (!symtab || !strtab)
                return 0;
            for (int t = 0; t < 2; ++t) {
                const auto *rel = reinterpret_cast<const ElfW(Rela) *>(tables[t]);
                for (size_t i = 0; rel && i < sizes[t] / sizeof(ElfW(Rela)); ++i) {
                    const size_t sym = ELF64_R_SYM(rel[i].r_info);
                    if (sym && std::strcmp(strtab + symtab[sym].st_name, q->symbol) == 0)
                        q->slots.push_back(reinterpret_cast<void **>(base + rel[i].r_offset));
                }
            }
            return 1;
        },
        &search);
    return search.slots;
}

// Points the library's slots of `symbol` at `to` (or back), making their
// pages writable first (a fully bound import table is read-only).
void swapSlots(const std::vector<void **> &slots, void *to, void **previous) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    for (size_t i = 0; i < slots.size(); ++i) {
        const uintptr_t start = uintptr_t(slots[i]) & ~(page - 1);
        mprotect(reinterpret_cast<void *>(start), page, PROT_READ | PROT_WRITE);
        if (previous)
            previous[i] = *slots[i];
        *slots[i] = to ? to : previous[i];
    }
}

// The pieces one run of `code` paints into the destination frame, recorded
// once per code. Empty when the library's imports cannot be found.
const std::vector<Piece> &piecesOf(UINT code, BenchSurface &src, BenchSurface &dst) {
    static std::map<UINT, std::vector<Piece>> cache;
    auto found = cache.find(code);
    if (found != cache.end())
        return found->second;
    std::vector<Piece> &out = cache[code];
    gBitBlt = reinterpret_cast<BitBltFn>(dlsym(RTLD_DEFAULT, "BitBlt"));
    gStretchBlt = reinterpret_cast<StretchBltFn>(dlsym(RTLD_DEFAULT, "StretchBlt"));
    gPatBlt = reinterpret_cast<PatBltFn>(dlsym(RTLD_DEFAULT, "PatBlt"));
    gScrollDC = reinterpret_cast<ScrollDcFn>(dlsym(RTLD_DEFAULT, "ScrollDC"));
    if (!gBitBlt || !gStretchBlt || !gPatBlt || !gScrollDC)
        return out;
    constexpr int kHooks = 4;
    const char *names[kHooks] = {"BitBlt", "StretchBlt", "PatBlt", "ScrollDC"};
    void *recorders[kHooks] = {
        reinterpret_cast<void *>(&recordBitBlt), reinterpret_cast<void *>(&recordStretchBlt),
        reinterpret_cast<void *>(&recordPatBlt), reinterpret_cast<void *>(&recordScrollDC)};
    std::vector<void **> slots[kHooks];
    std::vector<void *> saved[kHooks];
    for (int i = 0; i < kHooks; ++i) {
        slots[i] = importSlots("libefx.so", names[i]);
        saved[i].resize(slots[i].size());
        swapSlots(slots[i], recorders[i], saved[i].data());
    }
    Recording rec;
    rec.dest = dst.dc, rec.source = src.dc;
    if (writesStraight(code)) {
        rec.frame = dst.bits;
        rec.seen.assign(dst.bits, dst.bits + size_t(kFrameW) * kFrameH);
    }
    gRecording = &rec;
    runFamily(dst.dc, src.dc, kFrameW, kFrameH, code);
    noteStraightWrites(rec);
    gRecording = nullptr;
    for (int i = 0; i < kHooks; ++i)
        swapSlots(slots[i], nullptr, saved[i].data());
    out = std::move(rec.pieces);
    return out;
}

// Reads every byte of [p, p + bytes) (its words ORed together), as fast as
// a vector loop can.
typedef uint64_t Words4 __attribute__((vector_size(32)));
template <class V>
[[gnu::always_inline]] inline uint64_t readBytesWith(const uint8_t *p, size_t bytes) {
    V a{}, b{};
    size_t i = 0;
    for (; i + 2 * sizeof(V) <= bytes; i += 2 * sizeof(V)) {
        V x, y;
        std::memcpy(&x, p + i, sizeof(V));
        std::memcpy(&y, p + i + sizeof(V), sizeof(V));
        a |= x, b |= y;
    }
    a |= b;
    uint64_t r = 0;
    for (size_t k = 0; k < sizeof(V) / 8; ++k)
        r |= a[k];
    for (; i < bytes; ++i)
        r |= p[i];
    return r;
}
__attribute__((target("avx2"))) uint64_t readBytesAvx2(const uint8_t *p, size_t bytes) {
    return readBytesWith<Words4>(p, bytes);
}
uint64_t readBytes(const uint8_t *p, size_t bytes) {
    typedef uint64_t Words2 __attribute__((vector_size(16)));
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? readBytesAvx2(p, bytes) : readBytesWith<Words2>(p, bytes);
}

// A merging stretch's piece: each destination row is one memcpy from the
// first source row it merges, and every other source pixel the row merges
// (the rest of its columns in that row, all of them in its other rows) is
// read once. Those are exactly the reads and writes the stretch needs: a
// pixel merged by AND or OR is read whatever it holds.
uint64_t copyMerging(const Piece &p, uint32_t *dst, const uint32_t *src, size_t stride) {
    uint64_t seen = 0;
    const int64_t c0 = std::max<int64_t>(p.sl + int64_t(p.x - p.dl) * p.sw / p.dw, 0);
    const int64_t c1 = std::min<int64_t>(
        std::max<int64_t>(p.sl + int64_t(p.x - p.dl + p.w) * p.sw / p.dw, c0 + 1), kFrameW);
    const int64_t copyFrom = std::min<int64_t>(c0, kFrameW - p.w);
    for (int j = 0; j < p.h; ++j) {
        const int64_t i = p.y - p.dt + j;
        const int64_t r0 = std::min<int64_t>(p.st + i * p.sh / p.dh, kFrameH - 1);
        const int64_t r1 =
            std::min<int64_t>(std::max<int64_t>(p.st + (i + 1) * p.sh / p.dh, r0 + 1), kFrameH);
        const uint32_t *first = src + size_t(r0) * stride;
        std::memmove(dst + size_t(p.y + j) * stride + size_t(p.x), first + copyFrom,
                     size_t(p.w) * 4);
        if (c1 > copyFrom + p.w)
            seen |= readBytes(reinterpret_cast<const uint8_t *>(first + copyFrom + p.w),
                              size_t(c1 - copyFrom - p.w) * 4);
        for (int64_t r = r0 + 1; r < r1; ++r)
            seen |= readBytes(reinterpret_cast<const uint8_t *>(src + size_t(r) * stride + c0),
                              size_t(c1 - c0) * 4);
    }
    return seen;
}

// The floor of one family: its recorded pieces, each row one memcpy (a fill
// one memset), in order, between two frame buffers; a merging stretch also
// reads the source pixels it merges (copyMerging).
void copyPieces(const std::vector<Piece> &pieces, BenchSurface &src, BenchSurface &dst) {
    const size_t stride = kFrameW;
    for (const Piece &p : pieces) {
        uint32_t *to = dst.bits + size_t(p.y) * stride + size_t(p.x);
        const size_t bytes = size_t(p.w) * 4;
        if (p.from == 2) {
            for (int j = 0; j < p.h; ++j)
                std::memset(to + size_t(j) * stride, 0, bytes);
            continue;
        }
        if (p.merges) {
            benchmark::DoNotOptimize(
                copyMerging(p, dst.bits, p.from == 1 ? dst.bits : src.bits, stride));
            continue;
        }
        const uint32_t *from =
            (p.from == 1 ? dst.bits : src.bits) + size_t(p.sy) * stride + size_t(p.sx);
        for (int j = 0; j < p.h; ++j)
            std::memmove(to + size_t(j) * stride, from + size_t(j) * stride, bytes);
    }
    benchmark::DoNotOptimize(dst.bits);
    benchmark::ClobberMemory();
}

// The pieces of the benchmark's family, or null (the benchmark skipped)
// when none were recorded.
const std::vector<Piece> *benchPieces(benchmark::State &state, BenchSurface &src,
                                      BenchSurface &dst) {
    SetStatusCallback(nullptr, 0);
    const std::vector<Piece> &pieces = piecesOf(UINT(state.range(0)), src, dst);
    if (!pieces.empty())
        return &pieces;
    state.SkipWithError("no pieces recorded");
    return nullptr;
}

void Effect_Floor(benchmark::State &state) {
    BenchSurface src, dst;
    const std::vector<Piece> *pieces = benchPieces(state, src, dst);
    if (!pieces)
        return;
    for (auto _ : state)
        copyPieces(*pieces, src, dst);
    state.counters["pieces"] = double(pieces->size());
}

// The family over its floor, from runs taken in turn: each iteration times
// one run of the family and one of its floor (which goes first alternates),
// and the figure is the median of the family's times over the median of the
// floor's. This host's speed swings from second to second; two benchmarks
// timed one after the other can see different machines, a pair taken in
// turn sees the same one.
void Effect_Gap(benchmark::State &state) {
    const UINT code = UINT(state.range(0));
    BenchSurface src, dst;
    const std::vector<Piece> *pieces = benchPieces(state, src, dst);
    if (!pieces)
        return;
    using Clock = std::chrono::steady_clock;
    std::vector<double> family, floor;
    auto timed = [](auto &&run) {
        const Clock::time_point start = Clock::now();
        run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        auto runFamilyOnce = [&] { runFamily(dst.dc, src.dc, kFrameW, kFrameH, code); };
        auto runFloorOnce = [&] { copyPieces(*pieces, src, dst); };
        if (family.size() % 2 == 0) {
            family.push_back(timed(runFamilyOnce));
            floor.push_back(timed(runFloorOnce));
        } else {
            floor.push_back(timed(runFloorOnce));
            family.push_back(timed(runFamilyOnce));
        }
    }
    auto median = [](std::vector<double> &v) {
        std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double below = median(floor);
    state.counters["over_floor"] = below > 0 ? median(family) / below : 0;
}

void Effect_Frame(benchmark::State &state) {
    const UINT code = UINT(state.range(0));
    BenchSurface src, dst;
    SetStatusCallback(nullptr, 0);
    size_t peak = 0;
    for (auto _ : state) {
        allocMeterStart();
        runFamily(dst.dc, src.dc, kFrameW, kFrameH, code);
        peak = allocMeterPeak() > peak ? allocMeterPeak() : peak;
    }
    // Peak memory beyond the caller's surfaces, in frame buffers.
    state.counters["extra_frames"] = double(peak) / double(kFrameBytes);
}

struct Registrar {
    Registrar() {
        for (const Family &f : families()) {
            const std::string code = std::to_string(f.code);
            const std::string name = "effect " + code + " (" + f.name + ")";
            benchmark::RegisterBenchmark("Effect_Frame", Effect_Frame)
                ->Arg(f.code)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("Effect_Floor", Effect_Floor)
                ->Arg(f.code)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("Effect_Gap", Effect_Gap)
                ->Arg(f.code)
                ->Unit(benchmark::kMillisecond);
            ratios().push_back(
                {name + " in frame-copies", "Effect_Frame/" + code, "Memcpy_Frame", 1, "", 1e12});
            ratios().push_back({name + " floor in frame-copies", "Effect_Floor/" + code,
                                "Memcpy_Frame", 1, "", 1e12});
            ratios().push_back({name + " over its floor", "Effect_Gap/" + code + ":over_floor", "",
                                1, "<= 1.3", 1.3, "Effect_Frame/" + code});
        }
    }
} registrar;

} // namespace
