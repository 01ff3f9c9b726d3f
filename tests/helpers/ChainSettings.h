#pragma once

// Named parameter settings of the whole chain, shared by the chain benchmark and the reference
// test, so that both exercise the same cases.

#include "shared/Globals.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace chain_settings
{
    /** Parameter identifiers and plain values, applied in order with parameterChanged. */
    using Settings = std::vector<std::pair<const juce::String*, float>>;

    inline Settings join (std::initializer_list<Settings> parts)
    {
        Settings all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    }

    /** Every equaliser stage on; no saturation, no oversampling. */
    inline const Settings everyEqualiserStage {
        { &pSoulButton, 0 }, { &pTremorGainSldr, 60 }, { &pTremorFreqSldr, 40 },
        { &pLSActBtn, 1 }, { &pLSFreqSldr, 6 }, { &pHSActBtn, 1 }, { &pHSFreqSldr, 7 },
        { &pLBGainSldr, 6 }, { &pMBGainSldr, -6 }, { &pHBGainSldr, 9 },
        { &pHPActBtn, 1 }, { &pHPFreqSldr, 30 }, { &pLPActBtn, 1 }, { &pLPFreqSldr, 18000 },
    };

    /** Soul and O2 on. */
    inline const Settings saturation { { &pSoulButton, 1 }, { &paramSoulSlider, 60 }, { &pO2Button, 1 }, { &paramO2Slider, 50 } };

    inline const Settings oversampled { { &pOsButton, 1 } };

    /** Everything that costs at once. */
    inline const Settings worstCase = join ({ everyEqualiserStage, saturation,
                                              { { &pSoulButton, 1 }, { &pOsButton, 1 }, { &pModButton, 1 }, { &pHWSldr, 5 },
                                                { &pTiboSldr, 70 }, { &pTiboSatSldr, 5 }, { &pTiboSideShelfBtn, 1 },
                                                { &paramMslrSlider, 1 } } });
} // namespace chain_settings
