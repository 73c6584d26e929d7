// Sums of exponentials, f(τ) = Σ b·e^(−λτ) over terms { b, l } with distinct
// rate constants l ≥ 0: between two points of a timeline every model's
// concentration, its slope and its distance to a band's bound are such sums.
// Their roots on an interval are found exactly enough for the summary (far
// below a second) without sampling: a sum of n terms has at most n − 1 roots,
// and the roots of its derivative (a sum of one term less, once the slowest
// term is factored out) cut the interval into pieces where it is monotone.

export function sumAt(terms, tau) {
    let value = 0;
    for (const term of terms) {
        value += term.l === 0 ? term.b : term.b * Math.exp(-term.l * tau);
    }
    return value;
}

/** The sum's derivative with respect to τ, as a sum of the same kind. */
export function derivativeOf(terms) {
    const derivative = [];
    for (const term of terms) {
        if (term.l !== 0 && term.b !== 0) {
            derivative.push({ b: -term.l * term.b, l: term.l });
        }
    }
    return derivative;
}

// The one root of a function that changes sign over [lo, hi] and is monotone
// there: bisection until the bracket stops shrinking in double precision.
function bisect(terms, lo, hi, fLo) {
    let a = lo;
    let b = hi;
    let fa = fLo;
    for (let i = 0; i < 200; i++) {
        const mid = 0.5 * (a + b);
        if (mid <= a || mid >= b) {
            break;
        }
        const fm = sumAt(terms, mid);
        if (fm === 0) {
            return mid;
        }
        if (fm < 0 === fa < 0) {
            a = mid;
            fa = fm;
        } else {
            b = mid;
        }
    }
    return 0.5 * (a + b);
}

/** The roots of the sum strictly inside (lo, hi), in increasing order. */
export function rootsInside(terms, lo, hi) {
    const live = terms.filter((term) => term.b !== 0);
    if (live.length < 2 || !(hi > lo) || live.every((term) => term.b > 0) || live.every((term) => term.b < 0)) {
        // A single exponential never vanishes, nor does a sum of terms of one
        // sign; an empty sum is 0 everywhere and has no root worth naming.
        return [];
    }
    if (live.length === 2) {
        const [p, q] = live;
        const ratio = -q.b / p.b;
        if (!(ratio > 0) || p.l === q.l) {
            return [];
        }
        // p.b·e^(−p.l τ) = −q.b·e^(−q.l τ)  ⇔  e^((q.l − p.l) τ) = ratio
        const tau = Math.log(ratio) / (q.l - p.l);
        return tau > lo && tau < hi ? [tau] : [];
    }
    // e^(λ0 τ)·f(τ), λ0 the slowest rate, has the roots of f; its derivative
    // has one term less.
    const slowest = Math.min(...live.map((term) => term.l));
    const shifted = live
        .filter((term) => term.l !== slowest)
        .map((term) => ({ b: -(term.l - slowest) * term.b, l: term.l - slowest }));
    const cuts = [lo, ...rootsInside(shifted, lo, hi), hi];
    const roots = [];
    let fPrev = sumAt(live, lo);
    for (let i = 1; i < cuts.length; i++) {
        const fNext = sumAt(live, cuts[i]);
        if (fNext === 0 && i < cuts.length - 1) {
            roots.push(cuts[i]);
        } else if (fPrev !== 0 && fNext !== 0 && fPrev < 0 !== fNext < 0) {
            roots.push(bisect(live, cuts[i - 1], cuts[i], fPrev));
        }
        fPrev = fNext;
    }
    return roots;
}
