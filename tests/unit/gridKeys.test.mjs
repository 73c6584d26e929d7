import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, describe, test } from 'node:test';

import { initI18n } from '../../frontend/js/i18n.js';
import { gridFieldName, gridKeyTarget, splitPastedColumn } from '../../frontend/js/workspace/gridKeys.js';
import { chartSummary, peakOf } from '../../frontend/js/chart/chartText.js';

before(async () => {
    const realFetch = globalThis.fetch;
    globalThis.fetch = async (url) => {
        const text = readFileSync(new URL(`../../frontend/${url}`, import.meta.url), 'utf8');
        return { ok: true, status: 200, text: async () => text };
    };
    try {
        await initI18n('en');
    } finally {
        globalThis.fetch = realFetch;
    }
});

describe('a pasted column', () => {
    const cases = [
        ['one value, no separator: an ordinary edit', '2,5', null],
        ['a spreadsheet column with its final line break', '1,5\n2\n0,25\n', ['1,5', '2', '0,25']],
        ['Windows line ends', '1\r\n2\r\n3\r\n', ['1', '2', '3']],
        ['a row of tab-separated cells', '4\t5\t6', ['4', '5', '6']],
        ['blank cells stay in place', '1\n\n3', ['1', '', '3']],
        ['spaces around cells', ' 7 \n 8 ', ['7', '8']],
        ['one cell copied from a spreadsheet', '12\n', ['12']],
        ['only line breaks', '\n\n', []],
    ];
    for (const [label, text, expected] of cases) {
        test(label, () => assert.deepEqual(splitPastedColumn(text), expected));
    }
});

describe('which field a key leads to', () => {
    const field = (value, start, end = start) => ({ value, selectionStart: start, selectionEnd: end });
    const key = (name, mods = {}) => ({ key: name, ctrlKey: false, shiftKey: false, altKey: false, metaKey: false, isComposing: false, ...mods });
    // [label, event, field, index, kind, expected]
    const cases = [
        ['Right with the caret at the end', key('ArrowRight'), field('12', 2), 3, 'perfRate', [4, 'perfRate']],
        ['Right with the whole text selected', key('ArrowRight'), field('12', 0, 2), 3, 'bolusMg', [4, 'bolusMg']],
        ['Right inside the number moves the caret', key('ArrowRight'), field('12', 1), 3, 'perfRate', null],
        ['Right with the caret at the start of a number', key('ArrowRight'), field('12', 0), 3, 'perfRate', null],
        ['Left with the caret at the start', key('ArrowLeft'), field('12', 0), 3, 'perfRate', [2, 'perfRate']],
        ['Left over the whole selection', key('ArrowLeft'), field('12', 0, 2), 3, 'perfRate', [2, 'perfRate']],
        ['Left from the end of a number moves the caret', key('ArrowLeft'), field('12', 2), 3, 'perfRate', null],
        ['Left in an empty field', key('ArrowLeft'), field('', 0), 3, 'bolusMg', [2, 'bolusMg']],
        ['Left at the first point', key('ArrowLeft'), field('', 0), 0, 'bolusMg', null],
        ['Right at the last point', key('ArrowRight'), field('', 0), 60, 'bolusMg', null],
        ['Shift+Right extends the selection', key('ArrowRight', { shiftKey: true }), field('12', 2), 3, 'perfRate', null],
        ['Ctrl+Left jumps a word', key('ArrowLeft', { ctrlKey: true }), field('12', 0), 3, 'perfRate', null],
        ['Up from a rate to its bolus', key('ArrowUp'), field('1', 1), 5, 'perfRate', [5, 'bolusMg']],
        ['Up from a bolus stays', key('ArrowUp'), field('1', 1), 5, 'bolusMg', null],
        ['Down from a bolus to its rate', key('ArrowDown'), field('', 0), 5, 'bolusMg', [5, 'perfRate']],
        ['Down from a rate stays', key('ArrowDown'), field('', 0), 5, 'perfRate', null],
        ['Enter to the next point', key('Enter'), field('3', 1), 5, 'perfRate', [6, 'perfRate']],
        ['Shift+Enter to the previous point', key('Enter', { shiftKey: true }), field('3', 1), 5, 'bolusMg', [4, 'bolusMg']],
        ['Enter at the last point stays', key('Enter'), field('3', 1), 60, 'perfRate', null],
        ['Enter while composing belongs to the input method', key('Enter', { isComposing: true }), field('3', 1), 5, 'perfRate', null],
        ['Ctrl+Home to the first point', key('Home', { ctrlKey: true }), field('3', 1), 40, 'perfRate', [0, 'perfRate']],
        ['Ctrl+End to the last point', key('End', { ctrlKey: true }), field('3', 1), 4, 'bolusMg', [60, 'bolusMg']],
        ['Home alone moves the caret', key('Home'), field('3', 1), 40, 'perfRate', null],
        ['Alt+Right is left to the system', key('ArrowRight', { altKey: true }), field('', 0), 4, 'perfRate', null],
        ['a digit is typing', key('5'), field('', 0), 4, 'perfRate', null],
    ];
    for (const [label, event, state, index, kind, expected] of cases) {
        test(label, () => assert.deepEqual(gridKeyTarget(event, state, index, kind, 60), expected));
    }
});

test('each grid field names its point in the language in force', () => {
    assert.equal(gridFieldName('bolusMg', 10), 'Bolus at 10 min');
    assert.equal(gridFieldName('perfRate', 2.5), 'Infusion rate at 2.5 min');
});

describe('the chart in words', () => {
    const series = (cps, step = 5) => cps.map((cp, i) => ({ time: i * step, cp }));

    test('the peak is the highest point, the first one when it repeats', () => {
        assert.deepEqual(peakOf(series([0, 4, 9, 9, 2])), { time: 10, cp: 9 });
        assert.equal(peakOf([]), null);
    });

    test('each model drawn: its peak and time, and the last point; models off are left out', () => {
        const text = chartSummary({ domino: series([0, 174, 230, 120]), clements: null, kamp: series([0, 0, 0, 0]) });
        assert.equal(
            text,
            'Simulated plasma concentrations. Domino (1982): peak 230 ng/mL at 10 min, 120 ng/mL at 15 min. ' +
                'Kamp (2020): peak 0 ng/mL at 0 min, 0 ng/mL at 15 min.',
        );
    });

    test('no model drawn says so', () => {
        assert.equal(chartSummary({ domino: null, clements: null, kamp: null }), 'Simulated plasma concentrations. No model shown.');
    });

    test('the target lines and the reference drawn over the curves follow the models', () => {
        const text = chartSummary(
            { domino: series([0, 150]), clements: null, kamp: null },
            {
                targets: [{ model: 'Domino (1982)', target: '150', from: '0', to: '120' }],
                reference: 'Reference: Before, 70 kg, 300 min, drawn dashed.',
            },
        );
        assert.equal(
            text,
            'Simulated plasma concentrations. Domino (1982): peak 150 ng/mL at 5 min, 150 ng/mL at 5 min. ' +
                'Dashed line: target of 150 ng/mL for Domino (1982) from 0 to 120 min. Reference: Before, 70 kg, 300 min, drawn dashed.',
        );
    });
});
