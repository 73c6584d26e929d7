// Planning to a target concentration: the loading bolus and the rates that
// bring one model's Cp to the target, written as a pump or a syringe takes
// them. The simulation's own recursion (a bolus acts at its point, the rate
// entered at a point acts over the interval ending there) is solved for the
// rate step by step (a step being one interval, or the few a pump is left at
// one rate), from the unrounded state that the written, rounded values give,
// so rounding never accumulates. Pure functions over plain data.
import { INFUSION_UNITS, infusionRateToMgKgPerMin, processTimelineEvents } from '../pkCore.js';
import { MAX_BOLUS_MG, MAX_RATE } from './doseLimits.js';
import { rateInMgPerHour, rateOfMlPerHour } from './syringe.js';

// A syringe measures 0.1 mg, and 0.01 mg for a small child.
export const SMALL_PATIENT_KG = 10;
const BOLUS_SCALE = 10;
const SMALL_BOLUS_SCALE = 100;
// Steps per unit of each pump setting: 0.01 mg/kg/h, 0.1 µg/kg/min, 0.1 mg/h.
const RATE_SCALES = Object.freeze({
    [INFUSION_UNITS.MG_KG_H]: 100,
    [INFUSION_UNITS.MCG_KG_MIN]: 10,
    [INFUSION_UNITS.MG_H]: 10,
});

function rateScale(unit) {
    return RATE_SCALES[unit] || RATE_SCALES[INFUSION_UNITS.MG_KG_H];
}

function bolusScale(weightKg) {
    return weightKg < SMALL_PATIENT_KG ? SMALL_BOLUS_SCALE : BOLUS_SCALE;
}

// Dividing by the whole number of steps per unit gives the double nearest to
// the written decimal (0.3, not 0.30000000000000004).
const toNearest = (value, scale) => Math.round(value * scale) / scale;
const toBelow = (value, scale) => Math.floor(value * scale) / scale;
// A syringe pump's step: 0.1 mL/h, and 0.1 mL for a bolus.
const PUMP_SCALE = 10;

/** A bolus in mg as a syringe gives it at this weight. */
export function roundBolus(mg, weightKg) {
    return toNearest(mg, bolusScale(weightKg));
}

/** A rate in `unit` as a pump takes it. */
export function roundRate(rate, unit) {
    return toNearest(rate, rateScale(unit));
}

/** How close counts as on target: 1 ng/mL or 1 %, whichever is larger. */
export function targetTolerance(target) {
    return Math.max(1, target / 100);
}

// The model's terms as [coefficient, rate constant]; a gamma of 0 means two.
function modelTerms(model) {
    const terms = [
        [model.A, model.alpha],
        [model.B, model.beta],
    ];
    if (model.gamma !== 0) {
        terms.push([model.C, model.gamma]);
    }
    return terms;
}

const sum = (values) => values.reduce((total, value) => total + value, 0);

// How the plan's doses are written: as a pump takes a rate in the unit, and
// a syringe a bolus in mg; with a syringe, as whole steps of 0.1 mL/h and
// 0.1 mL of it, given back in the unit and in mg.
function doseWriting({ infusionUnit, weightKg, syringe }) {
    const scale = rateScale(infusionUnit);
    if (!syringe || !(syringe.mgPerMl > 0)) {
        return {
            rate: (rate) => toNearest(rate, scale),
            rateBelow: (cap) => toBelow(cap, scale),
            bolus: (mg) => roundBolus(mg, weightKg),
            bolusBelow: (cap) => toBelow(cap, bolusScale(weightKg)),
        };
    }
    const { mgPerMl } = syringe;
    const tenthsOfMlPerHour = (rate) => (rateInMgPerHour(rate, infusionUnit, weightKg) / mgPerMl) * PUMP_SCALE;
    const fromTenths = (tenths) => rateOfMlPerHour(tenths / PUMP_SCALE, mgPerMl, infusionUnit, weightKg);
    const mgOfTenths = (tenths) => (tenths * mgPerMl) / PUMP_SCALE;
    return {
        rate: (rate) => fromTenths(Math.round(tenthsOfMlPerHour(rate))),
        rateBelow(cap) {
            // The double nearest a step can lie a hair above the cap itself.
            let tenths = Math.floor(tenthsOfMlPerHour(cap));
            while (tenths > 0 && fromTenths(tenths) > cap) {
                tenths--;
            }
            return fromTenths(tenths);
        },
        bolus: (mg) => mgOfTenths(Math.round((mg / mgPerMl) * PUMP_SCALE)),
        bolusBelow(cap) {
            let tenths = Math.floor((cap / mgPerMl) * PUMP_SCALE);
            while (tenths > 0 && mgOfTenths(tenths) > cap) {
                tenths--;
            }
            return mgOfTenths(tenths);
        },
    };
}

// Samples per interval for the continuous curve: at least every quarter
// minute, as the fastest model term halves in about half a minute.
const SAMPLES_PER_MINUTE = 4;
const MAX_SAMPLES_PER_INTERVAL = 400;

/**
 * The largest distance between `model`'s continuous Cp under `rows` and
 * `target`, over the times of points `from` to `to`, from the first point's
 * doses on: { ngMl, percent }. Sampled between points, so the dip after a
 * bolus and the rise within a step are seen.
 */
export function largestDistance({ rows, weightKg, infusionUnit, model, from, to, target }) {
    const terms = modelTerms(model);
    const perMg = 1 / weightKg / model.refDose;
    const events = processTimelineEvents(rows);
    const state = terms.map(() => 0);
    const addBolus = (mg) => {
        if (mg > 0) {
            terms.forEach(([coefficient], i) => {
                state[i] += coefficient * mg * perMg;
            });
        }
    };
    const stateAfter = (dt, perRef) =>
        terms.map(([coefficient, constant], i) => {
            const decay = Math.exp(-constant * dt);
            return decay * state[i] + (coefficient / constant) * (1 - decay) * perRef;
        });
    let largest = 0;
    for (let i = 0; i <= to; i++) {
        if (i > 0) {
            const dt = events[i].time - events[i - 1].time;
            const perRef = infusionRateToMgKgPerMin(events[i].infusionRate, infusionUnit, weightKg) / model.refDose;
            if (i > from) {
                const samples = Math.min(MAX_SAMPLES_PER_INTERVAL, Math.max(1, Math.ceil(dt * SAMPLES_PER_MINUTE)));
                for (let m = 1; m < samples; m++) {
                    largest = Math.max(largest, Math.abs(sum(stateAfter((dt * m) / samples, perRef)) - target));
                }
            }
            stateAfter(dt, perRef).forEach((value, k) => {
                state[k] = value;
            });
        }
        addBolus(events[i].bolusMg);
        if (i >= from) {
            largest = Math.max(largest, Math.abs(sum(state) - target));
        }
    }
    return { ngMl: largest, percent: (largest / target) * 100 };
}

/**
 * Plans `target` ng/mL of `model` from point `from` to point `to` (row
 * indices, from < to) over `rows` ({ time, bolusMg, perfRate }), for a
 * patient of `weightKg` (above 0) and rates in `infusionUnit`. `loading`
 * replaces the bolus at `from` by the one that brings Cp there to the
 * target; `maxRate` (in the unit, or null) caps every rate. The rate
 * changes at most every `stepPoints` intervals; with a `syringe`
 * ({ mgPerMl }) every rate is a whole number of 0.1 mL/h and the loading
 * bolus of 0.1 mL, written in the unit and in mg as the pump gives them.
 *
 * Gives { rows, points, spans }: new rows (the given ones untouched) with the
 * plan written in; each point of the range with its Cp as the written values
 * give it, unrounded, and its state ('held', 'above' when earlier doses keep
 * Cp over the target even with no infusion, 'below' when the maximum keeps it
 * under); the runs of points that are not held, as { kind, from, to }; the
 * number of rate changes in the range; and the largest distance of the
 * model's continuous Cp from the target over the range, as { ngMl, percent }.
 */
export function planToTarget({ rows, weightKg, infusionUnit, model, target, from, to, loading, maxRate = null, stepPoints = 1, syringe = null }) {
    const terms = modelTerms(model);
    const coefficientSum = sum(terms.map(([coefficient]) => coefficient));
    const perMg = 1 / weightKg / model.refDose;
    const tolerance = targetTolerance(target);
    const writing = doseWriting({ infusionUnit, weightKg, syringe });
    const pointsPerStep = Number.isInteger(stepPoints) && stepPoints > 0 ? stepPoints : 1;
    const rateCap = Math.min(maxRate === null || maxRate === undefined ? Infinity : maxRate, MAX_RATE);
    const events = processTimelineEvents(rows);
    const planned = rows.map((row) => ({ ...row }));
    const state = terms.map(() => 0);

    const addBolus = (mg) => {
        if (mg > 0) {
            terms.forEach(([coefficient], i) => {
                state[i] += coefficient * mg * perMg;
            });
        }
    };
    // The rate in the unit, over `dt` minutes, as the simulation applies it.
    const advance = (dt, rate) => {
        const perRef = infusionRateToMgKgPerMin(rate, infusionUnit, weightKg) / model.refDose;
        terms.forEach(([coefficient, constant], i) => {
            const decay = Math.exp(-constant * dt);
            state[i] = decay * state[i] + (coefficient / constant) * (1 - decay) * perRef;
        });
    };

    // Up to the first point, the schedule as it stands.
    for (let i = 0; i <= from; i++) {
        if (i > 0) {
            advance(events[i].time - events[i - 1].time, events[i].infusionRate);
        }
        if (i < from || !loading) {
            addBolus(events[i].bolusMg);
        }
    }

    const points = [];
    // Cp at the first point misses the target by more than the tolerance
    // only when earlier doses already exceed it, or a bolus at the ceiling
    // falls short; the syringe's step alone stays within half a step.
    let firstState = sum(state) > target + tolerance ? 'above' : 'held';
    if (loading) {
        const missing = target - sum(state);
        let bolus = missing > 0 ? writing.bolus(missing / perMg / coefficientSum) : 0;
        if (bolus > MAX_BOLUS_MG) {
            bolus = writing.bolusBelow(MAX_BOLUS_MG);
            firstState = 'below';
        }
        planned[from].bolusMg = bolus;
        addBolus(bolus);
    }
    const firstCp = sum(state);
    points.push({ point: from, cp: firstCp, state: firstState });

    // Step by step: one constant rate from each step's first interval to its
    // last point, the one that brings Cp there to the target. Cp is linear in
    // the rate, so the rate follows from the step run once without it and
    // once with a unit rate from nothing.
    let inForce = events[from].infusionRate;
    let rateChanges = 0;
    for (let start = from; start < to; start += pointsPerStep) {
        const end = Math.min(start + pointsPerStep, to);
        const saved = state.slice();
        for (let j = start + 1; j <= end; j++) {
            advance(rows[j].time - rows[j - 1].time, 0);
            addBolus(events[j].bolusMg);
        }
        const free = sum(state);
        state.fill(0);
        for (let j = start + 1; j <= end; j++) {
            advance(rows[j].time - rows[j - 1].time, 1);
        }
        const gain = sum(state);
        saved.forEach((value, i) => {
            state[i] = value;
        });
        const needed = (target - free) / gain;
        let rate = needed > 0 ? writing.rate(needed) : 0;
        if (rate > rateCap) {
            rate = writing.rateBelow(rateCap);
        }
        if (rate !== inForce) {
            rateChanges++;
        }
        inForce = rate;
        for (let j = start + 1; j <= end; j++) {
            // The step's rate is entered at its first point and carried on.
            planned[j].perfRate = j === start + 1 ? rate : null;
            advance(rows[j].time - rows[j - 1].time, rate);
            addBolus(events[j].bolusMg);
            points.push({ point: j, cp: sum(state), state: 'held' });
        }
        const cp = sum(state);
        let stepState = 'held';
        if (needed <= 0 && cp > target + tolerance) {
            stepState = 'above';
        } else if (needed > rateCap && cp < target - tolerance) {
            stepState = 'below';
        }
        for (let j = start + 1; j <= end; j++) {
            points[j - from].state = stepState;
        }
    }

    // The infusion stops after the range unless the user set the next rate.
    const next = to + 1;
    if (next < rows.length && !events[next].isExplicit) {
        planned[next].perfRate = 0;
    }
    return {
        rows: planned,
        points,
        spans: unheldSpans(points),
        rateChanges,
        largestDistance: largestDistance({ rows: planned, weightKg, infusionUnit, model, from, to, target }),
    };
}

// Consecutive points in the same state other than 'held'.
function unheldSpans(points) {
    const spans = [];
    for (const { point, state } of points) {
        const last = spans[spans.length - 1];
        if (state === 'held') {
            continue;
        }
        if (last && last.kind === state && last.to === point - 1) {
            last.to = point;
        } else {
            spans.push({ kind: state, from: point, to: point });
        }
    }
    return spans;
}
