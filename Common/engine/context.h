// The records every effect routine receives.
#pragma once

#include "../base/services.h"

#include <cstdint>

namespace efx {

// Filled once per call by the frame. Routines read it and change only the
// three band fields (through the edge band operations).
struct EffectContext {
    HDC DestDC;
    int32_t X;
    int32_t Y;
    int32_t Width;
    int32_t Height;
    HDC SourceDC;
    int32_t SourceX;
    int32_t SourceY;
    int32_t EffectCode;
    int32_t Grain;
    uint32_t RasterOp;
    uint32_t Delay;
    int32_t BandWidth;
    COLORREF BandColor;
    HDC BandDC;
    HBITMAP BandBitmap;
    HBITMAP BandSavedBitmap;
    // The destination's clip box when the frame could read it: pieces are
    // cut to it before any GDI call, so no call gets coordinates far
    // outside what can change (some GDIs mishandle those).
    bool DestClipKnown;
    RECT DestClip;
};

// The second record of the wave transitions.
struct WaveRecord {
    uint32_t RecordSize; // 56
    uint32_t Reserved1;
    HDC DestDC;
    int32_t X;
    int32_t Y;
    int32_t Width;
    int32_t Height;
    int32_t EffectCode;
    int32_t Amplitude;
    int32_t Cycles;
    int32_t Wavelength;
    uint32_t Reserved2;
    uint32_t Speed;
    uint32_t RasterOp;
};

// Quadrants of the generated codes, indexed top-left, top-right,
// bottom-left, bottom-right. Offsets are relative to the rectangle; the
// right and bottom quadrants take the odd pixel.
struct QuadrantRecord {
    int32_t Left[4];
    int32_t Top[4];
    int32_t Width[4];
    int32_t Height[4];
    int32_t Digit[4];
};

void fillQuadrantRecord(const EffectContext &c, const int32_t digits[4], QuadrantRecord &q);

// What a routine receives: the records, and where its code lies in its row
// of the code map. Routines tell their codes apart by `variant`, never by
// the absolute code.
struct EffectCall {
    EffectContext &context;
    WaveRecord &wave;  // the wave record (wave transitions)
    int32_t variant;   // the code's offset in its row: code - first
    int32_t param;     // the row's parameter
    int32_t digits[4]; // generated rows: the quadrant digits, param added
};

// The one routine signature of the code map.
using EffectRoutine = int32_t (*)(const EffectCall &call);

} // namespace efx
