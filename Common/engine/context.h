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

void fillQuadrantRecord(const EffectContext &c, int32_t d0, int32_t d1, int32_t d2, int32_t d3,
                        QuadrantRecord &q);

// Routine shapes of the dispatch table.
using EffectRoutine = int32_t (*)(EffectContext &c);
using GeneratedRoutine = int32_t (*)(EffectContext &c, int32_t d0, int32_t d1, int32_t d2,
                                     int32_t d3);
using WaveRoutine = int32_t (*)(WaveRecord &w, EffectContext &c);

} // namespace efx
