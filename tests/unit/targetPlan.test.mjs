// Planning to a target, checked against the models' definitions computed
// independently (tests/support/doseReference.mjs): where a planned rate was
// neither held at 0 nor at the maximum, the Cp that the written, rounded
// schedule gives is on target within 1 ng/mL or 1 %, whichever is larger.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { PK_MODELS } from '../../frontend/js/pkCore.js';
import { planToTarget } from '../../frontend/js/engine/targetPlan.js';
import { bolusPeak, rateMgKgMin, referenceCp } from '../support/doseReference.mjs';

const MODELS = { domino: PK_MODELS.DOMINO, clements: PK_MODELS.CLEMENTS, kamp: PK_MODELS.KAMP };
// Decimals a pump or a syringe takes.
const RATE_DECIMALS = { mg_kg_h: 2, mcg_kg_min: 1, mg_h: 1 };

function buildRows(interval, count, entries = {}) {
    return Array.from({ length: count + 1 }, (_, point) => ({
        time: point * interval,
        bolusMg: entries[point]?.bolusMg ?? 0,
        perfRate: entries[point]?.perfRate ?? null,
    }));
}

function writtenWith(value, decimals) {
    return new RegExp(`^\\d+(\\.\\d{1,${decimals}})?$`).test(String(value));
}

// The Cp of half a pump step over one interval, from nothing: how far a
// rounded rate can leave the target.
function halfRateStepRise({ unit, interval, weightKg, model }) {
    const step = 1 / 10 ** RATE_DECIMALS[unit];
    const rows = [
        { time: 0, bolusMg: 0, perfRate: step / 2 },
        { time: interval, bolusMg: 0, perfRate: null },
    ];
    return referenceCp(rows, { model, unit, weightKg })[1];
}

// name, unit, interval, count, weight, model, target, from, to, loading,
// maxRate, the user's entries, the kinds of notice expected.
const CASES = [
    ['mg/kg/h every 5 min, 70 kg, Domino', 'mg_kg_h', 5, 60, 70, 'domino', 150, 0, 24, true, null, {}, []],
    ['µg/kg/min every minute, 3 kg, Kamp', 'mcg_kg_min', 1, 120, 3, 'kamp', 150, 0, 90, true, null, {}, []],
    ['mg/h every 7 min, 250 kg, Clements, after an infusion and before a rate of the user', 'mg_h', 7, 40, 250, 'clements', 200, 3, 30, true, null, { 1: { perfRate: 20 }, 31: { perfRate: 5 } }, []],
    ['mg/kg/h every 5 min, 250 kg, Kamp, a bolus of the user inside the range', 'mg_kg_h', 5, 60, 250, 'kamp', 150, 0, 36, true, null, { 10: { bolusMg: 50 } }, ['above']],
    ['µg/kg/min every 7 min, 250 kg, Domino, no loading, the bolus at the first point kept', 'mcg_kg_min', 7, 40, 250, 'domino', 120, 2, 30, false, null, { 2: { bolusMg: 40 } }, ['above']],
    ['mg/kg/h every 5 min, 70 kg, Domino, an earlier bolus above the target', 'mg_kg_h', 5, 60, 70, 'domino', 100, 1, 48, false, null, { 0: { bolusMg: 100 } }, ['above']],
    ['mg/kg/h every minute, 70 kg, Kamp, a maximum rate', 'mg_kg_h', 1, 200, 70, 'kamp', 300, 0, 150, false, 1.5, {}, ['below']],
    ['mg/h every 5 min, 3 kg, Clements', 'mg_h', 5, 60, 3, 'clements', 150, 0, 60, true, null, {}, []],
];

describe('plan to a target', () => {
    for (const [name, unit, interval, count, weightKg, model, target, from, to, loading, maxRate, entries, kinds] of CASES) {
        test(name, () => {
            const rows = buildRows(interval, count, entries);
            const before = JSON.stringify(rows);
            const plan = planToTarget({ rows, weightKg, infusionUnit: unit, model: MODELS[model], target, from, to, loading, maxRate });
            assert.equal(JSON.stringify(rows), before, 'the given rows are left alone');
            const written = plan.rows;
            const cp = referenceCp(written, { model, unit, weightKg });
            const tolerance = Math.max(1, target / 100);

            // Written as a pump and a syringe take them.
            const bolusDecimals = weightKg < 10 ? 2 : 1;
            assert.ok(writtenWith(written[from].bolusMg, bolusDecimals), `bolus ${written[from].bolusMg}`);
            for (let j = from + 1; j <= to; j++) {
                assert.ok(writtenWith(written[j].perfRate, RATE_DECIMALS[unit]), `rate ${written[j].perfRate} at ${j}`);
                if (maxRate !== null) {
                    assert.ok(written[j].perfRate <= maxRate);
                }
            }

            // On target wherever the rate was free.
            let free = 0;
            for (let j = from + 1; j <= to; j++) {
                const rate = written[j].perfRate;
                if (rate === 0 || rate === maxRate) {
                    continue;
                }
                free++;
                assert.ok(Math.abs(cp[j] - target) <= tolerance, `Cp ${cp[j]} at ${written[j].time} min`);
            }
            assert.ok(free > (to - from) / 3, `only ${free} free points`);

            // The loading bolus: as close as its rounding allows.
            if (loading) {
                const step = weightKg < 10 ? 0.01 : 0.1;
                const reach = bolusPeak(step / 2, { model, weightKg }) + 1e-9;
                assert.ok(Math.abs(cp[from] - target) <= reach, `Cp ${cp[from]} at the first point`);
            } else {
                assert.equal(written[from].bolusMg, rows[from].bolusMg);
            }

            // The user's boluses stay; nothing changes outside the range but
            // the stop after it, unless the user set that rate.
            written.forEach((row, point) => {
                if (point !== from || !loading) {
                    assert.equal(row.bolusMg, rows[point].bolusMg, `bolus at ${point}`);
                }
                if (point <= from || point > to + 1) {
                    assert.equal(row.perfRate, rows[point].perfRate, `rate at ${point}`);
                }
            });
            if (to + 1 <= count) {
                assert.equal(written[to + 1].perfRate, entries[to + 1]?.perfRate ?? 0);
            }

            // The notices name what the reference shows.
            assert.deepEqual([...new Set(plan.spans.map((span) => span.kind))], kinds);
            for (const span of plan.spans) {
                for (let j = span.from; j <= span.to; j++) {
                    if (span.kind === 'above') {
                        assert.ok(cp[j] > target + tolerance, `above at ${j}: ${cp[j]}`);
                    } else {
                        assert.ok(cp[j] < target - tolerance, `below at ${j}: ${cp[j]}`);
                        assert.equal(written[j].perfRate, maxRate);
                    }
                }
            }
        });
    }

    // 0.1 mg/h is 0.033 mg/kg/h at 3 kg: one pump step moves Domino or Kamp
    // by more than 1 % of 150 ng/mL over 5 or 7 minutes, so there the plan can
    // only promise half a step; it still never drifts further.
    for (const [model, interval] of [
        ['domino', 5],
        ['kamp', 7],
    ]) {
        test(`mg/h at 3 kg, ${model} every ${interval} min: within half a pump step at every point`, () => {
            const weightKg = 3;
            const rows = buildRows(interval, 60);
            const plan = planToTarget({ rows, weightKg, infusionUnit: 'mg_h', model: MODELS[model], target: 150, from: 0, to: 60, loading: true });
            const cp = referenceCp(plan.rows, { model, unit: 'mg_h', weightKg });
            const reach = halfRateStepRise({ unit: 'mg_h', interval, weightKg, model }) + 1e-9;
            assert.ok(reach > 1.5, 'the step is coarser than 1 %');
            for (let j = 1; j <= 60; j++) {
                assert.ok(plan.rows[j].perfRate > 0);
                assert.ok(Math.abs(cp[j] - 150) <= reach, `Cp ${cp[j]} at ${j}`);
            }
        });
    }

    test('a bolus past the ceiling is held at it, and the first point is named below', () => {
        const plan = planToTarget({ rows: buildRows(5, 4), weightKg: 250, infusionUnit: 'mg_kg_h', model: MODELS.clements, target: 1e6, from: 0, to: 2, loading: true });
        assert.equal(plan.rows[0].bolusMg, 10000);
        assert.equal(plan.rows[1].perfRate, 10000);
        assert.deepEqual(plan.spans, [{ kind: 'below', from: 0, to: 2 }]);
    });

    test('the reference agrees with the units it converts', () => {
        assert.equal(rateMgKgMin(70, 'mg_h', 70), rateMgKgMin(1, 'mg_kg_h', 70));
        assert.equal(rateMgKgMin(5, 'mcg_kg_min', 70), 0.005);
    });
});
