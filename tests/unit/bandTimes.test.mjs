// When each band is entered and left and when the curve falls below a level,
// against an independent reckoning from the models' definition
// (tests/support/pkReference.mjs: samples a second apart and bisection of the
// continuous curve), to one second.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { summarizeCase } from '../../frontend/js/engine/caseSummary.js';
import { MODEL_LIST } from '../../frontend/js/engine/models.js';
import { processTimelineEvents } from '../../frontend/js/pkCore.js';
import { BAND_KEYS, dosesOf, referenceBandTimes } from '../support/pkReference.mjs';

const SECOND = 1 / 60;

// Each case: weight, unit, interval (min), count of intervals, the entries
// typed by time, and the level whose fall is timed (none: the mode's default).
const CASES = [
    { name: 'bolus only', weightKg: 70, unit: 'mg_kg_h', interval: 5, count: 60, entries: [{ time: 0, bolusMg: 35 }] },
    {
        name: 'infusion with a stop, 1 min points, level 100',
        weightKg: 70,
        unit: 'mg_kg_h',
        interval: 1,
        count: 120,
        level: 100,
        entries: [
            { time: 10, perfRate: 2 },
            { time: 60, perfRate: 0 },
        ],
    },
    {
        name: 'a bolus during a plateau, 7 min points',
        weightKg: 70,
        unit: 'mcg_kg_min',
        interval: 7,
        count: 30,
        entries: [
            { time: 0, bolusMg: 35, perfRate: 4 },
            { time: 91, bolusMg: 20 },
        ],
    },
    {
        name: '3 kg in mg/h, still above the level at the end',
        weightKg: 3,
        unit: 'mg_h',
        interval: 7,
        count: 20,
        level: 40,
        entries: [
            { time: 0, bolusMg: 2 },
            { time: 7, perfRate: 0.5 },
        ],
    },
    {
        name: '250 kg, bolus then a stopped infusion, 1 min points',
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
        name: 'the advertised plateau: 35 mg and 0.25 mg/kg/h',
        weightKg: 70,
        unit: 'mg_kg_h',
        interval: 5,
        count: 60,
        level: 100,
        entries: [{ time: 0, bolusMg: 35, perfRate: 0.25 }],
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

function close(actual, expected, tolerance, what) {
    assert.ok(typeof actual === 'number' && Math.abs(actual - expected) <= tolerance, `${what}: ${actual}, expected ${expected}`);
}

describe('band times and the fall below a level', () => {
    for (const testCase of CASES) {
        test(testCase.name, () => {
            const timeline = timelineOf(testCase);
            const times = timeline.map((event) => event.time);
            const doses = dosesOf({ times, entries: testCase.entries, weightKg: testCase.weightKg, unit: testCase.unit });
            for (const mode of ['ESKETAMINE', 'RACEMIQUE']) {
                const summary = summarizeCase({
                    timeline,
                    weightKg: testCase.weightKg,
                    infusionUnit: testCase.unit,
                    models: MODEL_LIST,
                    mode,
                    level: testCase.level,
                });
                const level = testCase.level ?? (mode === 'RACEMIQUE' ? 300 : 150);
                assert.equal(summary.level, level);
                for (const row of summary.models) {
                    const expected = referenceBandTimes(row.key, doses, testCase.weightKg, mode, level);
                    const label = `${mode} ${row.key}`;
                    for (const key of BAND_KEYS) {
                        if (expected.enter[key] === undefined) {
                            assert.equal(row.enter[key], undefined, `${label} never in ${key}`);
                            assert.equal(row.leave[key], undefined, `${label} never leaves ${key}`);
                            continue;
                        }
                        close(row.enter[key], expected.enter[key], SECOND, `${label} enters ${key}`);
                        if (expected.leave[key] === null) {
                            assert.equal(row.leave[key], null, `${label} still in ${key} at the end`);
                        } else {
                            close(row.leave[key], expected.leave[key], SECOND, `${label} leaves ${key}`);
                        }
                    }
                    if (expected.fallsBelow === null) {
                        assert.equal(row.fallsBelow, null, `${label} never above ${level}`);
                    } else {
                        close(row.fallsBelow, expected.fallsBelow, SECOND, `${label} falls below ${level}`);
                    }
                }
            }
        });
    }

    test('a curve that starts in a band enters it at 0; a bolus enters where it lands, at its time', () => {
        const testCase = CASES[0];
        const [domino] = summarizeCase({ timeline: timelineOf(testCase), weightKg: 70, infusionUnit: 'mg_kg_h', models: MODEL_LIST, mode: 'ESKETAMINE' }).models;
        assert.equal(domino.enter.excessive, 0);
        assert.equal(domino.enter.inactive, undefined, 'the jump passes the bands below without a stay');
        const late = { ...testCase, entries: [{ time: 100, bolusMg: 35 }] };
        const [lateDomino] = summarizeCase({ timeline: timelineOf(late), weightKg: 70, infusionUnit: 'mg_kg_h', models: MODEL_LIST, mode: 'ESKETAMINE' }).models;
        assert.equal(lateDomino.enter.inactive, 0);
        assert.equal(lateDomino.leave.inactive, 100);
        assert.equal(lateDomino.enter.excessive, 100);
    });

    test('no dose: in the lowest band throughout, never above the level', () => {
        const testCase = { ...CASES[0], entries: [] };
        for (const row of summarizeCase({ timeline: timelineOf(testCase), weightKg: 70, infusionUnit: 'mg_kg_h', models: MODEL_LIST, mode: 'ESKETAMINE' }).models) {
            assert.deepEqual(row.enter, { inactive: 0 });
            assert.deepEqual(row.leave, { inactive: null });
            assert.equal(row.fallsBelow, null);
        }
    });
});
