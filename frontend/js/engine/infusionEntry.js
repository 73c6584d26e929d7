// An infusion as a clinician prescribes it: from a start, for a duration,
// either a total dose (mg or mg/kg) or a rate in any unit, with an optional
// bolus at the start. Under the end-of-interval rule a rate entered at a
// point acts over the interval ending there, so an infusion acting from S to
// S + D is the rate entered at the point after S and a stop at the point
// after S + D. Pure functions over timeline rows.
import { INFUSION_UNITS, formatNumber, hasRateEntry, processTimelineEvents, readDecimalText } from '../pkCore.js';
import { rateInMgPerKgPerHour } from './doseLimits.js';
import { rateFromMgPerKgPerHour } from './rateUnits.js';
import { roundBolus, roundRate } from './targetPlan.js';

export const DOSE_KINDS = Object.freeze(['mg', 'mg_kg', ...Object.values(INFUSION_UNITS)]);
export const BOLUS_KINDS = Object.freeze(['mg', 'mg_kg']);

// Interval counts within this of a whole number are whole: 0.1 × 3 is 0.3.
const WHOLE_TOLERANCE = 1e-9;

function wholeCount(minutes, interval) {
    const count = minutes / interval;
    const nearest = Math.round(count);
    return Math.abs(count - nearest) <= WHOLE_TOLERANCE ? nearest : null;
}

/** The rate in mg/kg/h that gives `dose` of `kind` over `minutes`. */
export function mgPerKgPerHourOf(dose, kind, minutes, weightKg) {
    switch (kind) {
    case 'mg':
        return dose / weightKg / (minutes / 60);
    case 'mg_kg':
        return dose / (minutes / 60);
    default:
        return rateInMgPerKgPerHour(dose, kind, weightKg);
    }
}

/**
 * Reads the dialog's texts ({ start, duration, dose, doseKind, bolus,
 * bolusKind }) against the timeline (`interval`, `count`), the weight and the
 * unit in force. Gives { request } or { error } (a catalogue key and its
 * values), every number read by the grid's rule (decimal comma).
 */
export function readInfusionRequest(texts, { interval, count, weightKg, unit }) {
    const last = interval * count;
    const start = readDecimalText(texts.start);
    const duration = readDecimalText(texts.duration);
    const dose = readDecimalText(texts.dose);
    const bolusText = String(texts.bolus ?? '').trim();
    const bolus = bolusText === '' ? null : readDecimalText(bolusText);
    const values = { interval: formatNumber(interval), last: formatNumber(last) };
    const startPoint = Number.isFinite(start) ? wholeCount(start, interval) : null;
    if (startPoint === null || startPoint < 0 || startPoint >= count) {
        return { error: { key: 'infusion.error_start', values } };
    }
    if (!(Number.isFinite(duration) && duration > 0)) {
        return { error: { key: 'infusion.error_duration_number' } };
    }
    const steps = wholeCount(duration, interval);
    if (steps === null) {
        const lower = Math.floor(duration / interval) * interval;
        const upper = lower + interval;
        return lower > 0
            ? { error: { key: 'infusion.error_duration', values: { interval: values.interval, lower: formatNumber(lower), upper: formatNumber(upper) } } }
            : { error: { key: 'infusion.error_duration_one', values: { interval: values.interval, upper: formatNumber(upper) } } };
    }
    if (startPoint + steps > count) {
        return { error: { key: 'infusion.error_end', values: { end: formatNumber(start + duration), last: values.last } } };
    }
    if (!DOSE_KINDS.includes(texts.doseKind) || !(Number.isFinite(dose) && dose > 0)) {
        return { error: { key: 'infusion.error_dose' } };
    }
    const bolusKind = BOLUS_KINDS.includes(texts.bolusKind) ? texts.bolusKind : 'mg';
    if (bolus !== null && !(Number.isFinite(bolus) && bolus > 0)) {
        return { error: { key: 'infusion.error_bolus' } };
    }
    // The totals are shown in mg and in mg/kg alike: both need the weight.
    if (!(Number.isFinite(weightKg) && weightKg > 0)) {
        return { error: { key: 'infusion.error_weight' } };
    }
    return {
        request: { startPoint, steps, dose, doseKind: texts.doseKind, bolus, bolusKind, weightKg, unit, interval },
    };
}

/**
 * What the request writes into `rows`: the rate in the unit in force at the
 * point after the start, an explicit stop at the point after the end (unless
 * another entry is there already, or the timeline ends first; a rate that ran
 * on from before is written back there instead of 0), and the bolus at the
 * start. Gives { rows, replaced, rate, bolusMg, totalMg, start, end }:
 * `replaced` lists the entries it overwrites ({ kind, time }).
 */
export function writeInfusion(rows, request) {
    const { startPoint, steps, dose, doseKind, bolus, bolusKind, weightKg, unit, interval } = request;
    const minutes = steps * interval;
    const rate = roundRate(rateFromMgPerKgPerHour(mgPerKgPerHourOf(dose, doseKind, minutes, weightKg), unit, weightKg), unit);
    const events = processTimelineEvents(rows);
    const next = rows.map((row) => ({ ...row }));
    const replaced = [];
    const endPoint = startPoint + steps;
    for (let point = startPoint + 1; point <= endPoint; point++) {
        if (hasRateEntry(rows[point].perfRate)) {
            replaced.push({ kind: 'rate', time: rows[point].time });
        }
        next[point].perfRate = point === startPoint + 1 ? rate : null;
    }
    const after = endPoint + 1;
    if (after < rows.length && !hasRateEntry(rows[after].perfRate)) {
        const runningOn = events[after].infusionRate;
        next[after].perfRate = runningOn > 0 ? runningOn : 0;
    }
    let bolusMg = 0;
    if (bolus !== null) {
        bolusMg = roundBolus(bolusKind === 'mg_kg' ? bolus * weightKg : bolus, weightKg);
        if (typeof rows[startPoint].bolusMg === 'number' && rows[startPoint].bolusMg !== 0) {
            replaced.push({ kind: 'bolus', time: rows[startPoint].time });
        }
        next[startPoint].bolusMg = bolusMg;
    }
    const mgPerHour = rateInMgPerKgPerHour(rate, unit, weightKg) * weightKg;
    return {
        rows: next,
        replaced: replaced.sort((a, b) => a.time - b.time),
        rate,
        bolusMg,
        totalMg: (mgPerHour * minutes) / 60,
        start: rows[startPoint].time,
        end: rows[endPoint].time,
    };
}
