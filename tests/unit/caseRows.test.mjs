import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { rowsOnNewTimeline } from '../../frontend/js/case/caseRows.js';

const rows = (interval, count, entries) =>
    Array.from({ length: count + 1 }, (_, i) => ({ time: i * interval, bolusMg: 0, perfRate: null, ...(entries[i * interval] || {}) }));

describe('the entries on a new timeline', () => {
    const entered = rows(5, 60, { 10: { bolusMg: 35 }, 20: { perfRate: 0.5 }, 35: { bolusMg: 10, perfRate: 0 }, 300: { perfRate: 1 } });
    // [interval, count, times kept, times dropped]
    const cases = [
        [1, 500, [10, 20, 35, 300], []],
        [1, 60, [10, 20, 35], [300]],
        [7, 60, [35], [10, 20, 300]],
        [10, 30, [10, 20, 300], [35]],
        [5, 60, [10, 20, 35, 300], []],
    ];
    for (const [interval, count, kept, dropped] of cases) {
        test(`every ${interval} min, ${count} intervals: kept ${kept.join(', ')}; dropped ${dropped.join(', ') || 'none'}`, () => {
            const result = rowsOnNewTimeline(entered, interval, count);
            assert.equal(result.rows.length, count + 1);
            assert.equal(result.rows.at(-1).time, interval * count);
            const withEntry = result.rows.filter((row) => row.bolusMg !== 0 || row.perfRate !== null);
            assert.deepEqual(withEntry.map((row) => row.time), kept);
            for (const row of withEntry) {
                const original = entered.find((item) => item.time === row.time);
                assert.deepEqual([row.bolusMg, row.perfRate], [original.bolusMg, original.perfRate], `${row.time} min as entered`);
            }
            assert.deepEqual(result.dropped, dropped);
        });
    }
});
