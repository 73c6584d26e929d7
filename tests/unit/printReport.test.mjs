import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { PK_MODELS, generateSimulationData, processTimelineEvents } from '../../frontend/js/pkCore.js';
import { buildControlRows, buildScheduleRows, formatPrintDate } from '../../frontend/js/reports/printReport.js';
import { syringeFigures } from '../../frontend/js/engine/syringe.js';

function rows(count, interval, entries) {
    const inputs = [];
    for (let i = 0; i <= count; i++) {
        inputs.push({ time: i * interval, bolusMg: 0, perfRate: null, ...(entries[i] || {}) });
    }
    return inputs;
}

describe('dosing schedule', () => {
    test('lists each bolus at its minute and each rate as the interval it acts over, a stop ending the one before', () => {
        const timeline = processTimelineEvents(
            rows(6, 5, { 0: { bolusMg: 35 }, 1: { perfRate: 0.5 }, 3: { bolusMg: 10, perfRate: 0.25 }, 5: { perfRate: 0 } }),
        );
        assert.deepEqual(buildScheduleRows(timeline), [
            { time: '0 min', bolus: '35', rate: '-', hasRate: false },
            { time: '0–10 min', bolus: '-', rate: '0.5', hasRate: true },
            { time: '10–20 min', bolus: '-', rate: '0.25', hasRate: true },
            { time: '15 min', bolus: '10', rate: '-', hasRate: false },
        ]);
    });

    test('a rate never stopped runs to the last point; one at the first point overtaken at the next acts over nothing', () => {
        assert.deepEqual(buildScheduleRows(processTimelineEvents(rows(4, 5, { 0: { perfRate: 2 }, 1: { perfRate: 3 } }))), [
            { time: '0–20 min', bolus: '-', rate: '3', hasRate: true },
        ]);
        assert.deepEqual(buildScheduleRows(processTimelineEvents(rows(4, 5, { 0: { perfRate: 2 }, 3: { perfRate: 0 } }))), [
            { time: '0–10 min', bolus: '-', rate: '2', hasRate: true },
        ]);
    });

    test('a negative bolus is listed, an empty schedule gives no rows, bad input gives none', () => {
        assert.deepEqual(buildScheduleRows(processTimelineEvents(rows(2, 10, { 2: { bolusMg: -5 } }))), [
            { time: '20 min', bolus: '-5', rate: '-', hasRate: false },
        ]);
        assert.deepEqual(buildScheduleRows(processTimelineEvents(rows(60, 5, {}))), []);
        assert.deepEqual(buildScheduleRows(undefined), []);
        assert.deepEqual(buildScheduleRows([null, {}]), []);
    });

    test('with a syringe each line also gives its bolus in mL and its rate in mL/h: mg ÷ the concentration', () => {
        // 0.5 mg/kg/h at 80 kg is 40 mg/h; of 2.5 mg/mL, 16 mL/h; 35 mg is 14 mL.
        const timeline = processTimelineEvents(rows(6, 5, { 0: { bolusMg: 35 }, 1: { perfRate: 0.5 }, 3: { bolusMg: -2, perfRate: 0.25 }, 5: { perfRate: 0 } }));
        const syringe = syringeFigures({ mgPerMl: 2.5 }, timeline, 'mg_kg_h', 80);
        assert.deepEqual(buildScheduleRows(timeline, syringe), [
            { time: '0 min', bolus: '35', rate: '-', hasRate: false, bolusMl: '14', rateMlH: '-' },
            { time: '0–10 min', bolus: '-', rate: '0.5', hasRate: true, bolusMl: '-', rateMlH: '16' },
            { time: '10–20 min', bolus: '-', rate: '0.25', hasRate: true, bolusMl: '-', rateMlH: '8' },
            { time: '15 min', bolus: '-2', rate: '-', hasRate: false, bolusMl: '-', rateMlH: '-' },
        ]);
    });
});

describe('control table', () => {
    test('one row per point, same texts as the screen table, "-" for a model switched off', () => {
        const inputs = rows(4, 5, { 0: { bolusMg: 35 }, 1: { perfRate: 0.5 }, 3: { bolusMg: 10, perfRate: 0.25 } });
        const domino = generateSimulationData({ model: PK_MODELS.DOMINO, weightKg: 72.5, timelineInputs: inputs, infusionUnit: 'mg_kg_h' });
        const kamp = generateSimulationData({ model: PK_MODELS.KAMP, weightKg: 72.5, timelineInputs: inputs, infusionUnit: 'mg_kg_h' });
        const data = { timeline: processTimelineEvents(inputs), domino, clements: null, kamp };
        assert.deepEqual(buildControlRows(data), [
            ['0 min', '35', '0', '4064', '-', '1502'],
            ['5 min', '-', '0.5', '489', '-', '645'],
            ['10 min', '-', '0.5', '379', '-', '390'],
            ['15 min', '10', '0.25', '1432', '-', '701'],
            ['20 min', '-', '0.25', '333', '-', '391'],
        ]);
    });

    test('no data gives no rows', () => {
        assert.deepEqual(buildControlRows(null), []);
        assert.deepEqual(buildControlRows({}), []);
    });
});

describe('date line', () => {
    const moment = new Date(2026, 2, 14, 9, 5, 7);
    for (const [lang, pattern] of [
        ['fr', /14 mars 2026.*09:05/],
        ['en', /14 March 2026.*09:05/],
        ['cn', /2026年3月14日.*09:05/],
        ['xx', /14 mars 2026/],
    ]) {
        test(lang, () => assert.match(formatPrintDate(moment, lang), pattern));
    }
});
