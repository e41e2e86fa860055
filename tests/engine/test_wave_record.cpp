// The wave routine's own checks of its record, which the frame always fills
// correctly: a wrong record size gives 0, a missing destination -13, and
// neither paints.
#include <effects/effects.h>
#include <support/leak_check.h>

using namespace efxtest;

namespace {

// Calls effectWave directly with a hand-built context and record, so no frame code prepares the
// record first. Each case spoils one record field, then compares the status and the destination
// with a snapshot.
class WaveRecordChecks : public EfxTest {};

TEST_F(WaveRecordChecks, RefusedRecordsPaintNothing) {
    Surface &dest = surface(6, 4);
    Surface &src = surface(6, 4);
    src.fillCoded(2);
    struct Case {
        uint32_t size;
        bool destination;
        int32_t wavelength, status;
    };
    // Sizes 55 and 0 end with EFX_ERR_PIXELS, while the rows of size 56 get past that check and
    // fail on the destination or the wavelength.
    const Case cases[] = {
        {55, true, 4, EFX_ERR_PIXELS},
        {0, true, 4, EFX_ERR_PIXELS},
        {56, false, 4, EFX_ERR_BAD_ARGUMENT},
        {56, true, 0, EFX_ERR_BAD_ARGUMENT},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "size " << k.size << " destination " << k.destination
                                        << " wavelength " << k.wavelength);
        dest.fillCoded(1);
        const auto before = dest.pixels();
        efx::EffectContext c{};
        c.DestDC = dest.dc(), c.Width = 6, c.Height = 4, c.SourceDC = src.dc();
        c.EffectCode = 18000, c.Grain = 4, c.RasterOp = SRCCOPY;
        efx::WaveRecord w{};
        w.RecordSize = k.size;
        // Only the record loses its destination; the context keeps a live one, so the refusal must
        // come from the record's field.
        w.DestDC = k.destination ? dest.dc() : nullptr;
        w.Width = 6, w.Height = 4, w.EffectCode = 18000;
        w.Amplitude = 2, w.Cycles = 1, w.Wavelength = k.wavelength, w.RasterOp = SRCCOPY;
        const efx::EffectCall call{c, w, 0, 0, {0, 0, 0, 0}};
        EXPECT_EQ(efx::effectWave(call), k.status);
        EXPECT_EQ(dest.pixels(), before);
    }
}

} // namespace
