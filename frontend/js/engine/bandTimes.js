// When a curve enters and leaves each band, and when it falls below a level
// for good: the questions of a recovery room. Read from the engine's exact
// curve between points (roots of sums of exponentials), never from the
// points, so a band crossed between two points is found at its time. At a
// bolus the curve is the value just after it: its jump enters the band it
// lands in at the bolus's time and passes through the bands between without
// being in them. Pure functions over plain data.

import { derivativeOf, rootsInside, sumAt } from './exponentialSums.js';
import { intervalSum } from './intervalSum.js';

// The band of a value among ascending lower bounds; a bound belongs to the
// band above it.
function bandOf(bounds, value) {
    for (let z = bounds.length - 1; z > 0; z--) {
        if (value >= bounds[z]) {
            return z;
        }
    }
    return 0;
}

function pointValue(curve, i) {
    let total = 0;
    for (const value of curve.states[i]) {
        total += value;
    }
    return total;
}

function shiftedBy(sum, constant) {
    const shifted = sum.map((term) => ({ ...term }));
    const flat = shifted.find((term) => term.l === 0);
    if (flat) {
        flat.b -= constant;
    } else {
        shifted.push({ b: -constant, l: 0 });
    }
    return shifted;
}

// Whether every moving term of a sum goes the same way: no turn inside.
function isMonotone(sum) {
    let up = false;
    let down = false;
    for (const { b, l } of sum) {
        if (l !== 0 && b > 0) {
            down = true;
        } else if (l !== 0 && b < 0) {
            up = true;
        }
    }
    return !(up && down);
}

/**
 * The band the curve is in over its timeline, as the times it changes band:
 * [{ time, band }] in time order, the first at the curve's first point;
 * `bounds` the bands' ascending lower bounds. A stay of no length (a bound
 * merely touched) is no stay.
 */
export function bandChanges(curve, bounds) {
    const { times } = curve;
    const changes = [];
    const enter = (time, band) => {
        if (changes.length > 0 && changes[changes.length - 1].time === time) {
            changes.pop();
        }
        if (changes.length === 0 || changes[changes.length - 1].band !== band) {
            changes.push({ time, band });
        }
    };
    // A stretch [a, b] after point start where the curve is monotone, from va to vb.
    const walk = (start, sum, a, b, va, vb) => {
        const low = Math.min(va, vb);
        const high = Math.max(va, vb);
        const crossed = [];
        for (let z = 1; z < bounds.length; z++) {
            if (bounds[z] > low && bounds[z] < high) {
                crossed.push(z);
            }
        }
        if (crossed.length === 0) {
            enter(start + a, bandOf(bounds, (va + vb) / 2));
            return;
        }
        const rising = va <= vb;
        if (!rising) {
            crossed.reverse();
        }
        enter(start + a, bandOf(bounds, (va + bounds[crossed[0]]) / 2));
        let from = a;
        for (const z of crossed) {
            const [at] = rootsInside(shiftedBy(sum, bounds[z]), a, b);
            from = at === undefined ? from : Math.max(from, at);
            enter(start + from, rising ? z : z - 1);
        }
    };
    for (let i = 0; i + 1 < times.length; i++) {
        const h = times[i + 1] - times[i];
        const sum = intervalSum(curve, i);
        const vStart = pointValue(curve, i);
        const vEnd = sumAt(sum, h);
        if (isMonotone(sum)) {
            walk(times[i], sum, 0, h, vStart, vEnd);
            continue;
        }
        const cuts = [0, ...rootsInside(derivativeOf(sum), 0, h), h];
        let vPrev = vStart;
        for (let c = 1; c < cuts.length; c++) {
            const v = c === cuts.length - 1 ? vEnd : sumAt(sum, cuts[c]);
            walk(times[i], sum, cuts[c - 1], cuts[c], vPrev, v);
            vPrev = v;
        }
    }
    if (times.length > 0) {
        // The last point's own value: a bolus there lands where it lands.
        const last = times.length - 1;
        const band = bandOf(bounds, pointValue(curve, last));
        if (changes.length === 0 || changes[changes.length - 1].band !== band) {
            changes.push({ time: times[last], band });
        }
    }
    return changes;
}

/**
 * For each of `zones` (zone records, ascending) the curve reaches: `enter`,
 * the first time it is in the band, and `leave`, the end of its last stay
 * there, null while it is still there at the last point. Bands never reached
 * are in neither.
 */
export function bandTimes(curve, zones) {
    const changes = bandChanges(
        curve,
        zones.map((zone) => zone.min),
    );
    const enter = {};
    const leave = {};
    changes.forEach(({ time, band }, n) => {
        const key = zones[band].zoneKey;
        if (!(key in enter)) {
            enter[key] = time;
        }
        if (n > 0) {
            leave[zones[changes[n - 1].band].zoneKey] = time;
        }
    });
    if (changes.length > 0) {
        leave[zones[changes[changes.length - 1].band].zoneKey] = null;
    }
    return { enter, leave };
}

// Far past any fall a model's slowest term allows (its half-life is hours).
const LONGEST_WAIT_MIN = 1e7;

/**
 * The last time the curve falls below `level` (ng/mL): from the timeline
 * when it ends below it, otherwise from the curve decaying undosed past the
 * last point. Null when the curve is never at or above the level, or no
 * positive level is given.
 */
export function fallsBelow(curve, level) {
    if (!(level > 0) || !Number.isFinite(level)) {
        return null;
    }
    const changes = bandChanges(curve, [-Infinity, level]);
    if (!changes.some((change) => change.band === 1)) {
        return null;
    }
    const last = changes[changes.length - 1];
    if (last.band === 0) {
        return last.time;
    }
    const end = curve.times.length - 1;
    const above = shiftedBy(intervalSum(curve, end), level);
    let horizon = 1;
    while (sumAt(above, horizon) >= 0 && horizon < LONGEST_WAIT_MIN) {
        horizon *= 2;
    }
    if (sumAt(above, horizon) >= 0) {
        return null;
    }
    const [at] = rootsInside(above, 0, horizon);
    return curve.times[end] + (at === undefined ? 0 : at);
}
