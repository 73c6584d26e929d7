import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { LABEL_MARGIN_PX, fitBandLabels } from '../../frontend/js/chart/bandLabels.js';

// A band from `top` to `bottom` (pixels, downwards) whose name measures 60 x 13.2.
const band = (key, top, bottom, textWidth = 60, textHeight = 13.2) => ({ key, top, bottom, textWidth, textHeight });
const shown = (fits) => fits.filter((fit) => fit.display).map((fit) => fit.key);

describe('which zone names fit', () => {
    const needed = 13.2 + 2 * LABEL_MARGIN_PX;
    const cases = [
        ['a band exactly as tall as the name and its margins', [band('a', 100, 100 + needed)], ['a']],
        ['a band a tenth of a pixel shorter', [band('a', 100, 100 + needed - 0.1)], []],
        ['a band cut to nothing by the edge of the window', [band('a', 32, 32)], []],
        ['a band wholly outside the window (cut to an empty span)', [band('a', 350, 350)], []],
        ['a name wider than the plotting area', [band('a', 0, 300, 995)], []],
        ['a name exactly as wide as the area allows', [band('a', 0, 300, 1000 - 2 * LABEL_MARGIN_PX)], ['a']],
        ['a band whose pixels are not numbers', [band('a', NaN, NaN)], []],
        [
            'the 35 mg bolus: five slivers under two tall bands',
            [
                band('inactive', 349.6, 350.3),
                band('anti', 346.8, 349.6),
                band('analgesia', 340.0, 346.8),
                band('psychedelic', 326.2, 340.0),
                band('emergence', 315.9, 326.2),
                band('narcosis', 281.5, 315.9),
                band('excessive', 32, 281.5),
            ],
            ['narcosis', 'excessive'],
        ],
        [
            'zoomed to 0-600 ng/mL: only the 0-10 band stays too thin',
            [
                band('inactive', 345, 350.3),
                band('anti', 324, 345),
                band('analgesia', 271, 324),
                band('psychedelic', 165, 271),
                band('emergence', 85, 165),
                band('narcosis', 32, 85),
            ],
            ['anti', 'analgesia', 'psychedelic', 'emergence', 'narcosis'],
        ],
    ];
    for (const [name, bands, expected] of cases) {
        test(name, () => {
            assert.deepEqual(shown(fitBandLabels(bands, 1000)), expected);
        });
    }
});

describe('where the names go', () => {
    test('in the middle of the visible part of each band, one answer per band in order', () => {
        const fits = fitBandLabels([band('cut', 32, 90), band('whole', 90, 200), band('thin', 200, 205)], 1000);
        assert.deepEqual(fits, [
            { key: 'cut', display: true, centreY: 61 },
            { key: 'whole', display: true, centreY: 145 },
            { key: 'thin', display: false, centreY: 202.5 },
        ]);
    });

    test('a name that would overlap one already placed is left out, whatever room its band has', () => {
        // Two bands given over the same span, as two boxes sharing bounds would be.
        const fits = fitBandLabels([band('first', 100, 140), band('second', 100, 140), band('third', 140, 180)], 1000);
        assert.deepEqual(shown(fits), ['first', 'third']);
    });

    test('names closer than the margin count as overlapping', () => {
        // The first name spans 15-25; the second spans its band's centre +/- 5.
        const first = band('a', 0, 40, 60, 10);
        const gap = (centre) => shown(fitBandLabels([first, band('b', centre - 20, centre + 20, 60, 10)], 1000));
        assert.deepEqual(gap(30 + LABEL_MARGIN_PX - 0.5), ['a']);
        assert.deepEqual(gap(30 + LABEL_MARGIN_PX), ['a', 'b']);
    });

    test('no bands, no names', () => {
        assert.deepEqual(fitBandLabels([], 1000), []);
    });
});
