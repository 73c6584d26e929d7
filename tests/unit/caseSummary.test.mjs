// The case summary against an independent reckoning from the models'
// definition (tests/support/pkReference.mjs): peaks and band times to
// 0.01 ng/mL and one second, the area to 1e-6, doses to rounding; the
// drug mode changes the band times and nothing else.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { curveValuesAt, modelCurve, summarizeCase } from '../../frontend/js/engine/caseSummary.js';
import { rootsInside } from '../../frontend/js/engine/exponentialSums.js';
import { MODEL_LIST } from '../../frontend/js/engine/models.js';
import { processTimelineEvents } from '../../frontend/js/pkCore.js';
import { BAND_KEYS, cpAt, dosesOf, referenceDose, referenceFigures, MODELS } from '../support/pkReference.mjs';

const SECOND = 1 / 60;

// Each case: weight, unit, interval (min), count of intervals and the entries
// typed, by time.
const CASES = [
    { name: 'bolus only', weightKg: 70, unit: 'mg_kg_h', interval: 5, count: 60, entries: [{ time: 0, bolusMg: 35 }] },
    { name: 'infusion only, 1 min points', weightKg: 70, unit: 'mg_kg_h', interval: 1, count: 120, entries: [{ time: 10, perfRate: 1 }] },
    {
        name: 'bolus and infusion with a stop, 7 min points, µg/kg/min',
        weightKg: 70,
        unit: 'mcg_kg_min',
        interval: 7,
        count: 30,
        entries: [
            { time: 7, bolusMg: 20 },
            { time: 14, perfRate: 30 },
            { time: 70, perfRate: 0 },
        ],
    },
    {
        name: 'negative entries at 3 kg in mg/h',
        weightKg: 3,
        unit: 'mg_h',
        interval: 7,
        count: 20,
        entries: [
            { time: 0, bolusMg: -5 },
            { time: 7, perfRate: -1 },
            { time: 14, bolusMg: 2 },
            { time: 28, perfRate: 0.5 },
            { time: 42, bolusMg: -1, perfRate: 0 },
        ],
    },
    {
        name: '250 kg in mg/h, bolus then a stopped infusion',
        weightKg: 250,
        unit: 'mg_h',
        interval: 1,
        count: 90,
        entries: [
            { time: 0, bolusMg: 100 },
            { time: 1, perfRate: 100 },
            { time: 45, perfRate: 0 },
        ],
    },
    {
        name: 'a restart after a pause, turning inside 30 min intervals',
        weightKg: 80,
        unit: 'mg_kg_h',
        interval: 30,
        count: 10,
        entries: [
            { time: 30, perfRate: 8 },
            { time: 90, perfRate: 0 },
            { time: 150, perfRate: 1 },
            { time: 240, bolusMg: 40 },
        ],
    },
];

function timelineOf({ interval, count, entries }) {
    const byTime = new Map(entries.map((entry) => [entry.time, entry]));
    const rows = Array.from({ length: count + 1 }, (_, i) => {
        const entry = byTime.get(i * interval) || {};
        return { time: i * interval, bolusMg: entry.bolusMg ?? 0, perfRate: entry.perfRate ?? null };
    });
    return processTimelineEvents(rows);
}

function dosesFor(testCase) {
    const times = Array.from({ length: testCase.count + 1 }, (_, i) => i * testCase.interval);
    return dosesOf({ times, entries: testCase.entries, weightKg: testCase.weightKg, unit: testCase.unit });
}

function close(actual, expected, tolerance, what) {
    assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual}, expected ${expected}`);
}

describe('case summary from the continuous curves', () => {
    for (const testCase of CASES) {
        test(testCase.name, () => {
            const timeline = timelineOf(testCase);
            const doses = dosesFor(testCase);
            const length = testCase.interval * testCase.count;
            const byMode = {};
            for (const mode of ['ESKETAMINE', 'RACEMIQUE']) {
                const summary = summarizeCase({ timeline, weightKg: testCase.weightKg, infusionUnit: testCase.unit, models: MODEL_LIST, mode });
                byMode[mode] = summary;
                const dose = referenceDose(doses, testCase.weightKg);
                close(summary.doseMg, dose.doseMg, 1e-12 * Math.max(1, dose.doseMg), 'dose (mg)');
                close(summary.doseMgKg, dose.doseMgKg, 1e-12 * Math.max(1, dose.doseMgKg), 'dose (mg/kg)');
                for (const row of summary.models) {
                    const expected = referenceFigures(row.key, doses, testCase.weightKg, mode);
                    const label = `${mode} ${row.key}`;
                    close(row.peak, expected.peak, 0.01, `${label} peak`);
                    close(row.peakTime, expected.peakTime, SECOND, `${label} peak time`);
                    close(row.last, expected.last, 0.01, `${label} last`);
                    close(row.auc, expected.auc, 1e-6 * Math.max(expected.auc, 1e-9), `${label} AUC`);
                    let total = 0;
                    for (const key of BAND_KEYS) {
                        close(row.bands[key], expected.bands[key], SECOND, `${label} ${key}`);
                        total += row.bands[key];
                    }
                    close(total, length, 1e-9 * length, `${label} bands add up to the timeline`);
                }
            }
            // The mode moves the bounds, nothing else.
            const { ESKETAMINE: esk, RACEMIQUE: rac } = byMode;
            assert.equal(esk.doseMg, rac.doseMg);
            esk.models.forEach((row, i) => {
                const other = rac.models[i];
                for (const metric of ['peak', 'peakTime', 'last', 'auc']) {
                    assert.equal(row[metric], other[metric], `${row.key} ${metric}`);
                }
            });
        });
    }

    test('the bands differ between the modes where the curve crosses a bound of one', () => {
        const testCase = CASES[0];
        const summarize = (mode) =>
            summarizeCase({ timeline: timelineOf(testCase), weightKg: 70, infusionUnit: 'mg_kg_h', models: MODEL_LIST, mode }).models[2].bands;
        assert.notDeepEqual(summarize('ESKETAMINE'), summarize('RACEMIQUE'));
    });

    test('a case evaluated at the times of another timeline, and past its own end', () => {
        const testCase = CASES[2];
        const curve = modelCurve(MODEL_LIST[2].model, timelineOf(testCase), testCase.weightKg, testCase.unit);
        const doses = dosesFor(testCase);
        // Every 5 minutes to 300 min, past the case's last point at 210 min.
        const times = Array.from({ length: 61 }, (_, i) => i * 5);
        const values = curveValuesAt(curve, times);
        times.forEach((t, i) => close(values[i], cpAt(MODELS.KAMP, doses, testCase.weightKg, t), 1e-6, `Kamp at ${t} min`));
    });

    test('no weight gives no dose and flat curves', () => {
        const summary = summarizeCase({
            timeline: timelineOf(CASES[0]),
            weightKg: -5,
            infusionUnit: 'mg_kg_h',
            models: MODEL_LIST,
            mode: 'ESKETAMINE',
        });
        assert.equal(summary.doseMg, null);
        assert.equal(summary.doseMgKg, null);
        for (const row of summary.models) {
            assert.equal(row.peak, 0);
            assert.equal(row.bands.inactive, 300);
        }
    });
});

// The models' curves never peak between two points in any schedule tried, so
// the search for turns (and for band crossings) is checked on sums of
// exponentials of its own: every root, found by sampling and bisection here.
describe('roots of a sum of exponentials', () => {
    function sampledRoots(terms, lo, hi) {
        const f = (t) => terms.reduce((sum, { b, l }) => sum + b * Math.exp(-l * t), 0);
        const roots = [];
        const steps = 20000;
        for (let n = 0; n < steps; n++) {
            let a = lo + ((hi - lo) * n) / steps;
            let b = lo + ((hi - lo) * (n + 1)) / steps;
            if (f(a) < 0 === f(b) < 0) continue;
            for (let i = 0; i < 80; i++) {
                const m = (a + b) / 2;
                if (f(m) < 0 === f(a) < 0) a = m;
                else b = m;
            }
            roots.push((a + b) / 2);
        }
        return roots;
    }
    const sums = [
        ['rise and fall (a slope of zero at ln 2)', [{ b: -1, l: 1 }, { b: 2, l: 2 }], 0, 5],
        ['a level crossed once', [{ b: 3, l: 0 }, { b: -5, l: 0.3 }], 0, 30],
        ['two roots', [{ b: 1, l: 0 }, { b: -3.2, l: 0.2 }, { b: 3, l: 0.5 }], 0, 40],
        ['three terms and a level, two crossings', [{ b: -20, l: 0 }, { b: 100, l: 0.04 }, { b: -150, l: 0.25 }, { b: 60, l: 1.35 }], 0, 60],
        ['terms of one sign never vanish', [{ b: 2, l: 0.1 }, { b: 3, l: 1 }], 0, 10],
        ['a root outside the interval', [{ b: -1, l: 1 }, { b: 2, l: 2 }], 1, 5],
    ];
    for (const [name, terms, lo, hi] of sums) {
        test(name, () => {
            const expected = sampledRoots(terms, lo, hi);
            const found = rootsInside(terms, lo, hi);
            assert.equal(found.length, expected.length, `${found} against ${expected}`);
            found.forEach((root, i) => close(root, expected[i], 1e-9, `root ${i}`));
        });
    }
});
