// Shared pieces of softgdi's raster-core tests: DIB sections selected into
// their own memory DC with direct access to the raw pixels, a naive per-bit
// ROP3 evaluator, and a fixture that checks no object leaks.
#pragma once

#include <softgdi/softgdi.h>
#include <softgdi/testing.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace sgtest {

// Depths other than 8, 24 and 32 fall through to the one-bit mask, so pass just the depths a Dib
// handles.
inline uint32_t maskOf(int bpp) {
    return bpp == 32 ? 0xFFFFFFFFu : bpp == 24 ? 0xFFFFFFu : bpp == 8 ? 0xFFu : 1u;
}

// The ROP byte as a truth table, one bit of the pixel at a time.
inline uint32_t naiveRop(unsigned rop, uint32_t p, uint32_t s, uint32_t d, int bpp) {
    uint32_t r = 0;
    const int bits = bpp == 1 ? 1 : bpp;
    for (int b = 0; b < bits; ++b) {
        // P, S and D form a number from 0 to 7 that picks a bit of the ROP byte. With rop 0xCC,
        // p=0, s=1 and d=0 give index 2, and bit 2 of 0xCC is 1, so the result follows the source.
        unsigned index = (((p >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1);
        r |= uint32_t((rop >> index) & 1) << b;
    }
    return r;
}

// An 8-bit colour table whose entries are all different (red = index).
inline const RGBQUAD *distinctTable() {
    static RGBQUAD table[256];
    // RGBQUAD stores blue first, so entry 2 is blue 17, green 253, red 2. Each call writes the
    // same values again into the static table, so earlier pointers stay good.
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE((i * 7 + 3) & 0xFF), BYTE(255 - i), BYTE(i), 0};
    return table;
}
// The index is not checked and must lie in 0 to 255.
inline COLORREF tableColor(int index) {
    const RGBQUAD &q = distinctTable()[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// A DIB section of the given depth selected into a fresh memory DC.
class Dib {
  public:
    Dib(int width, int height, int bpp, bool topDown = true, const RGBQUAD *table = nullptr)
        : w_(width), h_(height), bpp_(bpp), topDown_(topDown) {
        // BITMAPINFO declares a single colour entry, so this struct supplies room for all 256
        // directly behind the header.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colors[256];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = width;
        // A negative height asks for a top-down DIB; row() must agree with this choice.
        info.h.biHeight = topDown ? -height : height;
        info.h.biPlanes = 1;
        info.h.biBitCount = WORD(bpp);
        info.h.biCompression = BI_RGB;
        if (bpp == 1) {
            info.colors[0] = RGBQUAD{0, 0, 0, 0};
            info.colors[1] = RGBQUAD{255, 255, 255, 0};
        } else if (bpp == 8) {
            // Copies 256 entries whatever the caller has, so a custom table must be full size. At
            // 1 bit the table argument is ignored.
            std::memcpy(info.colors, table ? table : distinctTable(), sizeof info.colors);
        }
        dc_ = CreateCompatibleDC(nullptr);
        void *bits = nullptr;
        bm_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits,
                               nullptr, 0);
        bits_ = static_cast<uint8_t *>(bits);
        // DIB rows are padded to 32 bits: 3 pixels at 24 bits are 72 bits, which round up to 3
        // words, or 12 bytes.
        stride_ = ((size_t(width) * size_t(bpp) + 31) / 32) * 4;
        old_ = SelectObject(dc_, bm_);
    }
    ~Dib() {
        // The bitmap must leave the DC before it is deleted, since GDI does not delete a selected
        // bitmap.
        SelectObject(dc_, old_);
        DeleteObject(bm_);
        DeleteDC(dc_);
    }
    Dib(const Dib &) = delete;
    Dib &operator=(const Dib &) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bm_; }
    int width() const { return w_; }
    int height() const { return h_; }
    int bpp() const { return bpp_; }
    // Check this before touching pixels, because the accessors use bits_ and the coordinates
    // unchecked.
    bool valid() const { return dc_ && bm_ && bits_; }
    // Picture row 0 is the top one in both layouts; in a bottom-up DIB of height 4 it is stored as
    // row 3.
    uint8_t *row(int y) const { return bits_ + stride_ * size_t(topDown_ ? y : h_ - 1 - y); }

    uint32_t raw(int x, int y) const {
        const uint8_t *r = row(y);
        switch (bpp_) {
        case 32: {
            uint32_t v;
            std::memcpy(&v, r + size_t(x) * 4, 4);
            return v;
        }
        case 24:
            return uint32_t(r[x * 3]) | uint32_t(r[x * 3 + 1]) << 8 | uint32_t(r[x * 3 + 2]) << 16;
        case 8:
            return r[x];
        default:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
            return (r[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    void setRaw(int x, int y, uint32_t v) {
        uint8_t *r = row(y);
        switch (bpp_) {
        case 32:
            std::memcpy(r + size_t(x) * 4, &v, 4);
            break;
        case 24:
            r[x * 3] = uint8_t(v);
            r[x * 3 + 1] = uint8_t(v >> 8);
            r[x * 3 + 2] = uint8_t(v >> 16);
            break;
        case 8:
            r[x] = uint8_t(v);
            break;
        default:
            // Clears just this pixel's bit before setting it, keeping the other seven pixels of
            // the byte.
            r[x >> 3] = uint8_t((r[x >> 3] & ~(0x80 >> (x & 7))) | ((v & 1) << (7 - (x & 7))));
        }
    }
    // Draws one number per pixel, top row first, so equal seeds and sizes give equal pictures in
    // either row order.
    void randomize(std::mt19937 &rng) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                setRaw(x, y, uint32_t(rng()) & maskOf(bpp_));
    }
    void fill(uint32_t v) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                setRaw(x, y, v);
    }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> out;
        out.reserve(size_t(w_) * size_t(h_));
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                out.push_back(raw(x, y));
        return out;
    }
    // Takes the order pixels() returns; px needs at least width times height values.
    void setPixels(const std::vector<uint32_t> &px) {
        size_t i = 0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                setRaw(x, y, px[i++]);
    }

  private:
    int w_, h_, bpp_;
    bool topDown_;
    HDC dc_ = nullptr;
    HBITMAP bm_ = nullptr;
    HGDIOBJ old_ = nullptr;
    // Points into the bitmap's own memory, so it is valid until bm_ is deleted.
    uint8_t *bits_ = nullptr;
    size_t stride_ = 0;
};

// Every test leaves as many live objects of every kind as it found, and the
// generic-path switch off.
class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int k = 0; k < SG_KIND_COUNT; ++k)
            before_[k] = sg_live_objects(k);
    }
    void TearDown() override {
        // Resets a process-wide switch, so a test that turned it on does not affect the next one.
        sg_use_generic_paths(FALSE);
        for (int k = 0; k < SG_KIND_COUNT; ++k)
            EXPECT_EQ(sg_live_objects(k), before_[k]) << "objects of kind " << k << " leaked";
    }

  private:
    long before_[SG_KIND_COUNT] = {};
};

// A pixel as 0x00RRGGBB in a 24/32-bit DIB.
inline uint32_t rgbRaw(COLORREF c) {
    // COLORREF keeps red in the low byte, so the ends swap: RGB(1, 2, 3) is 0x030201 and becomes
    // 0x010203.
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

} // namespace sgtest
