// The pump sheet's steps: the grid's entries as runs of one rate, checked
// against the doses worked out from the rows alone (tests/support/
// doseReference.mjs): each step's bolus and rate, its mL and mL/h (mg ÷ the
// concentration), what it gives, the running total, and the moments a
// syringe of the given volume runs out, found by bisection on the volume
// given over time.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { processTimelineEvents } from '../../frontend/js/pkCore.js';
import { pumpSteps } from '../../frontend/js/engine/pumpSteps.js';
import { doses } from '../support/doseReference.mjs';

function buildRows(interval, count, entries) {
    return Array.from({ length: count + 1 }, (_, point) => ({
        time: point * interval,
        bolusMg: entries[point]?.bolusMg ?? 0,
        perfRate: entries[point]?.perfRate ?? null,
    }));
}

// mL given by time t: each bolus by then (one at t itself only if
// `withBolusAt`), each infusion over its part before t.
function mlGivenBy(rows, unit, weightKg, mgPerMl, t, withBolusAt = true) {
    const { boluses, infusions } = doses(rows, unit, weightKg);
    let mg = 0;
    for (const { time, mg: dose } of boluses) {
        if (time < t || (withBolusAt && time === t)) mg += dose;
    }
    for (const { start, end, mgKgMin } of infusions) {
        if (start < t) mg += mgKgMin * weightKg * (Math.min(end, t) - start);
    }
    return mg / mgPerMl;
}

function firstTimeReaching(volume, given, end) {
    if (given(end) < volume - 1e-9) return null;
    let low = 0;
    let high = end;
    if (given(0) >= volume - 1e-9) return 0;
    for (let i = 0; i < 80; i++) {
        const middle = (low + high) / 2;
        if (given(middle) >= volume - 1e-9) high = middle;
        else low = middle;
    }
    return high;
}

const CASES = [
    // name, unit, weight, interval, count, entries, syringe
    ['mg/kg/h, 70 kg, a bolus then two rates and a stop, 20 mL syringe', 'mg_kg_h', 70, 5, 60, { 0: { bolusMg: 35 }, 1: { perfRate: 1.5 }, 13: { perfRate: 0.75 }, 40: { perfRate: 0 } }, { mgPerMl: 10, volumeMl: 20 }],
    ['µg/kg/min, 3 kg, a bolus inside a run, a 5 mL syringe running out many times', 'mcg_kg_min', 3, 7, 40, { 1: { perfRate: 20 }, 10: { bolusMg: 1.5 }, 39: { bolusMg: 2 } }, { mgPerMl: 1, volumeMl: 5 }],
    ['mg/h, 250 kg, equal rates entered twice make one step, no volume', 'mg_h', 250, 5, 24, { 2: { perfRate: 30 }, 6: { perfRate: 30 }, 12: { perfRate: 45 }, 24: { bolusMg: 20 } }, { mgPerMl: 50 }],
    ['a bolus emptying the syringe by itself', 'mg_kg_h', 70, 5, 12, { 0: { bolusMg: 120 }, 1: { perfRate: 1 } }, { mgPerMl: 10, volumeMl: 10 }],
];

describe('pump steps', () => {
    for (const [name, unit, weightKg, interval, count, entries, syringe] of CASES) {
        test(name, () => {
            const rows = buildRows(interval, count, entries);
            const steps = pumpSteps(processTimelineEvents(rows), unit, weightKg, syringe);
            const { boluses, infusions } = doses(rows, unit, weightKg);
            const mgPerHourOver = (from) => (infusions.find((infusion) => infusion.start === from)?.mgKgMin ?? 0) * weightKg * 60;
            const bolusAt = (time) => boluses.find((bolus) => bolus.time === time)?.mg ?? 0;

            // The steps tile the timeline; a new one where the rate or a bolus says so.
            assert.equal(steps[0].from, 0);
            const lastTime = count * interval;
            for (let i = 0; i < steps.length; i++) {
                const step = steps[i];
                if (i > 0) assert.equal(step.from, steps[i - 1].to, `step ${i} follows on`);
                assert.equal(step.bolusMg, bolusAt(step.from), `bolus at ${step.from}`);
                for (let t = step.from; t < step.to; t += interval) {
                    assert.ok(Math.abs(mgPerHourOver(t) - step.mgPerHour) < 1e-9, `one rate over ${t} in step ${i}`);
                    if (t > step.from) assert.equal(bolusAt(t), 0, `no bolus inside step ${i} at ${t}`);
                }
                if (i > 0 && step.from < lastTime) {
                    const sameRate = Math.abs(mgPerHourOver(step.from) - mgPerHourOver(step.from - interval)) < 1e-9;
                    assert.ok(!sameRate || step.bolusMg > 0, `step ${i} starts for a reason`);
                }
                // In mL: mg ÷ the concentration.
                assert.ok(Math.abs(step.bolusMl - step.bolusMg / syringe.mgPerMl) < 1e-9);
                assert.ok(Math.abs(step.mlPerHour - step.mgPerHour / syringe.mgPerMl) < 1e-9);
                const given = step.bolusMg + (step.mgPerHour * (step.to - step.from)) / 60;
                assert.ok(Math.abs(step.givenMg - given) < 1e-9);
                assert.ok(Math.abs(step.givenMl - given / syringe.mgPerMl) < 1e-9);
                assert.ok(Math.abs(step.totalMl - mlGivenBy(rows, unit, weightKg, syringe.mgPerMl, step.to, step.from === step.to)) < 1e-6, `total by ${step.to}`);
            }
            assert.equal(steps.at(-1).to, lastTime);

            // Where each syringe runs out.
            const emptyAt = steps.flatMap((step) => step.emptyAt);
            if (!syringe.volumeMl) {
                assert.deepEqual(emptyAt, []);
                return;
            }
            const given = (t) => mlGivenBy(rows, unit, weightKg, syringe.mgPerMl, t);
            const expected = [];
            for (let k = 1; ; k++) {
                const at = firstTimeReaching(k * syringe.volumeMl, given, lastTime);
                if (at === null) break;
                expected.push(at);
            }
            assert.ok(expected.length > 0, 'the case runs a syringe out');
            assert.equal(emptyAt.length, expected.length);
            emptyAt.forEach((at, i) => assert.ok(Math.abs(at - expected[i]) < 1e-6, `empty at ${at}, reference ${expected[i]}`));
        });
    }

    test('a schedule that gives nothing has no steps', () => {
        assert.deepEqual(pumpSteps(processTimelineEvents(buildRows(5, 12, { 3: { perfRate: 0 } })), 'mg_kg_h', 70, { mgPerMl: 10 }), []);
        assert.deepEqual(pumpSteps([], 'mg_kg_h', 70, null), []);
    });

    test('without a syringe the steps give mg only', () => {
        const steps = pumpSteps(processTimelineEvents(buildRows(5, 6, { 0: { bolusMg: 10 }, 1: { perfRate: 2 } })), 'mg_kg_h', 50, null);
        assert.deepEqual(steps.map(({ from, to, bolusMg, rate, totalMg }) => ({ from, to, bolusMg, rate, totalMg })), [{ from: 0, to: 30, bolusMg: 10, rate: 2, totalMg: 10 + 100 * 0.5 }]);
        assert.equal('mlPerHour' in steps[0], false);
    });
});
