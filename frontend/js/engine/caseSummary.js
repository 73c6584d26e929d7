// The case summary from the continuous curves: for each model the peak and its
// time, the Cp at the last point, the area under the curve and the time spent
// in each effect band; for the case the ketamine given. Between two points the
// curve is the engine's exact solution (each term relaxing towards the level
// the interval's rate holds it at), never a line through the points, so the
// figures do not depend on how often the curve is drawn. Pure functions over
// plain data.

import { CLINICAL_THRESHOLDS, MODES, infusionRateToMgKgPerMin } from '../pkCore.js';
import { derivativeOf, rootsInside, sumAt } from './exponentialSums.js';
import { intervalSum } from './intervalSum.js';
import { bandTimes, fallsBelow } from './bandTimes.js';

function modelTerms(model) {
    const terms = [
        { c: model.A, k: model.alpha },
        { c: model.B, k: model.beta },
    ];
    if (model.gamma !== 0) {
        terms.push({ c: model.C, k: model.gamma });
    }
    return terms;
}

/**
 * One model's continuous curve over a timeline (the events as they ran): at
 * each point the term states just after its bolus, and over each interval
 * the rate that acts on it (the one in force at its end point), per refDose.
 */
export function modelCurve(model, timeline, weightKg, infusionUnit) {
    const times = timeline.map((event) => event.time);
    const terms = modelTerms(model);
    const active = weightKg > 0 && Boolean(model.refDose);
    const states = [];
    const rates = [];
    let x = terms.map(() => 0);
    // Points are evenly spaced: each term's decay over an interval is worked
    // out once per spacing.
    let decayDt = NaN;
    const decays = new Float64Array(terms.length);
    for (let i = 0; i < timeline.length; i++) {
        const bolus = timeline[i].bolusMg;
        if (active && bolus > 0) {
            const s = bolus / weightKg / model.refDose;
            for (let j = 0; j < terms.length; j++) {
                x[j] += terms[j].c * s;
            }
        }
        states.push(x);
        if (i === timeline.length - 1) {
            break;
        }
        const rate = active ? infusionRateToMgKgPerMin(timeline[i + 1].infusionRate, infusionUnit, weightKg) / model.refDose : 0;
        rates.push(rate);
        const dt = times[i + 1] - times[i];
        if (dt !== decayDt) {
            decayDt = dt;
            terms.forEach(({ k }, j) => {
                decays[j] = Math.exp(-k * dt);
            });
        }
        const next = new Array(terms.length);
        for (let j = 0; j < terms.length; j++) {
            const { c, k } = terms[j];
            next[j] = decays[j] * x[j] + (c / k) * (1 - decays[j]) * rate;
        }
        x = next;
    }
    return { times, terms, states, rates };
}

/** The curve's Cp at each of `times` (ascending); past its last point it decays with no more dosing. */
export function curveValuesAt(curve, times) {
    const values = new Array(times.length);
    const last = curve.times.length - 1;
    let i = 0;
    let sum = null;
    let sumIndex = -1;
    for (let n = 0; n < times.length; n++) {
        const t = times[n];
        if (last < 0 || t < curve.times[0]) {
            values[n] = 0;
            continue;
        }
        while (i < last && curve.times[i + 1] <= t) {
            i++;
        }
        if (sumIndex !== i) {
            sum = intervalSum(curve, i);
            sumIndex = i;
        }
        values[n] = sumAt(sum, t - curve.times[i]);
    }
    return values;
}

function zoneIndexOf(zones, value) {
    for (let z = zones.length - 1; z > 0; z--) {
        if (value >= zones[z].min) {
            return z;
        }
    }
    return 0;
}

// Adds the time the monotone stretch [a, b] of the curve (values va, vb)
// spends in each band: the bounds it crosses cut it, and each cut piece lies
// in the band of the average of its end values. `sumOf()` gives the curve as
// a sum of exponentials, asked for only when a bound is crossed.
function addBandTimes(minutes, zones, sumOf, a, b, va, vb) {
    const low = Math.min(va, vb);
    const high = Math.max(va, vb);
    const lowZone = zoneIndexOf(zones, low);
    if (lowZone === zoneIndexOf(zones, high) || (lowZone + 1 < zones.length && high === zones[lowZone + 1].min)) {
        // Within one band (touching its upper bound at most): most stretches.
        minutes[zoneIndexOf(zones, (va + vb) / 2)] += b - a;
        return;
    }
    let from = a;
    let vFrom = va;
    const rising = va <= vb;
    for (let n = 0; n < zones.length; n++) {
        const bound = zones[rising ? n : zones.length - 1 - n].min;
        if (!(bound > low && bound < high)) {
            continue;
        }
        const shifted = [...sumOf(), { b: -bound, l: 0 }].reduce(mergeConstant, []);
        const [at] = rootsInside(shifted, a, b);
        const cut = at === undefined ? from : Math.max(from, at);
        minutes[zoneIndexOf(zones, (vFrom + bound) / 2)] += cut - from;
        from = cut;
        vFrom = bound;
    }
    minutes[zoneIndexOf(zones, (vFrom + vb) / 2)] += b - from;
}

function mergeConstant(terms, term) {
    const same = terms.find((other) => other.l === term.l);
    if (same) {
        same.b += term.b;
    } else {
        terms.push({ ...term });
    }
    return terms;
}

/**
 * One curve's figures: { peak, peakTime, last, auc (ng·h/mL), bandMinutes }
 * where bandMinutes holds the minutes in each of `zones`, in their order.
 * At a bolus the curve is the value just after it; a peak reached more than
 * once is given at its first time.
 */
export function curveFigures(curve, zones) {
    const { times, states, terms, rates } = curve;
    const bandMinutes = zones.map(() => 0);
    if (times.length === 0) {
        return { peak: 0, peakTime: 0, last: 0, auc: 0, bandMinutes };
    }
    const valueAtPoint = (i) => {
        let total = 0;
        for (const value of states[i]) {
            total += value;
        }
        return total;
    };
    let peak = valueAtPoint(0);
    let peakTime = times[0];
    let aucMinutes = 0;
    // Each term's decay over an interval and its integral, once per spacing.
    let factorH = NaN;
    const ends = new Float64Array(terms.length);
    const areas = new Float64Array(terms.length);
    for (let i = 0; i + 1 < times.length; i++) {
        const h = times[i + 1] - times[i];
        if (h !== factorH) {
            factorH = h;
            terms.forEach(({ k }, j) => {
                ends[j] = Math.exp(-k * h);
                areas[j] = -Math.expm1(-k * h) / k;
            });
        }
        const rate = rates[i];
        const state = states[i];
        let level = 0;
        let rising = 0;
        let falling = 0;
        let vEnd = 0;
        for (let j = 0; j < terms.length; j++) {
            const { c, k } = terms[j];
            const steady = (c / k) * rate;
            const distance = state[j] - steady;
            level += steady;
            if (distance < 0) {
                rising++;
            } else if (distance > 0) {
                falling++;
            }
            vEnd += distance * ends[j];
            aucMinutes += distance * areas[j];
        }
        vEnd += level;
        aucMinutes += level * h;
        const vStart = valueAtPoint(i);
        if (rising === 0 || falling === 0) {
            // Every term moves the same way: the curve has no turn here.
            addBandTimes(bandMinutes, zones, () => intervalSum(curve, i), 0, h, vStart, vEnd);
        } else {
            const sum = intervalSum(curve, i);
            const cuts = [0, ...rootsInside(derivativeOf(sum), 0, h), h];
            let vPrev = vStart;
            for (let c = 1; c < cuts.length; c++) {
                const v = c === cuts.length - 1 ? vEnd : sumAt(sum, cuts[c]);
                if (c < cuts.length - 1 && v > peak) {
                    peak = v;
                    peakTime = times[i] + cuts[c];
                }
                addBandTimes(bandMinutes, zones, () => sum, cuts[c - 1], cuts[c], vPrev, v);
                vPrev = v;
            }
        }
        const next = valueAtPoint(i + 1);
        if (next > peak) {
            peak = next;
            peakTime = times[i + 1];
        }
    }
    return { peak, peakTime, last: valueAtPoint(times.length - 1), auc: aucMinutes / 60, bandMinutes };
}

/**
 * The ketamine the timeline gives: the boluses plus what each interval's rate
 * delivers over it. { doseMg, doseMgKg }, both null when no weight can carry
 * a dose per kilogram.
 */
export function givenDose(timeline, weightKg, infusionUnit) {
    if (!(weightKg > 0)) {
        return { doseMg: null, doseMgKg: null };
    }
    let doseMg = 0;
    for (let i = 0; i < timeline.length; i++) {
        if (timeline[i].bolusMg > 0) {
            doseMg += timeline[i].bolusMg;
        }
        if (i > 0) {
            const dt = timeline[i].time - timeline[i - 1].time;
            doseMg += infusionRateToMgKgPerMin(timeline[i].infusionRate, infusionUnit, weightKg) * weightKg * dt;
        }
    }
    return { doseMg, doseMgKg: doseMg / weightKg };
}

/**
 * The level a case's fall is timed to when none was chosen: the lower bound
 * of the psychedelic band of `mode`.
 */
export function defaultDecrementLevel(mode) {
    const zones = (CLINICAL_THRESHOLDS[mode] || CLINICAL_THRESHOLDS[MODES.ESKETAMINE]).zones;
    return zones.find((zone) => zone.zoneKey === 'psychedelic').min;
}

/**
 * The summary of a case: `timeline` the events as they ran, `models` the
 * ticked entries of the model list ({ key, field, model }), `mode` the drug
 * mode whose bands count, `level` the ng/mL whose fall is timed (the mode's
 * default when not given). Gives { models: [{ key, field, peak, peakTime,
 * last, auc, bands: { zoneKey: minutes }, enter: { zoneKey: min },
 * leave: { zoneKey: min or null }, fallsBelow }], doseMg, doseMgKg, level,
 * end (the last point's time), curves: { field: curve } }.
 */
export function summarizeCase({ timeline, weightKg, infusionUnit, models, mode, level }) {
    const zones = (CLINICAL_THRESHOLDS[mode] || CLINICAL_THRESHOLDS[MODES.ESKETAMINE]).zones;
    const decrementLevel = level > 0 && Number.isFinite(level) ? level : defaultDecrementLevel(mode);
    const curves = {};
    const rows = models.map(({ key, field, model }) => {
        const curve = modelCurve(model, timeline, weightKg, infusionUnit);
        curves[field] = curve;
        const { bandMinutes, ...figures } = curveFigures(curve, zones);
        const bands = Object.fromEntries(zones.map((zone, z) => [zone.zoneKey, bandMinutes[z]]));
        return { key, field, ...figures, bands, ...bandTimes(curve, zones), fallsBelow: fallsBelow(curve, decrementLevel) };
    });
    const end = timeline.length > 0 ? timeline[timeline.length - 1].time : 0;
    return { models: rows, ...givenDose(timeline, weightKg, infusionUnit), level: decrementLevel, end, curves };
}
