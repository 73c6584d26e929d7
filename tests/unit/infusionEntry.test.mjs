import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { readInfusionRequest, writeInfusion } from '../../frontend/js/engine/infusionEntry.js';

const timeline = (interval, count, entries = {}) =>
    Array.from({ length: count + 1 }, (_, i) => ({ time: i * interval, bolusMg: 0, perfRate: null, ...(entries[i] || {}) }));
const explicit = (rows) => rows.flatMap((row) => (row.perfRate !== null || row.bolusMg !== 0 ? [[row.time, row.bolusMg, row.perfRate]] : []));

const texts = (over) => ({ start: '0', duration: '40', dose: '0,5', doseKind: 'mg_kg', bolus: '', bolusKind: 'mg', ...over });
const context = { interval: 5, count: 60, weightKg: 70, unit: 'mg_kg_h' };

describe('an infusion as prescribed', () => {
    // [texts, unit in force, written [time, bolus, rate], total mg]
    const cases = [
        [{}, 'mg_kg_h', [[5, 0, 0.75], [45, 0, 0]], 35],
        [{}, 'mg_h', [[5, 0, 52.5], [45, 0, 0]], 35],
        [{}, 'mcg_kg_min', [[5, 0, 12.5], [45, 0, 0]], 35],
        [{ start: '15' }, 'mg_kg_h', [[20, 0, 0.75], [60, 0, 0]], 35],
        [{ dose: '35', doseKind: 'mg', bolus: '0,5', bolusKind: 'mg_kg' }, 'mg_kg_h', [[0, 35, null], [5, 0, 0.75], [45, 0, 0]], 35],
        [{ dose: '0.25', doseKind: 'mg_kg_h', duration: '120' }, 'mg_kg_h', [[5, 0, 0.25], [125, 0, 0]], 35],
        [{ dose: '20', doseKind: 'mg_h', duration: '60', bolus: '35' }, 'mg_kg_h', [[0, 35, null], [5, 0, 0.29], [65, 0, 0]], 20.3],
        [{ start: '280', duration: '20' }, 'mg_kg_h', [[285, 0, 1.5]], 35],
    ];
    for (const [over, unit, written, totalMg] of cases) {
        test(`${JSON.stringify(over)} in ${unit}`, () => {
            const { request, error } = readInfusionRequest(texts(over), { ...context, unit });
            assert.equal(error, undefined);
            const result = writeInfusion(timeline(5, 60), request);
            assert.deepEqual(explicit(result.rows), written);
            assert.ok(Math.abs(result.totalMg - totalMg) < 1e-9, `${result.totalMg} mg`);
        });
    }

    test('a running infusion goes on after the new one; entries in the range are named', () => {
        const rows = timeline(5, 60, { 1: { perfRate: 1 }, 4: { perfRate: 2, bolusMg: 10 }, 3: { bolusMg: 20 } });
        const { request } = readInfusionRequest(texts({ start: '15', duration: '10', bolus: '5' }), context);
        const result = writeInfusion(rows, request);
        assert.deepEqual(explicit(result.rows), [[5, 0, 1], [15, 5, null], [20, 10, 3], [30, 0, 2]]);
        assert.deepEqual(result.replaced, [{ kind: 'bolus', time: 15 }, { kind: 'rate', time: 20 }]);
        assert.equal(rows[4].perfRate, 2, 'the rows given are left alone');
    });

    // [texts, error key, values]
    const refusals = [
        [{ start: '7' }, 'infusion.error_start', { interval: '5', last: '300' }],
        [{ start: '300' }, 'infusion.error_start', { interval: '5', last: '300' }],
        [{ start: 'abc' }, 'infusion.error_start', { interval: '5', last: '300' }],
        [{ duration: '42' }, 'infusion.error_duration', { interval: '5', lower: '40', upper: '45' }],
        [{ duration: '3' }, 'infusion.error_duration_one', { interval: '5', upper: '5' }],
        [{ duration: '0' }, 'infusion.error_duration_number', undefined],
        [{ start: '280', duration: '25' }, 'infusion.error_end', { end: '305', last: '300' }],
        [{ dose: '' }, 'infusion.error_dose', undefined],
        [{ dose: '-1' }, 'infusion.error_dose', undefined],
        [{ bolus: 'x' }, 'infusion.error_bolus', undefined],
    ];
    for (const [over, key, values] of refusals) {
        test(`refused: ${JSON.stringify(over)}`, () => {
            assert.deepEqual(readInfusionRequest(texts(over), context), { error: values === undefined ? { key } : { key, values } });
        });
    }

    test('a weight not above 0 is refused', () => {
        assert.deepEqual(readInfusionRequest(texts({}), { ...context, weightKg: -3 }), { error: { key: 'infusion.error_weight' } });
    });
});
