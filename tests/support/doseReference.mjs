// An independent computation of the models' concentrations for the tests:
// straight from each model's definition, a bolus of D mg at W kg giving
// (D ÷ W ÷ refDose) × Σ coefficient·e^(−k·t), and a constant infusion the
// integral of the same over its interval, every dose superposed. Nothing here
// comes from the engine: the constants are the published ones, written again.

export const REFERENCE_MODELS = Object.freeze({
    domino: { refDose: 2, terms: [[14300, 1.35167], [2340, 0.09517], [197, 0.00378]] },
    clements: { refDose: 0.25, terms: [[108, 0.0394], [39, 0.0038]] },
    kamp: { refDose: 0.5, terms: [[1332, 0.24658], [155, 0.03845], [69, 0.00409]] },
});

// A rate in its unit as mg/kg/min; nothing given, 0 or less, is no infusion.
export function rateMgKgMin(rate, unit, weightKg) {
    if (!(rate > 0)) {
        return 0;
    }
    if (unit === 'mcg_kg_min') {
        return rate / 1000;
    }
    if (unit === 'mg_h') {
        return rate / weightKg / 60;
    }
    return rate / 60;
}

function hasRate(value) {
    return value !== null && value !== undefined && value !== '';
}

/**
 * The doses of `rows` ({ time, bolusMg, perfRate }): boluses as { time, mg }
 * and infusions as { start, end, mgKgMin }, the rate entered at a point acting
 * from the previous point to that one, carried until the next entry.
 */
export function doses(rows, unit, weightKg) {
    const boluses = [];
    const infusions = [];
    let inForce = 0;
    rows.forEach((row, i) => {
        if (hasRate(row.perfRate)) {
            inForce = Number(row.perfRate);
        }
        if (i > 0) {
            const mgKgMin = rateMgKgMin(inForce, unit, weightKg);
            if (mgKgMin > 0) {
                infusions.push({ start: rows[i - 1].time, end: row.time, mgKgMin });
            }
        }
        if (row.bolusMg > 0) {
            boluses.push({ time: row.time, mg: row.bolusMg });
        }
    });
    return { boluses, infusions };
}

/** Cp in ng/mL, unrounded, at each row's time (a bolus there included). */
export function referenceCp(rows, { model, unit, weightKg }) {
    const { refDose, terms } = REFERENCE_MODELS[model];
    const { boluses, infusions } = doses(rows, unit, weightKg);
    return rows.map(({ time }) => {
        let cp = 0;
        for (const { time: at, mg } of boluses) {
            if (at <= time) {
                for (const [c, k] of terms) {
                    cp += (mg / weightKg / refDose) * c * Math.exp(-k * (time - at));
                }
            }
        }
        for (const { start, end, mgKgMin } of infusions) {
            if (end <= time) {
                for (const [c, k] of terms) {
                    cp += (mgKgMin / refDose) * (c / k) * (Math.exp(-k * (time - end)) - Math.exp(-k * (time - start)));
                }
            }
        }
        return cp;
    });
}

/** The Cp at the moment of a lone bolus of `mg`: what one syringe step adds. */
export function bolusPeak(mg, { model, weightKg }) {
    const { refDose, terms } = REFERENCE_MODELS[model];
    return terms.reduce((total, [c]) => total + (mg / weightKg / refDose) * c, 0);
}

/**
 * Cp in ng/mL at any time `t` (minutes), not only at the rows' times: each
 * bolus given by then, and each infusion over the part of its interval
 * before `t`, integrated from the definition.
 */
export function referenceCpAt(rows, { model, unit, weightKg }, t) {
    const { refDose, terms } = REFERENCE_MODELS[model];
    const { boluses, infusions } = doses(rows, unit, weightKg);
    let cp = 0;
    for (const { time: at, mg } of boluses) {
        if (at <= t) {
            for (const [c, k] of terms) {
                cp += (mg / weightKg / refDose) * c * Math.exp(-k * (t - at));
            }
        }
    }
    for (const { start, end, mgKgMin } of infusions) {
        if (start < t) {
            const stop = Math.min(end, t);
            for (const [c, k] of terms) {
                cp += (mgKgMin / refDose) * (c / k) * (Math.exp(-k * (t - stop)) - Math.exp(-k * (t - start)));
            }
        }
    }
    return cp;
}
