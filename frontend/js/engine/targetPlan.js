// Planning to a target concentration: the loading bolus and the rate at each
// point that bring one model's Cp to the target, written as a pump or a
// syringe takes them. The simulation's own recursion (a bolus acts at its
// point, the rate entered at a point acts over the interval ending there) is
// solved for the rate point by point, from the unrounded state that the
// written, rounded values give, so rounding never accumulates. Pure functions
// over plain data.
import { INFUSION_UNITS, infusionRateToMgKgPerMin, processTimelineEvents } from '../pkCore.js';
import { MAX_BOLUS_MG, MAX_RATE } from './doseLimits.js';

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

// A rate in mg/kg/min back in the timeline's unit.
function fromMgKgPerMin(rate, unit, weightKg) {
    switch (unit) {
    case INFUSION_UNITS.MCG_KG_MIN:
        return rate * 1000;
    case INFUSION_UNITS.MG_H:
        return rate * 60 * weightKg;
    default:
        return rate * 60;
    }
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

/**
 * Plans `target` ng/mL of `model` from point `from` to point `to` (row
 * indices, from < to) over `rows` ({ time, bolusMg, perfRate }), for a
 * patient of `weightKg` (above 0) and rates in `infusionUnit`. `loading`
 * replaces the bolus at `from` by the one that brings Cp there to the
 * target; `maxRate` (in the unit, or null) caps every rate.
 *
 * Gives { rows, points, spans }: new rows (the given ones untouched) with the
 * plan written in; each point of the range with its Cp as the written values
 * give it, unrounded, and its state ('held', 'above' when earlier doses keep
 * Cp over the target even with no infusion, 'below' when the maximum keeps it
 * under); and the runs of points that are not held, as { kind, from, to }.
 */
export function planToTarget({ rows, weightKg, infusionUnit, model, target, from, to, loading, maxRate = null }) {
    const terms = modelTerms(model);
    const coefficientSum = sum(terms.map(([coefficient]) => coefficient));
    const perMg = 1 / weightKg / model.refDose;
    const tolerance = targetTolerance(target);
    const scale = rateScale(infusionUnit);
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
        let bolus = missing > 0 ? roundBolus(missing / perMg / coefficientSum, weightKg) : 0;
        if (bolus > MAX_BOLUS_MG) {
            bolus = toBelow(MAX_BOLUS_MG, bolusScale(weightKg));
            firstState = 'below';
        }
        planned[from].bolusMg = bolus;
        addBolus(bolus);
    }
    const firstCp = sum(state);
    points.push({ point: from, cp: firstCp, state: firstState });

    for (let j = from + 1; j <= to; j++) {
        const dt = rows[j].time - rows[j - 1].time;
        const decays = terms.map(([, constant]) => Math.exp(-constant * dt));
        const free = sum(state.map((value, i) => decays[i] * value));
        const gain = sum(terms.map(([coefficient, constant], i) => (coefficient / constant) * (1 - decays[i])));
        const bolusRise = events[j].bolusMg > 0 ? events[j].bolusMg * perMg * coefficientSum : 0;
        const needed = fromMgKgPerMin(((target - free - bolusRise) / gain) * model.refDose, infusionUnit, weightKg);
        let rate = needed > 0 ? toNearest(needed, scale) : 0;
        let pointState = 'held';
        if (rate > rateCap) {
            rate = toBelow(rateCap, scale);
        }
        planned[j].perfRate = rate;
        advance(dt, rate);
        addBolus(events[j].bolusMg);
        const cp = sum(state);
        if (needed <= 0 && cp > target + tolerance) {
            pointState = 'above';
        } else if (needed > rateCap && cp < target - tolerance) {
            pointState = 'below';
        }
        points.push({ point: j, cp, state: pointState });
    }

    // The infusion stops after the range unless the user set the next rate.
    const next = to + 1;
    if (next < rows.length && !events[next].isExplicit) {
        planned[next].perfRate = 0;
    }
    return { rows: planned, points, spans: unheldSpans(points) };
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
