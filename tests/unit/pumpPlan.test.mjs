// Plans a pump can follow: the rate changes only every few intervals, and
// with a syringe every rate is a whole number of 0.1 mL/h and the loading
// bolus of 0.1 mL. Checked against the models' definitions computed
// independently (tests/support/doseReference.mjs), never through the engine.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { PK_MODELS } from '../../frontend/js/pkCore.js';
import { planToTarget } from '../../frontend/js/engine/targetPlan.js';
import { bolusPeak, rateMgKgMin, referenceCp, referenceCpAt } from '../support/doseReference.mjs';

const MODELS = { domino: PK_MODELS.DOMINO, clements: PK_MODELS.CLEMENTS, kamp: PK_MODELS.KAMP };
const UNITS = ['mg_kg_h', 'mcg_kg_min', 'mg_h'];
const SYRINGE = { mgPerMl: 10 };

function buildRows(interval, count) {
    return Array.from({ length: count + 1 }, (_, point) => ({ time: point * interval, bolusMg: 0, perfRate: null }));
}

// Whether `value` is a whole number of tenths, as a pump is set.
const isTenths = (value) => Math.abs(value * 10 - Math.round(value * 10)) < 1e-6;
const mgPerHour = (rate, unit, weightKg) => rateMgKgMin(rate, unit, weightKg) * weightKg * 60;

// The Cp half a pump step (0.05 mL/h) gives over `minutes` from nothing: how
// far a rate rounded to the pump's step can leave a step's end.
function halfPumpStepRise({ model, unit, weightKg, minutes }) {
    const mgH = 0.05 * SYRINGE.mgPerMl;
    const rate = unit === 'mg_h' ? mgH : unit === 'mg_kg_h' ? mgH / weightKg : (mgH * 1000) / 60 / weightKg;
    const rows = [
        { time: 0, bolusMg: 0, perfRate: rate },
        { time: minutes, bolusMg: 0, perfRate: null },
    ];
    return referenceCp(rows, { model, unit, weightKg })[1];
}

describe('plans in steps from a syringe', () => {
    const interval = 5;
    const count = 60;
    const stepPoints = 3;
    const target = 150;
    for (const model of Object.keys(MODELS)) {
        for (const unit of UNITS) {
            for (const weightKg of [3, 250]) {
                test(`${model}, ${unit}, ${weightKg} kg: 15-minute steps of a 10 mg/mL syringe`, () => {
                    const rows = buildRows(interval, count);
                    const plan = planToTarget({ rows, weightKg, infusionUnit: unit, model: MODELS[model], target, from: 0, to: count, loading: true, stepPoints, syringe: SYRINGE });
                    const written = plan.rows;
                    const options = { model, unit, weightKg };
                    const cp = referenceCp(written, options);
                    const tolerance = Math.max(1, target / 100);

                    // The loading bolus is a whole number of 0.1 mL, as near the
                    // target as half of 0.1 mL reaches (at 3 kg, 1 mg is far more
                    // than 150 ng/mL of Domino or Kamp: then none).
                    assert.ok(isTenths(written[0].bolusMg / SYRINGE.mgPerMl), `bolus ${written[0].bolusMg} mg`);
                    assert.ok(Math.abs(cp[0] - target) <= bolusPeak(0.05 * SYRINGE.mgPerMl, options) + 1e-9, `Cp ${cp[0]} at 0 min`);

                    let free = 0;
                    let changes = 0;
                    let inForce = 0;
                    for (let start = 0; start < count; start += stepPoints) {
                        const end = Math.min(start + stepPoints, count);
                        const rate = written[start + 1].perfRate;
                        // Entered once at the step's first point, carried to its end.
                        assert.equal(typeof rate, 'number', `rate at ${start + 1}`);
                        for (let j = start + 2; j <= end; j++) {
                            assert.equal(written[j].perfRate, null, `carried at ${j}`);
                        }
                        assert.ok(isTenths(mgPerHour(rate, unit, weightKg) / SYRINGE.mgPerMl), `${rate} ${unit} is ${mgPerHour(rate, unit, weightKg) / 10} mL/h`);
                        if (rate !== inForce) {
                            changes++;
                        }
                        inForce = rate;
                        if (rate === 0) {
                            continue;
                        }
                        free++;
                        // On target at the step's end, within what the pump's step allows.
                        const reach = Math.max(tolerance, halfPumpStepRise({ ...options, minutes: (end - start) * interval }) + 1e-9);
                        assert.ok(Math.abs(cp[end] - target) <= reach, `Cp ${cp[end]} at ${end * interval} min, reach ${reach}`);
                        if (weightKg === 250) {
                            assert.ok(Math.abs(cp[end] - target) <= tolerance, `Cp ${cp[end]} at ${end * interval} min`);
                        }
                    }
                    assert.ok(free >= count / stepPoints / 2, `only ${free} free steps`);
                    assert.equal(plan.rateChanges, changes);

                    // The largest distance of the continuous curve, sampled finely.
                    let largest = 0;
                    for (let t = 0; t <= count * interval; t += 0.05) {
                        largest = Math.max(largest, Math.abs(referenceCpAt(written, options, t) - target));
                    }
                    largest = Math.max(largest, Math.abs(cp[0] - target));
                    assert.ok(Math.abs(plan.largestDistance.ngMl - largest) <= Math.max(0.5, largest * 0.01), `largest ${plan.largestDistance.ngMl}, reference ${largest}`);
                    assert.ok(Math.abs(plan.largestDistance.percent - (plan.largestDistance.ngMl / target) * 100) < 1e-9);
                });
            }
        }
    }

    test('one interval a step and no syringe: the plan of every point, as before', () => {
        const rows = buildRows(5, 24);
        const args = { rows, weightKg: 70, infusionUnit: 'mg_kg_h', model: MODELS.domino, target: 150, from: 0, to: 24, loading: true };
        const every = planToTarget(args);
        assert.deepEqual(planToTarget({ ...args, stepPoints: 1, syringe: null }).rows, every.rows);
        assert.ok(every.rows.slice(1, 25).every((row) => typeof row.perfRate === 'number'));
    });

    test('a maximum rate holds in mL/h steps too, and a clamped step is not on target', () => {
        const rows = buildRows(5, 36);
        const plan = planToTarget({ rows, weightKg: 70, infusionUnit: 'mg_kg_h', model: MODELS.kamp, target: 800, from: 0, to: 36, loading: false, maxRate: 1.37, stepPoints: 4, syringe: SYRINGE });
        const rates = plan.rows.slice(1, 37).filter((row) => row.perfRate !== null).map((row) => row.perfRate);
        assert.ok(rates.every((rate) => rate <= 1.37));
        assert.ok(rates.every((rate) => isTenths((rate * 70) / SYRINGE.mgPerMl)));
        assert.ok(rates.includes(Math.max(...rates)) && Math.max(...rates) > 1.3);
        assert.deepEqual([...new Set(plan.spans.map((span) => span.kind))], ['below']);
    });
});
