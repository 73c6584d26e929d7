// The fitted Y scale's maximum: the axis rule over the values at the points
// that carry no bolus, a table of cases worked out by hand.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { CHART_SCALES, fitYMax, getStoredChartScale, yAxisOptionsOf } from '../../frontend/js/chart/chartScale.js';

describe('the fitted Y scale', () => {
    const cases = [
        // name, datasets' values, bolus points, maximum
        ['a bolus peak left out, the plateau sets the axis', [[4209, 416, 273, 200]], [true, false, false, false], Math.ceil(416 * 1.1)],
        ['the highest of every curve away from the boluses', [[0, 90, 4000, 80], [0, 120, 900, 100]], [false, false, true, false], Math.ceil(120 * 1.1)],
        ['100 keeps the binary headroom: 111', [[5000, 100]], [true, false], 111],
        ['nothing but boluses: the empty chart', [[300]], [true], 50],
        ['no bolus: the whole rule', [[10, 46]], [false, false], 51],
    ];
    for (const [name, values, bolusAt, expected] of cases) {
        test(name, () => {
            assert.equal(fitYMax(values.map((data) => ({ data })), bolusAt), expected);
        });
    }

    test('the three choices; without a stored one, the whole case; a log axis is logarithmic', () => {
        assert.deepEqual([...CHART_SCALES], ['whole', 'fit', 'log']);
        assert.equal(getStoredChartScale(), 'whole');
        assert.equal(yAxisOptionsOf('log').type, 'logarithmic');
        assert.equal(yAxisOptionsOf('fit').type, 'linear');
    });
});
