import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { adjustChartYScale, buildZoneAnnotations, computeYMax, shareAnimationSettings, updateChartAnnotations } from '../../frontend/js/chartManager.js';
import { MODES } from '../../frontend/js/pkCore.js';

const curve = (...values) => ({ data: values });
const echoKey = (key) => key;

describe('Y maximum from the peak', () => {
    // 45, 100 and 200 are the cases where the double product lands just above
    // a whole number, so an exact decimal product would be one too low.
    const peaks = [
        [0, 50],
        [1, 2],
        [4, 5],
        [9, 10],
        [10, 11],
        [45, 50],
        [46, 51],
        [100, 111],
        [123, 136],
        [200, 221],
        [300, 330],
        [500, 550],
        [1000, 1100],
        [4209, 4630],
    ];
    for (const [peak, expected] of peaks) {
        test(`peak ${peak} -> ${expected}`, () => {
            assert.equal(computeYMax([curve(0, peak, 0)]), expected);
        });
    }

    const shapes = [
        ['no datasets', [], 50],
        ['datasets without points', [curve(), curve()], 50],
        ['all values at or below 0', [curve(0, -5, -100)], 50],
        ['the peak in the last dataset', [curve(3, 9), curve(1), curve(0, 100, 2)], 111],
        ['non-numbers among the values', [curve(NaN, 10, undefined, null)], 11],
        ['a missing dataset list', undefined, 50],
        ['an overflowed point among finite ones', [curve(Infinity, 100)], 111],
        ['only overflowed points', [curve(Infinity, Infinity)], 50],
        ['a peak too large for headroom', [curve(1.7e308)], 1.7e308],
        ['a very large peak with room for headroom', [curve(1e300)], Math.ceil(1e300 * 1.1)],
    ];
    for (const [name, datasets, expected] of shapes) {
        test(name, () => {
            assert.equal(computeYMax(datasets), expected);
        });
    }
});

describe('zone bands', () => {
    const bands = (mode, yMax) =>
        Object.entries(buildZoneAnnotations(mode, yMax, echoKey)).map(([id, box]) => [id, box.yMin, box.yMax, box.label.content]);

    const cases = [
        ['esketamine at 50', MODES.ESKETAMINE, 50, [['zone_0', 0, 10, 'zones.inactive'], ['zone_1', 10, 50, 'zones.anti_hyperalgesic']]],
        ['esketamine at 11', MODES.ESKETAMINE, 11, [['zone_0', 0, 10, 'zones.inactive'], ['zone_1', 10, 11, 'zones.anti_hyperalgesic']]],
        ['esketamine at 10', MODES.ESKETAMINE, 10, [['zone_0', 0, 10, 'zones.inactive']]],
        [
            'esketamine at 550',
            MODES.ESKETAMINE,
            550,
            [
                ['zone_0', 0, 10, 'zones.inactive'],
                ['zone_1', 10, 50, 'zones.anti_hyperalgesic'],
                ['zone_2', 50, 150, 'zones.analgesia'],
                ['zone_3', 150, 350, 'zones.psychedelic'],
                ['zone_4', 350, 500, 'zones.emergence'],
                ['zone_5', 500, 550, 'zones.narcosis'],
            ],
        ],
        [
            'racemic at 550',
            MODES.RACEMIQUE,
            550,
            [
                ['zone_0', 0, 20, 'zones.inactive'],
                ['zone_1', 20, 100, 'zones.anti_hyperalgesic'],
                ['zone_2', 100, 300, 'zones.analgesia'],
                ['zone_3', 300, 550, 'zones.psychedelic'],
            ],
        ],
        ['racemic at 50', MODES.RACEMIQUE, 50, [['zone_0', 0, 20, 'zones.inactive'], ['zone_1', 20, 50, 'zones.anti_hyperalgesic']]],
    ];
    for (const [name, mode, yMax, expected] of cases) {
        test(name, () => {
            assert.deepEqual(bands(mode, yMax), expected);
        });
    }

    const topZone = [
        [MODES.ESKETAMINE, 1000, false],
        [MODES.ESKETAMINE, 1100, true],
        [MODES.RACEMIQUE, 2000, false],
        [MODES.RACEMIQUE, 2001, true],
    ];
    for (const [mode, yMax, drawn] of topZone) {
        test(`${mode}: the open-ended top zone at a maximum of ${yMax} is ${drawn ? '' : 'not '}drawn`, () => {
            const boxes = buildZoneAnnotations(mode, yMax, echoKey);
            assert.equal('zone_6' in boxes, drawn);
            if (drawn) {
                assert.equal(boxes.zone_6.yMax, yMax);
            }
            const drawnTop = Object.values(boxes).reduce((top, box) => Math.max(top, box.yMax), 0);
            assert.equal(drawnTop, yMax, 'the bands tile the axis up to its maximum');
        });
    }

    test('every box is an opaque, borderless band behind the chart with a centred bold label over the curves', () => {
        const boxes = buildZoneAnnotations(MODES.ESKETAMINE, 1100, echoKey);
        assert.deepEqual(boxes.zone_5, {
            type: 'box',
            drawTime: 'beforeDraw',
            yMin: 500,
            yMax: 1000,
            backgroundColor: '#086d9f',
            borderWidth: 0,
            label: {
                display: true,
                content: 'zones.narcosis',
                position: 'center',
                color: '#ffffff',
                font: { size: 11, weight: 'bold' },
                drawTime: 'afterDatasetsDraw',
                textStrokeColor: '#086d9f',
                textStrokeWidth: 3,
            },
        });
        assert.equal(boxes.zone_0.backgroundColor, '#a0aa92');
        assert.equal(boxes.zone_0.label.color, '#2a3110');
        for (const box of Object.values(boxes)) {
            assert.equal('xMin' in box || 'xMax' in box, false, 'bands span the whole width');
        }
    });

    test('labels come from the catalogue in force: its key when nothing is loaded', () => {
        const boxes = buildZoneAnnotations(MODES.ESKETAMINE, 50);
        assert.equal(boxes.zone_0.label.content, 'zones.inactive');
    });

    test('an unknown mode draws no band', () => {
        assert.deepEqual(buildZoneAnnotations('NONE', 500, echoKey), {});
    });
});

describe('writing into the chart', () => {
    const fakeChart = () => ({ options: { scales: { y: { max: 500 } }, plugins: { annotation: { annotations: { stale: {} } } } } });

    test('adjustChartYScale sets the maximum from the curves and rebuilds the bands for the mode', () => {
        const chart = fakeChart();
        adjustChartYScale(chart, MODES.RACEMIQUE, [curve(0, 100), curve(50)]);
        assert.equal(chart.options.scales.y.max, 111);
        assert.deepEqual(Object.keys(chart.options.plugins.annotation.annotations), ['zone_0', 'zone_1', 'zone_2']);
        assert.equal(chart.options.plugins.annotation.annotations.zone_2.yMax, 111);
    });

    test('updateChartAnnotations replaces the whole set and leaves the scale alone', () => {
        const chart = fakeChart();
        updateChartAnnotations(chart, MODES.ESKETAMINE, 11);
        assert.equal(chart.options.scales.y.max, 500);
        assert.deepEqual(Object.keys(chart.options.plugins.annotation.annotations), ['zone_0', 'zone_1']);
    });
});

describe('shared animation settings', () => {
    function fakeChartClass() {
        const calls = [];
        class DatasetController {
            constructor() {
                this._cachedDataOpts = {};
            }
            _resolveAnimations(index, transition, active) {
                calls.push([index, transition, active]);
                return { resolvedFor: `${transition}:${index}` };
            }
        }
        return { ChartClass: { DatasetController }, calls };
    }

    test('one resolution per dataset and transition, reused for every point', () => {
        const { ChartClass, calls } = fakeChartClass();
        shareAnimationSettings(ChartClass);
        const controller = new ChartClass.DatasetController();
        const first = controller._resolveAnimations(0, 'default', false);
        for (let i = 1; i < 500; i++) {
            assert.equal(controller._resolveAnimations(i, 'default', false), first);
        }
        const active = controller._resolveAnimations(3, 'active', true);
        assert.notEqual(active, first);
        assert.deepEqual(calls, [
            [0, 'default', false],
            [3, 'active', true],
        ]);
    });

    test('the library emptying its cache brings a fresh resolution; datasets do not share', () => {
        const { ChartClass, calls } = fakeChartClass();
        shareAnimationSettings(ChartClass);
        const a = new ChartClass.DatasetController();
        const b = new ChartClass.DatasetController();
        a._resolveAnimations(0, 'default');
        b._resolveAnimations(0, 'default');
        a._cachedDataOpts = {};
        a._resolveAnimations(1, 'default');
        assert.equal(calls.length, 3);
    });

    test('applying it twice wraps once; a library without the hook is left alone', () => {
        const { ChartClass, calls } = fakeChartClass();
        shareAnimationSettings(ChartClass);
        shareAnimationSettings(ChartClass);
        const controller = new ChartClass.DatasetController();
        controller._resolveAnimations(0, 'default');
        controller._resolveAnimations(1, 'default');
        assert.equal(calls.length, 1);
        assert.doesNotThrow(() => shareAnimationSettings({}));
        assert.doesNotThrow(() => shareAnimationSettings(undefined));
    });
});
