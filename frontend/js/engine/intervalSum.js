// A model's curve between two of its points as a sum of exponentials, the
// form every figure of the summary finds its roots and turns in.

/**
 * Cp over interval i of a curve (engine/caseSummary.js, modelCurve), or past
 * its last point with no more dosing, in the time since the interval's start:
 * each term's distance to the steady level the interval's rate holds it at
 * decays, plus the steady levels themselves.
 */
export function intervalSum(curve, i) {
    const rate = i < curve.rates.length ? curve.rates[i] : 0;
    const state = curve.states[i];
    const sum = [];
    let level = 0;
    curve.terms.forEach(({ c, k }, j) => {
        const steady = (c / k) * rate;
        level += steady;
        sum.push({ b: state[j] - steady, l: k });
    });
    if (level !== 0) {
        sum.push({ b: level, l: 0 });
    }
    return sum;
}
