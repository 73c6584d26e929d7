// An independent reckoning of a case from the models' definition, for
// checking the figures the workspace derives: nothing here comes from the
// page's modules. After a bolus of D mg to W kg, Cp(t) = D/W/refDose ×
// (A·e^(−αt) + B·e^(−βt) + C·e^(−γt)) (no third term when γ is 0); a constant
// infusion adds the integral of the same response over the time it ran; the
// whole case is the superposition of its boluses and infusions. Peaks and
// band crossings are found by dense sampling and bisection, the area by
// Gauss–Legendre quadrature.

export const MODELS = {
    DOMINO: { refDose: 2.0, A: 14300, alpha: 1.35167, B: 2340, beta: 0.09517, C: 197, gamma: 0.00378 },
    CLEMENTS: { refDose: 0.25, A: 108, alpha: 0.0394, B: 39, beta: 0.0038, C: 0, gamma: 0 },
    KAMP: { refDose: 0.5, A: 1332, alpha: 0.24658, B: 155, beta: 0.03845, C: 69, gamma: 0.00409 },
};

// Lower bounds of the seven bands, esketamine; racemic ketamine doubles them.
const ESKETAMINE_BOUNDS = [0, 10, 50, 150, 350, 500, 1000];
export const BAND_KEYS = ['inactive', 'anti_hyperalgesic', 'analgesia', 'psychedelic', 'emergence', 'narcosis', 'excessive'];

export function bandBounds(mode) {
    return ESKETAMINE_BOUNDS.map((bound) => (mode === 'RACEMIQUE' ? 2 * bound : bound));
}

// A rate in its unit as mg/kg/min; nothing for a rate at or below 0.
function rateMgKgMin(rate, unit, weightKg) {
    if (!(rate > 0)) {
        return 0;
    }
    if (unit === 'mcg_kg_min') {
        return rate / 1000;
    }
    if (unit === 'mg_h') {
        return rate / 60 / weightKg;
    }
    return rate / 60;
}

/**
 * The case as doses: `points` [{ time, bolusMg?, perfRate? }] at every point
 * of the timeline (perfRate only where one was entered). A rate entered at a
 * point holds until the next entry and acts over each interval that ends
 * where it is in force. Gives { times, boluses: [{ time, mg }], infusions:
 * [{ from, to, mgKgMin }] }.
 */
export function dosesOf({ times, entries, weightKg, unit }) {
    const byTime = new Map(entries.map((entry) => [entry.time, entry]));
    const boluses = [];
    const infusions = [];
    let rate = 0;
    times.forEach((time, i) => {
        const entry = byTime.get(time) || {};
        if (entry.perfRate !== undefined) {
            rate = entry.perfRate;
        }
        if (i > 0 && rate > 0) {
            infusions.push({ from: times[i - 1], to: time, mgKgMin: rateMgKgMin(rate, unit, weightKg) });
        }
        if (entry.bolusMg > 0) {
            boluses.push({ time, mg: entry.bolusMg });
        }
    });
    return { times, boluses, infusions };
}

function response(model, s) {
    let value = model.A * Math.exp(-model.alpha * s) + model.B * Math.exp(-model.beta * s);
    if (model.gamma !== 0) {
        value += model.C * Math.exp(-model.gamma * s);
    }
    return value;
}

// ∫ response over lags [s0, s1].
function responseIntegral(model, s0, s1) {
    const part = (coef, k) => (coef / k) * (Math.exp(-k * s0) - Math.exp(-k * s1));
    let value = part(model.A, model.alpha) + part(model.B, model.beta);
    if (model.gamma !== 0) {
        value += part(model.C, model.gamma);
    }
    return value;
}

/** Cp at t; `after` counts a bolus given at t itself. */
export function cpAt(model, doses, weightKg, t, after = true) {
    let cp = 0;
    for (const { time, mg } of doses.boluses) {
        if (time < t || (after && time === t)) {
            cp += (mg / weightKg / model.refDose) * response(model, t - time);
        }
    }
    for (const { from, to, mgKgMin } of doses.infusions) {
        if (t > from) {
            const end = Math.min(to, t);
            cp += (mgKgMin / model.refDose) * responseIntegral(model, t - end, t - from);
        }
    }
    return cp;
}

// One sample a second, and never fewer than 60 an interval.
const samplesFor = (minutes) => Math.max(60, Math.ceil(minutes * 60));

// The value of Cp inside interval [a, b]: from just after a's bolus to just
// before b's.
function inside(model, doses, weightKg, a, b) {
    return (t) => cpAt(model, doses, weightKg, t, t <= a ? true : t < b);
}

function bisectRoot(f, lo, hi) {
    let a = lo;
    let b = hi;
    const fa = f(a);
    for (let i = 0; i < 100; i++) {
        const mid = (a + b) / 2;
        if (f(mid) < 0 === fa < 0) {
            a = mid;
        } else {
            b = mid;
        }
    }
    return (a + b) / 2;
}

// The maximum of a smooth f near a sampled maximum, by golden sections.
function refineMax(f, lo, hi) {
    const g = (Math.sqrt(5) - 1) / 2;
    let a = lo;
    let b = hi;
    for (let i = 0; i < 120; i++) {
        const c = b - g * (b - a);
        const d = a + g * (b - a);
        if (f(c) >= f(d)) {
            b = d;
        } else {
            a = c;
        }
    }
    const t = (a + b) / 2;
    return { t, value: f(t) };
}

// Gauss–Legendre nodes and weights, 8 points on [−1, 1].
const GL = [
    [0.1834346424956498, 0.362683783378362],
    [0.525532409916329, 0.3137066458778873],
    [0.7966664774136267, 0.2223810344533745],
    [0.9602898564975363, 0.1012285362903763],
];

function integrate(f, a, b, pieces) {
    let total = 0;
    const h = (b - a) / pieces;
    for (let p = 0; p < pieces; p++) {
        const mid = a + (p + 0.5) * h;
        for (const [x, w] of GL) {
            total += w * (f(mid - (x * h) / 2) + f(mid + (x * h) / 2));
        }
    }
    return (total * h) / 2;
}

/**
 * The figures of one model over the case: peak and its time, Cp at the last
 * point, AUC in ng·h/mL, minutes in each band of `mode`.
 */
export function referenceFigures(modelKey, doses, weightKg, mode) {
    const model = MODELS[modelKey];
    const { times } = doses;
    const bounds = bandBounds(mode);
    const bandOf = (v) => bounds.reduce((band, bound, i) => (v >= bound ? i : band), 0);
    const minutes = bounds.map(() => 0);
    let peak = cpAt(model, doses, weightKg, times[0]);
    let peakTime = times[0];
    let aucMinutes = 0;
    for (let i = 0; i + 1 < times.length; i++) {
        const a = times[i];
        const b = times[i + 1];
        const f = inside(model, doses, weightKg, a, b);
        const SAMPLES_PER_INTERVAL = samplesFor(b - a);
        const step = (b - a) / SAMPLES_PER_INTERVAL;
        const samples = [];
        for (let n = 0; n <= SAMPLES_PER_INTERVAL; n++) {
            const t = n === SAMPLES_PER_INTERVAL ? b : a + n * step;
            samples.push({ t, v: f(t) });
        }
        // Peaks: a sampled maximum inside the interval, refined.
        for (let n = 1; n < SAMPLES_PER_INTERVAL; n++) {
            if (samples[n].v > samples[n - 1].v && samples[n].v >= samples[n + 1].v) {
                const top = refineMax(f, samples[n - 1].t, samples[n + 1].t);
                if (top.value > peak + 1e-9) {
                    peak = top.value;
                    peakTime = top.t;
                }
            }
        }
        const after = cpAt(model, doses, weightKg, b, true);
        if (after > peak + 1e-9) {
            peak = after;
            peakTime = b;
        }
        // Band times: every crossing of a bound between samples, refined.
        const cuts = [a, b];
        for (let n = 0; n < SAMPLES_PER_INTERVAL; n++) {
            for (const bound of bounds.slice(1)) {
                const d0 = samples[n].v - bound;
                const d1 = samples[n + 1].v - bound;
                if (d0 < 0 !== d1 < 0) {
                    cuts.push(bisectRoot((t) => f(t) - bound, samples[n].t, samples[n + 1].t));
                }
            }
        }
        cuts.sort((x, y) => x - y);
        for (let c = 0; c + 1 < cuts.length; c++) {
            minutes[bandOf(f((cuts[c] + cuts[c + 1]) / 2))] += cuts[c + 1] - cuts[c];
        }
        aucMinutes += integrate(f, a, b, 64);
    }
    return {
        peak,
        peakTime,
        last: cpAt(model, doses, weightKg, times[times.length - 1]),
        auc: aucMinutes / 60,
        bands: Object.fromEntries(BAND_KEYS.map((key, i) => [key, minutes[i]])),
    };
}

/** The ketamine given, in mg and mg/kg. */
export function referenceDose(doses, weightKg) {
    let mg = doses.boluses.reduce((total, bolus) => total + bolus.mg, 0);
    for (const { from, to, mgKgMin } of doses.infusions) {
        mg += mgKgMin * weightKg * (to - from);
    }
    return { doseMg: mg, doseMgKg: mg / weightKg };
}

// The band of each stretch of the continuous curve over the timeline, from
// samples a second apart and the bounds' crossings between them refined by
// bisection: [{ time, band }] each time the band changes; `bounds` ascending
// lower bounds. The last point's own value closes the list.
function bandSequence(model, doses, weightKg, bounds) {
    const { times } = doses;
    const bandOf = (v) => bounds.reduce((band, bound, i) => (v >= bound ? i : band), 0);
    const sequence = [];
    const note = (time, band) => {
        if (sequence.length === 0 || sequence[sequence.length - 1].band !== band) {
            sequence.push({ time, band });
        }
    };
    for (let i = 0; i + 1 < times.length; i++) {
        const a = times[i];
        const b = times[i + 1];
        const f = inside(model, doses, weightKg, a, b);
        const n = samplesFor(b - a);
        const cuts = [a, b];
        let previous = f(a);
        for (let s = 1; s <= n; s++) {
            const t0 = a + ((s - 1) * (b - a)) / n;
            const t1 = s === n ? b : a + (s * (b - a)) / n;
            const value = f(t1);
            for (const bound of bounds.slice(1)) {
                if (previous - bound < 0 !== value - bound < 0) {
                    cuts.push(bisectRoot((t) => f(t) - bound, t0, t1));
                }
            }
            previous = value;
        }
        cuts.sort((x, y) => x - y);
        for (let c = 0; c + 1 < cuts.length; c++) {
            if (cuts[c + 1] > cuts[c]) {
                note(cuts[c], bandOf(f((cuts[c] + cuts[c + 1]) / 2)));
            }
        }
    }
    const last = times[times.length - 1];
    note(last, bandOf(cpAt(model, doses, weightKg, last)));
    return sequence;
}

/**
 * When one model's curve enters each band of `mode` and ends its last stay
 * there (null while still in it at the last point), and the last time it
 * falls below `level` ng/mL, undosed past the last point if need be (null
 * when it is never at or above it).
 */
export function referenceBandTimes(modelKey, doses, weightKg, mode, level) {
    const model = MODELS[modelKey];
    const enter = {};
    const leave = {};
    const bands = bandSequence(model, doses, weightKg, bandBounds(mode));
    bands.forEach(({ time, band }, n) => {
        if (!(BAND_KEYS[band] in enter)) {
            enter[BAND_KEYS[band]] = time;
        }
        if (n > 0) {
            leave[BAND_KEYS[bands[n - 1].band]] = time;
        }
    });
    leave[BAND_KEYS[bands[bands.length - 1].band]] = null;
    const sides = bandSequence(model, doses, weightKg, [-Infinity, level]);
    let fallsBelow = null;
    if (sides.some((side) => side.band === 1)) {
        const last = sides[sides.length - 1];
        if (last.band === 0) {
            fallsBelow = last.time;
        } else {
            // Undosed past the end: a second at a time until below, then bisection.
            const end = doses.times[doses.times.length - 1];
            const f = (t) => cpAt(model, doses, weightKg, t) - level;
            let t = end;
            while (f(t + 1 / 60) >= 0) {
                t += 1 / 60;
            }
            fallsBelow = bisectRoot(f, t, t + 1 / 60);
        }
    }
    return { enter, leave, fallsBelow };
}
