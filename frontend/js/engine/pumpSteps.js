// The schedule as a pump is set: one step per run of intervals over which
// the rate in force stays the same, a new step wherever a bolus is given.
// Each step has its bolus at its start, its rate, what it gives (bolus and
// infusion together) and what has been given in all by its end; with a
// syringe, the same in mL and mL/h, and the moments a syringe of the given
// volume runs out (each bolus and infusion taken from the one syringe, each
// new syringe full). Pure functions over plain data.
import { mlOfMg, rateInMgPerHour } from './syringe.js';

const MINUTES_PER_HOUR = 60;
// More syringes than this in one step is no schedule a sheet lists.
const MAX_EMPTY_PER_STEP = 10;

function rateOf(event) {
    return event && typeof event.infusionRate === 'number' && Number.isFinite(event.infusionRate) && event.infusionRate > 0 ? event.infusionRate : 0;
}

function bolusOf(event) {
    return event && typeof event.bolusMg === 'number' && event.bolusMg > 0 ? event.bolusMg : 0;
}

// The runs: from point `from` to point `to` (indices) at one rate, the bolus
// of point `from` at their start. A bolus at the last point starts a run of
// no length, with no rate.
function runsOf(timeline) {
    const runs = [];
    for (let p = 0; p + 1 < timeline.length; p++) {
        const rate = rateOf(timeline[p + 1]);
        const bolusMg = bolusOf(timeline[p]);
        const last = runs.at(-1);
        if (last && last.rate === rate && bolusMg === 0) {
            last.to = p + 1;
        } else {
            runs.push({ from: p, to: p + 1, bolusMg, rate });
        }
    }
    const end = timeline.length - 1;
    if (end >= 0 && bolusOf(timeline[end]) > 0) {
        runs.push({ from: end, to: end, bolusMg: bolusOf(timeline[end]), rate: null });
    }
    return runs;
}

/**
 * The pump's steps for `timeline` (timeline events) in `unit` at
 * `weightKg`, with `syringe` ({ mgPerMl, volumeMl? } or null). Empty when
 * the schedule gives nothing. Each step: { fromPoint, toPoint, from, to
 * (minutes), bolusMg, rate (in the unit, null for a last bolus), mgPerHour,
 * givenMg, totalMg } and, with a syringe, { bolusMl, mlPerHour, givenMl,
 * totalMl, emptyAt: [minutes, …] }.
 */
export function pumpSteps(timeline, unit, weightKg, syringe = null) {
    const events = Array.isArray(timeline) ? timeline : [];
    const runs = runsOf(events);
    if (!runs.some((run) => run.bolusMg > 0 || run.rate > 0)) {
        return [];
    }
    const mgPerMl = syringe && syringe.mgPerMl > 0 ? syringe.mgPerMl : null;
    const volumeMl = mgPerMl && syringe.volumeMl > 0 ? syringe.volumeMl : null;
    let totalMg = 0;
    let totalMl = 0;
    // The volume at which the syringe in the pump runs out.
    let nextEmpty = volumeMl;
    return runs.map((run) => {
        const from = events[run.from].time;
        const to = events[run.to].time;
        const mgPerHour = run.rate === null ? 0 : rateInMgPerHour(run.rate, unit, weightKg);
        const givenMg = run.bolusMg + (mgPerHour * (to - from)) / MINUTES_PER_HOUR;
        totalMg += givenMg;
        const step = { fromPoint: run.from, toPoint: run.to, from, to, bolusMg: run.bolusMg, rate: run.rate, mgPerHour, givenMg, totalMg };
        if (!mgPerMl) {
            return step;
        }
        const bolusMl = mlOfMg(run.bolusMg, mgPerMl);
        const mlPerHour = mlOfMg(mgPerHour, mgPerMl);
        const givenMl = bolusMl + (mlPerHour * (to - from)) / MINUTES_PER_HOUR;
        const emptyAt = [];
        if (volumeMl) {
            const before = totalMl;
            while (nextEmpty <= before + givenMl && emptyAt.length < MAX_EMPTY_PER_STEP) {
                // Run out by the bolus itself, at the step's start, or by the infusion.
                const byInfusion = nextEmpty - before - bolusMl;
                emptyAt.push(byInfusion <= 0 || mlPerHour === 0 ? from : from + (byInfusion / mlPerHour) * MINUTES_PER_HOUR);
                nextEmpty += volumeMl;
            }
            // A syringe far too small for the step: the rest of its changes are not listed.
            if (nextEmpty <= before + givenMl) {
                nextEmpty += Math.ceil((before + givenMl - nextEmpty) / volumeMl + 1e-12) * volumeMl;
            }
        }
        totalMl += givenMl;
        return { ...step, bolusMl, mlPerHour, givenMl, totalMl, emptyAt };
    });
}
