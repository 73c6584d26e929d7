import { test } from 'node:test';
import assert from 'node:assert/strict';

import { fittedRateText } from '../../frontend/js/chart/scheduleStrip.js';

// Six pixels a character, as a 10 px sans-serif roughly gives.
const measure = (text) => text.length * 6;

test('the strip writes its highest rate as entered while it fits, rounded and marked once it would be cut off', () => {
    for (const [rate, room, expected] of [
        [0.5, 40, '0.5'],
        [12.25, 40, '12.25'],
        [0.5428571428571428, 40, '≈0.543'],
        [0.5428571428571428, 60, '≈0.542857'],
        [0.5428571428571428, 200, '0.5428571428571428'],
        [1234.5678, 30, '≈1235'],
        [0.42857142857142855, 12, '≈0.4'],
    ]) {
        const text = fittedRateText(rate, measure, room);
        assert.equal(text, expected, `${rate} in ${room} px`);
        if (text.startsWith('≈')) {
            // Never further from the rate than its last written digit allows.
            const shown = Number(text.slice(1));
            const digits = shown.toPrecision().replace(/^0\.0*|\./g, '').length;
            assert.ok(Math.abs(shown - rate) <= Math.abs(rate) * 10 ** (1 - digits), `${text} for ${rate}`);
        }
    }
});
