import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { adjustChartYScale } from '../../frontend/js/chartManager.js';
import { isChartZoomed, resetChartZoom, roundWithin, ruleYMax, zoomPluginOptions } from '../../frontend/js/chart/chartZoom.js';
import { MODES } from '../../frontend/js/pkCore.js';

// The chart's options as the page sets them up, with a window the zoom
// plug-in may have written into the scales.
function fakeChart(window = {}) {
    return {
        options: {
            scales: { x: { ...window.x }, y: { max: 500, ...window.y } },
            plugins: { annotation: { annotations: {} }, zoom: zoomPluginOptions() },
        },
    };
}

const peakOf = (value) => [{ data: [0, value, 0] }];

describe('zoomed or not', () => {
    const cases = [
        ['as created', {}, false],
        ['a time window', { x: { min: 4, max: 24 } }, true],
        ['only a lower time bound', { x: { min: 4 } }, true],
        ['a Cp window', { y: { min: 0, max: 600 } }, true],
        ['only an upper Cp bound: the rule', { y: { max: 4630 } }, false],
    ];
    for (const [name, window, zoomed] of cases) {
        test(name, () => {
            assert.equal(isChartZoomed(fakeChart(window)), zoomed);
        });
    }
});

describe('the Y-scale rule under a zoom', () => {
    test('not zoomed: the rule sets the axis and the limit of zooming out', () => {
        const chart = fakeChart();
        adjustChartYScale(chart, MODES.ESKETAMINE, peakOf(4209));
        assert.equal(chart.options.scales.y.max, 4630);
        assert.equal(ruleYMax(chart), 4630);
    });

    test('zoomed: a recompute keeps the window, and the bands and the limit follow the new curves', () => {
        const chart = fakeChart({ x: { min: 4, max: 24 }, y: { min: 0, max: 600 } });
        adjustChartYScale(chart, MODES.ESKETAMINE, peakOf(4209));
        assert.deepEqual(chart.options.scales, { x: { min: 4, max: 24 }, y: { min: 0, max: 600 } });
        assert.equal(ruleYMax(chart), 4630);
        assert.equal(chart.options.plugins.annotation.annotations.zone_6.yMax, 4630);
    });

    test('a reset returns to the rule of the latest curves', () => {
        const chart = fakeChart({ x: { min: 4, max: 24 }, y: { min: 0, max: 600 } });
        adjustChartYScale(chart, MODES.ESKETAMINE, peakOf(4209));
        adjustChartYScale(chart, MODES.ESKETAMINE, peakOf(100));
        resetChartZoom(chart);
        assert.deepEqual(chart.options.scales, { x: {}, y: { max: 111 } });
        assert.equal(isChartZoomed(chart), false);
    });

    test('resetting no chart does nothing', () => {
        assert.doesNotThrow(() => resetChartZoom(null));
    });
});

describe('a dragged bound, rounded within half a pixel', () => {
    const cases = [
        ['aimed at 0, a few ng/mL off', 3.94, 7.3, 0],
        ['aimed at 600', 600.4, 7.3, 600],
        ['between round numbers: the roundest within reach', 612, 7.3, 610],
        ['a fine pixel leaves a finer number', 97, 2, 95],
        ['nothing rounder within reach', 1234.5, 0.2, 1234.5],
        ['no tolerance', 4630, 0, 4630],
        ['a tiny value with a tinier tolerance', 1e-9, 1e-10, 1e-9],
        ['not a number', NaN, 1, NaN],
    ];
    for (const [name, value, tolerance, expected] of cases) {
        test(name, () => {
            assert.equal(roundWithin(value, tolerance), expected);
        });
    }
});
