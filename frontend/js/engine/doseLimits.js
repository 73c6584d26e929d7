// Which entered doses are doses at all, and which deserve a second look.
// A value past the hard ceiling (a slip of the keyboard, a pasted 1e308) is
// no dose: the schedule runs as if the field held unreadable text. A high
// dose is only named, never changed. Pure functions over numbers.
import { INFUSION_UNITS, generateSimulationData, hasRateEntry, parseNumber } from '../pkCore.js';

// Far above any clinical dose in every unit, far below where the arithmetic
// of the models loses its meaning.
export const MAX_BOLUS_MG = 10000;
export const MAX_RATE = 10000;

export const HIGH_BOLUS_MG_PER_KG = 5;
export const HIGH_RATE_MG_PER_KG_H = 6;

// What a field's value is, for the schedule and for the user:
// 'none' (empty or 0), 'dose', 'high', 'negative' (read as nothing given) or
// 'impossible' (past the ceiling, or not finite).
export const DOSE_STATES = Object.freeze(['none', 'dose', 'high', 'negative', 'impossible']);

function isImpossible(value, ceiling) {
    return !Number.isFinite(value) || Math.abs(value) > ceiling;
}

// The states a value has whatever its kind: 'none', 'impossible' or
// 'negative'; null for a positive value under the ceiling.
function plainState(value, ceiling) {
    if (typeof value !== 'number' || Number.isNaN(value) || value === 0) {
        return 'none';
    }
    if (isImpossible(value, ceiling)) {
        return 'impossible';
    }
    return value < 0 ? 'negative' : null;
}

/** A bolus in mg, `weightKg` the weight in force: { state, mgPerKg }. */
export function checkBolus(value, weightKg) {
    const state = plainState(value, MAX_BOLUS_MG);
    if (state) {
        return { state };
    }
    const mgPerKg = weightKg > 0 ? value / weightKg : Infinity;
    return { state: mgPerKg > HIGH_BOLUS_MG_PER_KG ? 'high' : 'dose', mgPerKg };
}

/** A rate in the unit in force, as mg/kg/h (Infinity when the weight cannot divide it). */
export function rateInMgPerKgPerHour(rate, unit, weightKg) {
    switch (unit) {
    case INFUSION_UNITS.MCG_KG_MIN:
        return (rate * 60) / 1000;
    case INFUSION_UNITS.MG_H:
        return weightKg > 0 ? rate / weightKg : Infinity;
    default:
        return rate;
    }
}

/** An explicit rate in `unit`: { state, mgPerKgPerH }. */
export function checkRate(value, unit, weightKg) {
    const state = plainState(value, MAX_RATE);
    if (state) {
        return { state };
    }
    const mgPerKgPerH = rateInMgPerKgPerHour(value, unit, weightKg);
    return { state: mgPerKgPerH > HIGH_RATE_MG_PER_KG_H ? 'high' : 'dose', mgPerKgPerH };
}

/** True for a value a case file may hold for a bolus or a rate. */
export function isAcceptedDose(value, kind) {
    const ceiling = kind === 'perfRate' ? MAX_RATE : MAX_BOLUS_MG;
    return typeof value === 'number' && !isImpossible(value, ceiling);
}

function isGiven(check) {
    return check.state === 'dose' || check.state === 'high';
}

// The row as the schedule runs it: a bolus that is no dose is no bolus, a
// rate that is no dose is an explicit stop, as unreadable text would be.
function scheduledRow(row, mark) {
    return {
        time: row.time,
        bolusMg: mark.bolus.state === 'impossible' ? 0 : row.bolusMg,
        perfRate: mark.rate.state === 'impossible' ? 0 : row.perfRate,
    };
}

// The explicit rate in force over the interval that ends at `point`.
function rateSource(rows, point) {
    for (let i = point; i >= 0; i--) {
        if (hasRateEntry(rows[i].perfRate)) {
            return i;
        }
    }
    return -1;
}

/**
 * Runs the schedule as entered through each model in `models` ({ field,
 * model } entries). Gives the rows as they were simulated, each row's marks
 * ({ bolus, rate }: the checks above) and the Cp series by model field. A
 * dose under the ceiling that still drives a model past every finite number
 * (a weight next to zero) is marked impossible too, and the schedule run
 * again without it, so no series ever holds a concentration that is not
 * finite.
 */
export function simulateSchedule({ rows, weightKg, infusionUnit, models }) {
    const marks = rows.map((row) => ({
        bolus: checkBolus(row.bolusMg, weightKg),
        rate: hasRateEntry(row.perfRate) ? checkRate(parseNumber(row.perfRate), infusionUnit, weightKg) : { state: 'none' },
    }));
    for (;;) {
        const scheduled = rows.map((row, i) => scheduledRow(row, marks[i]));
        const results = {};
        let overflow = -1;
        for (const { field, model } of models) {
            const series = generateSimulationData({ model, weightKg, timelineInputs: scheduled, infusionUnit });
            results[field] = series;
            const at = series.findIndex((point) => !Number.isFinite(point.cp));
            if (at !== -1 && (overflow === -1 || at < overflow)) {
                overflow = at;
            }
        }
        if (overflow === -1) {
            return { rows: scheduled, marks, results };
        }
        // The first point past all bounds comes from its own bolus or from
        // the rate in force over the interval before it.
        if (isGiven(marks[overflow].bolus)) {
            marks[overflow].bolus = { state: 'impossible' };
            continue;
        }
        const source = rateSource(scheduled, overflow);
        if (source === -1 || !isGiven(marks[source].rate)) {
            // Nothing left to take out: show no curve rather than a wrong one.
            for (const { field } of models) {
                results[field] = results[field].map((point) => ({ time: point.time, cp: 0 }));
            }
            return { rows: scheduled, marks, results };
        }
        marks[source].rate = { state: 'impossible' };
    }
}
