// The controller's pure readings, imported without a page.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';

import { buildTimelineInputs } from '../../frontend/js/app.js';
import { THEME_STORAGE_KEY, getStoredTheme } from '../../frontend/js/workspace/themes.js';
import { parsePositiveInt } from '../../frontend/js/workspace/resolutionFields.js';
import { readBolusEntry, readRateEntry } from '../../frontend/js/workspace/timelineGrid.js';

describe('blank timeline', () => {
    const cases = [
        [5, 60, 61, 300],
        [1, 500, 501, 500],
        [7, 1, 2, 7],
        [1000, 60, 61, 60000],
    ];
    for (const [interval, steps, rows, last] of cases) {
        test(`every ${interval} min, ${steps} intervals`, () => {
            const timeline = buildTimelineInputs(interval, steps);
            assert.equal(timeline.length, rows);
            assert.equal(timeline.at(-1).time, last);
            timeline.forEach((row, i) => assert.deepEqual(row, { time: i * interval, bolusMg: 0, perfRate: null }));
        });
    }

    test('rows are independent objects', () => {
        const timeline = buildTimelineInputs(5, 2);
        timeline[0].bolusMg = 35;
        assert.equal(timeline[1].bolusMg, 0);
    });
});

describe('resolution field reading', () => {
    const cases = [
        ['007', 60, 500, 7],
        ['600', 60, 500, 500],
        ['500', 60, 500, 500],
        ['0', 60, 500, 60],
        ['', 60, 500, 60],
        ['   ', 60, 500, 60],
        [' 12abc ', 60, 500, 12],
        ['+4', 60, 500, 4],
        ['-3', 60, 500, 60],
        ['1.5', 60, 500, 1],
        ['abc', 60, 500, 60],
        ['1000', 5, Infinity, 1000],
        ['9'.repeat(400), 5, Infinity, 5],
    ];
    for (const [text, fallback, max, expected] of cases) {
        test(`${JSON.stringify(text.length > 20 ? `${text.slice(0, 8)}…` : text)} (fallback ${fallback}, max ${max}) -> ${expected}`, () => {
            assert.equal(parsePositiveInt(text, fallback, max), expected);
        });
    }

    test('no max means unbounded', () => {
        assert.equal(parsePositiveInt('123456', 5), 123456);
    });
});

describe('grid entry reading', () => {
    const cases = [
        // typed text, stored rate, stored bolus
        ['', null, 0],
        ['  2.5  ', 2.5, 2.5],
        ['2,5', 2.5, 2.5],
        ['1,5,2', 1.5, 1.5],
        ['0', 0, 0],
        ['-1', -1, -1],
        ['abc', null, 0],
        ['   ', null, 0],
        ['-', null, 0],
        ['1e3', 1000, 1000],
        ['.5', 0.5, 0.5],
        ['0.50', 0.5, 0.5],
        ['12abc', 12, 12],
    ];
    for (const [text, rate, bolus] of cases) {
        test(`${JSON.stringify(text)} -> rate ${rate}, bolus ${bolus}`, () => {
            assert.equal(readRateEntry(text), rate);
            assert.equal(readBolusEntry(text), bolus);
        });
    }
});

describe('stored theme', () => {
    afterEach(() => {
        delete globalThis.localStorage;
        delete globalThis.matchMedia;
    });

    // [stored, theme without a wish for contrast, theme when the desktop asks for more]
    const cases = [
        [undefined, 'dark', 'contrast'],
        ['dark', 'dark', 'dark'],
        ['light', 'light', 'light'],
        ['monokai', 'monokai', 'monokai'],
        ['contrast', 'contrast', 'contrast'],
        ['Light', 'dark', 'dark'],
        ['blue', 'dark', 'dark'],
        ['', 'dark', 'dark'],
    ];
    for (const [stored, plain, moreContrast] of cases) {
        for (const [asksForContrast, expected] of [
            [false, plain],
            [true, moreContrast],
        ]) {
            test(`${JSON.stringify(stored)}${asksForContrast ? ', the desktop asking for more contrast' : ''} -> ${expected}`, () => {
                globalThis.localStorage = {
                    getItem: (key) => (key === THEME_STORAGE_KEY && stored !== undefined ? stored : null),
                };
                globalThis.matchMedia = (query) => ({ matches: asksForContrast && query === '(prefers-contrast: more)' });
                assert.equal(getStoredTheme(), expected);
            });
        }
    }

    test('storage that throws counts as nothing stored', () => {
        globalThis.localStorage = {
            getItem: () => {
                throw new Error('denied');
            },
        };
        assert.equal(getStoredTheme(), 'dark');
    });
});
