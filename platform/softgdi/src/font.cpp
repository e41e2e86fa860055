// Font objects: creation from a LOGFONTW and GetObjectW of a font.
#include "fontface.h"

#include <cstring>

namespace sg {

Font::~Font() {
    if (face)
        releaseFontFace(std::move(face));
}

// GetObjectW of a font returns the LOGFONTW it was made from.
int Font::describe(int size, void *out) const {
    if (!out)
        return int(sizeof(LOGFONTW));
    if (size <= 0)
        return 0;
    int n = size < int(sizeof(LOGFONTW)) ? size : int(sizeof(LOGFONTW));
    std::memcpy(out, &logfont, size_t(n));
    return n;
}

} // namespace sg

// The face is found when the font is first used; only sizes that can never
// be realised fail here.
SG_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW *logfont) try {
    if (!logfont || !sg::logfontSizesValid(*logfont))
        return nullptr;
    auto *font = new sg::Font;
    font->logfont = *logfont;
    font->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(sg::registerObject(font));
} catch (...) {
    // Out of memory in a container: the call fails, nothing is kept.
    return nullptr;
}

SG_API HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight,
                                DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    for (int i = 0; faceName && i < LF_FACESIZE - 1 && faceName[i]; ++i)
        lf.lfFaceName[i] = faceName[i];
    return CreateFontIndirectW(&lf);
}
