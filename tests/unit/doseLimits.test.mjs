// Which entered values are doses, which are named as high, and how the
// schedule runs when a value is no dose at all.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { checkBolus, checkRate, simulateSchedule } from '../../frontend/js/engine/doseLimits.js';
import { PK_MODELS, generateSimulationData } from '../../frontend/js/pkCore.js';

const MODELS = [
    { field: 'domino', model: PK_MODELS.DOMINO },
    { field: 'clements', model: PK_MODELS.CLEMENTS },
    { field: 'kamp', model: PK_MODELS.KAMP },
];

function rows(count, entries = {}) {
    return Array.from({ length: count }, (_, i) => ({ time: i * 5, bolusMg: 0, perfRate: null, ...entries[i] }));
}

describe('dose checks', () => {
    const boluses = [
        // value, weight, state, mg/kg
        [0, 70, 'none'],
        [NaN, 70, 'none'],
        [35, 70, 'dose', 0.5],
        [350, 70, 'dose', 5],
        [351, 70, 'high', 351 / 70],
        [10000, 70, 'high', 10000 / 70],
        [-5, 70, 'negative'],
        [10000.001, 70, 'impossible'],
        [-20000, 70, 'impossible'],
        [1e308, 70, 'impossible'],
        [Infinity, 70, 'impossible'],
    ];
    for (const [value, weight, state, mgPerKg] of boluses) {
        test(`bolus ${value} mg at ${weight} kg: ${state}`, () => {
            const check = checkBolus(value, weight);
            assert.equal(check.state, state);
            if (mgPerKg !== undefined) assert.equal(check.mgPerKg, mgPerKg);
        });
    }

    const rates = [
        // value, unit, weight, state, mg/kg/h
        [6, 'mg_kg_h', 70, 'dose', 6],
        [6.5, 'mg_kg_h', 70, 'high', 6.5],
        [100, 'mcg_kg_min', 70, 'dose', 6],
        [101, 'mcg_kg_min', 70, 'high', 6.06],
        [420, 'mg_h', 70, 'dose', 6],
        [421, 'mg_h', 70, 'high', 421 / 70],
        [-1, 'mg_kg_h', 70, 'negative'],
        [99999, 'mg_h', 70, 'impossible'],
        [1e308, 'mcg_kg_min', 70, 'impossible'],
    ];
    for (const [value, unit, weight, state, perHour] of rates) {
        test(`rate ${value} ${unit} at ${weight} kg: ${state}`, () => {
            const check = checkRate(value, unit, weight);
            assert.equal(check.state, state);
            if (perHour !== undefined) assert.ok(Math.abs(check.mgPerKgPerH - perHour) < 1e-12, `${check.mgPerKgPerH} mg/kg/h`);
        });
    }
});

describe('the schedule as it runs', () => {
    test('a bolus past the ceiling is no bolus; a rate past it is an explicit stop', () => {
        const entered = rows(8, { 1: { bolusMg: 99999 }, 2: { perfRate: 1 }, 4: { perfRate: 1e308 } });
        const { rows: scheduled, marks, results } = simulateSchedule({ rows: entered, weightKg: 70, infusionUnit: 'mg_kg_h', models: MODELS });
        assert.equal(marks[1].bolus.state, 'impossible');
        assert.equal(marks[4].rate.state, 'impossible');
        assert.equal(scheduled[1].bolusMg, 0);
        assert.equal(scheduled[4].perfRate, 0);
        assert.equal(entered[1].bolusMg, 99999, 'what was typed is left as typed');
        // The same as a schedule that never held them: 1 mg/kg/h from 5 to 15 min.
        const plain = rows(8, { 2: { perfRate: 1 }, 4: { perfRate: 0 } });
        for (const { field, model } of MODELS) {
            assert.deepEqual(results[field], generateSimulationData({ model, weightKg: 70, timelineInputs: plain, infusionUnit: 'mg_kg_h' }));
        }
    });

    test('doses that drive a model past every finite number (a weight next to zero) are taken out', () => {
        const entered = rows(6, { 0: { bolusMg: 10 }, 2: { perfRate: 1 }, 3: { bolusMg: 5 } });
        const { marks, results } = simulateSchedule({ rows: entered, weightKg: 1e-320, infusionUnit: 'mg_h', models: MODELS });
        assert.deepEqual(
            marks.map((mark) => [mark.bolus.state, mark.rate.state]),
            [
                ['impossible', 'none'],
                ['none', 'none'],
                ['none', 'impossible'],
                ['impossible', 'none'],
                ['none', 'none'],
                ['none', 'none'],
            ],
        );
        for (const { field } of MODELS) {
            assert.ok(results[field].every((point) => Number.isFinite(point.cp)), field);
        }
    });

    test('high and negative entries are named and run as entered', () => {
        const entered = rows(4, { 0: { bolusMg: 420 }, 1: { bolusMg: -5, perfRate: -2 }, 2: { perfRate: 7 } });
        const { rows: scheduled, marks } = simulateSchedule({ rows: entered, weightKg: 70, infusionUnit: 'mg_kg_h', models: MODELS });
        assert.deepEqual(
            marks.map((mark) => [mark.bolus.state, mark.rate.state]),
            [
                ['high', 'none'],
                ['negative', 'negative'],
                ['none', 'high'],
                ['none', 'none'],
            ],
        );
        assert.deepEqual(scheduled, entered.map(({ time, bolusMg, perfRate }) => ({ time, bolusMg, perfRate })));
    });
});
