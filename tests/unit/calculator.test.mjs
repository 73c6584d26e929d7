import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { CalculatorEngine } from '../../frontend/js/pkCore.js';
import { formatFixed, readCalculatorWeight } from '../../frontend/js/calculator.js';

describe('fixed-decimal writing', () => {
    // The worked results: each conversion as the dialog computes it.
    const worked = [
        ['35 mg, weight 70', 35 / 70, 2, '0.50'],
        ['10 mg, weight 70', 10 / 70, 2, '0.14'],
        ['50 mg, weight 80 (exactly 0.625)', 50 / 80, 2, '0.63'],
        ['0.5 mg/kg, weight 70', 0.5 * 70, 1, '35.0'],
        ['0.5 mg/kg, weight 72.5 (exactly 36.25)', 0.5 * 72.5, 1, '36.3'],
        ['0.3 mg/kg/h', CalculatorEngine.mgKgHToMicrogKgMin(0.3), 1, '5.0'],
        ['1 mg/kg/h', CalculatorEngine.mgKgHToMicrogKgMin(1), 1, '16.7'],
        ['5 µg/kg/min', CalculatorEngine.microgKgMinToMgKgH(5), 2, '0.30'],
        ['1.25 µg/kg/min (0.075 lies just below the half)', CalculatorEngine.microgKgMinToMgKgH(1.25), 2, '0.07'],
        ['35 mg, weight 80', 35 / 80, 2, '0.44'],
    ];
    for (const [label, value, decimals, expected] of worked) {
        test(label, () => assert.equal(formatFixed(value, decimals), expected));
    }

    test('exact halves go away from zero, on both sides', () => {
        const cases = [
            [0.125, 2, '0.13'],
            [-0.125, 2, '-0.13'],
            [-0.625, 2, '-0.63'],
            [2.5, 0, '3'],
            [-2.5, 0, '-3'],
            [0.25, 1, '0.3'],
            [-36.25, 1, '-36.3'],
        ];
        for (const [value, decimals, expected] of cases) {
            assert.equal(formatFixed(value, decimals), expected, `${value} to ${decimals}`);
        }
    });

    test('the exact double decides, not its shortest text', () => {
        // 1.005 is stored as 1.00499999999999989…, 0.015 as 0.01499999999999999944…
        const cases = [
            [1.005, 2, '1.00'],
            [0.015, 2, '0.01'],
            [2.675, 2, '2.67'],
            [0.35, 1, '0.3'],
            [0.45, 1, '0.5'],
        ];
        for (const [value, decimals, expected] of cases) {
            assert.equal(formatFixed(value, decimals), expected, `${value} to ${decimals}`);
        }
    });

    test('trailing zeros kept, large and tiny magnitudes in plain digits', () => {
        const cases = [
            [0, 2, '0.00'],
            [-0, 2, '0.00'],
            [7, 1, '7.0'],
            [1e-7, 2, '0.00'],
            [123456789.987, 2, '123456789.99'],
            [1e21, 1, '1000000000000000000000.0'],
            [-2e22, 2, '-20000000000000000000000.00'],
        ];
        for (const [value, decimals, expected] of cases) {
            assert.equal(formatFixed(value, decimals), expected, `${value} to ${decimals}`);
        }
    });

    test('a result that is not finite writes nothing', () => {
        for (const value of [Number.NaN, Infinity, -Infinity]) {
            assert.equal(formatFixed(value, 2), '');
        }
    });
});

describe('calculator weight', () => {
    const cases = [
        ['70', 70],
        ['80', 80],
        ['72.5', 72.5],
        ['', 70],
        ['0', 70],
        ['-0', 70],
        ['abc', 70],
        ['   ', 70],
        ['-20', -20],
        ['1,5', 1.5],
        ['72,5', 72.5],
        [' 72,5 ', 72.5],
        ['1,5,2', 1.5],
        ['80kg', 80],
    ];
    for (const [text, expected] of cases) {
        test(`${JSON.stringify(text)} reads as ${expected}`, () => {
            assert.equal(readCalculatorWeight(text), expected);
        });
    }
});
