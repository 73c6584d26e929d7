import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { canConvertRates, convertRate, convertRowRates } from '../../frontend/js/engine/rateUnits.js';

describe('a rate written in another unit', () => {
    // [rate, from, to, weight, written]: the same mg/kg/h, rounded as a pump
    // takes it (0.01 mg/kg/h, 0.1 µg/kg/min, 0.1 mg/h).
    const cases = [
        [0.57, 'mg_kg_h', 'mg_h', 70, 39.9],
        [0.57, 'mg_kg_h', 'mcg_kg_min', 70, 9.5],
        [0.3, 'mg_kg_h', 'mcg_kg_min', 70, 5],
        [5, 'mcg_kg_min', 'mg_kg_h', 70, 0.3],
        [35, 'mg_h', 'mg_kg_h', 70, 0.5],
        [20, 'mg_h', 'mcg_kg_min', 80, 4.2],
        [1.2, 'mg_kg_h', 'mg_h', 72.5, 87],
        [0.333, 'mg_kg_h', 'mg_h', 70, 23.3],
    ];
    for (const [rate, from, to, weight, written] of cases) {
        test(`${rate} ${from} at ${weight} kg is ${written} ${to}`, () => {
            assert.equal(convertRate(rate, from, to, weight), written);
        });
    }

    test('what is no dose stays as it was', () => {
        for (const value of [0, -1, null, 'abc', Infinity]) {
            assert.equal(convertRate(value, 'mg_kg_h', 'mg_h', 70), value);
        }
    });

    test('the weight is needed only where mg/h takes part', () => {
        assert.equal(canConvertRates('mg_kg_h', 'mcg_kg_min', -3), true);
        assert.equal(canConvertRates('mg_kg_h', 'mg_h', 0), false);
        assert.equal(canConvertRates('mg_h', 'mg_kg_h', Number.NaN), false);
        assert.equal(canConvertRates('mg_h', 'mg_kg_h', 70), true);
    });

    test('rows keep their times, boluses and empty rates', () => {
        const rows = [
            { time: 0, bolusMg: 35, perfRate: null },
            { time: 5, bolusMg: 0, perfRate: 0.5 },
            { time: 10, bolusMg: 0, perfRate: 0 },
        ];
        assert.deepEqual(convertRowRates(rows, 'mg_kg_h', 'mg_h', 70), [
            { time: 0, bolusMg: 35, perfRate: null },
            { time: 5, bolusMg: 0, perfRate: 35 },
            { time: 10, bolusMg: 0, perfRate: 0 },
        ]);
        assert.equal(rows[1].perfRate, 0.5, 'the rows given are left alone');
    });
});
