/*
 * Copies the library's effect range table into a vector on first use and answers lookups by
 * scanning it; the vector is static, so pointers to its entries stay valid while the program runs.
 */
#include "catalogue.h"

#include "engine/dispatch.h"

namespace efxcli {

const std::vector<CodeRange> &codeMap() {
    static const std::vector<CodeRange> ranges = [] {
        size_t count = 0;
        const efx::EffectRange *table = efx::effectRanges(&count);
        std::vector<CodeRange> out;
        for (size_t i = 0; i < count; ++i)
            out.push_back(CodeRange{table[i].first, table[i].last, table[i].family,
                                    table[i].built(), (table[i].flags & EFX_MAP_REJECTS) != 0,
                                    table[i].flags});
        return out;
    }();
    return ranges;
}

// Both ends belong to a range.
const CodeRange *findRange(int32_t code) {
    for (const CodeRange &range : codeMap()) {
        if (code >= range.first && code <= range.last)
            return &range;
    }
    return nullptr;
}

} // namespace efxcli
