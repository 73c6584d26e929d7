// Pharmacokinetic engine: the dosing timeline, the three ketamine models, the
// exact recursive simulation, the drug modes with their effect zones, and the
// calculator's unit conversions. Pure functions over plain data: no DOM, so the
// same module runs in the page and under Node.

export const APP_VERSION = '1.0.0';

export const INFUSION_UNITS = Object.freeze({
    MG_KG_H: 'mg_kg_h',
    MCG_KG_MIN: 'mcg_kg_min',
    MG_H: 'mg_h',
});

// Key order is the order curves are drawn and columns are listed everywhere.
export const PK_MODELS = Object.freeze({
    DOMINO: Object.freeze({
        name: 'Domino (1982)',
        refDose: 2.0,
        A: 14300,
        alpha: 1.35167,
        B: 2340,
        beta: 0.09517,
        C: 197,
        gamma: 0.00378,
        color: '#ff9933',
    }),
    CLEMENTS: Object.freeze({
        name: 'Clements (1981)',
        refDose: 0.25,
        A: 108,
        alpha: 0.0394,
        B: 39,
        beta: 0.0038,
        C: 0,
        gamma: 0,
        color: '#6ec46c',
    }),
    KAMP: Object.freeze({
        name: 'Kamp (2020)',
        refDose: 0.5,
        A: 1332,
        alpha: 0.24658,
        B: 155,
        beta: 0.03845,
        C: 69,
        gamma: 0.00409,
        color: '#4fafe3',
    }),
});

export const MODES = Object.freeze({
    ESKETAMINE: 'ESKETAMINE',
    RACEMIQUE: 'RACEMIQUE',
});

// Colours belong to the zones, not to the interface theme.
const ZONE_STYLES = [
    { zoneKey: 'inactive', color: '#a0aa92', textHex: '#2a3110' },
    { zoneKey: 'anti_hyperalgesic', color: '#9eb062', textHex: '#243f11' },
    { zoneKey: 'analgesia', color: '#ae8b24', textHex: '#442900' },
    { zoneKey: 'psychedelic', color: '#9a4697', textHex: '#2e072a' },
    { zoneKey: 'emergence', color: '#368ea6', textHex: '#002734' },
    { zoneKey: 'narcosis', color: '#086d9f', textHex: '#ffffff' },
    { zoneKey: 'excessive', color: '#bb3737', textHex: '#ffffff' },
];

// Esketamine bounds; racemic ketamine is half as potent, so every bound doubles.
const ESKETAMINE_BOUNDS = [0, 10, 50, 150, 350, 500, 1000, Infinity];

function buildZones(scale) {
    return Object.freeze(
        ZONE_STYLES.map((style, i) =>
            Object.freeze({
                zoneKey: style.zoneKey,
                min: ESKETAMINE_BOUNDS[i] * scale,
                max: ESKETAMINE_BOUNDS[i + 1] * scale,
                color: style.color,
                textHex: style.textHex,
            }),
        ),
    );
}

export const CLINICAL_THRESHOLDS = Object.freeze({
    [MODES.ESKETAMINE]: Object.freeze({ maxScale: 500, zones: buildZones(1) }),
    [MODES.RACEMIQUE]: Object.freeze({ maxScale: 1000, zones: buildZones(2) }),
});

// The workspace's one rule for reading a number: leading white space, then the
// longest decimal prefix (or "Infinity"); anything else is not a number.
// parseFloat implements exactly that grammar, and a number passes unchanged.
export function parseNumber(value) {
    if (typeof value === 'number') {
        return value;
    }
    if (value === null || value === undefined) {
        return NaN;
    }
    return parseFloat(String(value));
}

// The weight used wherever none can be read.
export const DEFAULT_WEIGHT_KG = 70;

// Below this (in either sign) a weight is a slip, not a patient: dividing
// doses by it gives concentrations past anything a chart or a report can say.
export const MIN_WEIGHT_KG = 0.1;

// Whether a weight read from a field is one the simulation can use as it is:
// finite, and not next to zero. A negative one is usable (it simulates as
// zeros); 0 and not a number are not.
export function isUsableWeight(weight) {
    return typeof weight === 'number' && Number.isFinite(weight) && Math.abs(weight) >= MIN_WEIGHT_KG;
}

// A weight that reads as not a number, as 0, as infinite or next to zero is
// the default; a negative one is kept (it simulates as zeros).
export function weightOrDefault(weight) {
    return isUsableWeight(weight) ? weight : DEFAULT_WEIGHT_KG;
}

// What a user typed in any numeric field: blanks at both ends dropped and the
// first comma read as the decimal mark, since French users write 2,5 for 2.5;
// a second comma ends the number ("1,5,2" is 1.5).
export function readDecimalText(text) {
    if (typeof text === 'number') {
        return text;
    }
    if (text === null || text === undefined) {
        return NaN;
    }
    return parseNumber(String(text).trim().replace(',', '.'));
}

// Shortest decimal text that reads back as the same double.
export function formatNumber(value) {
    return String(value);
}

export function hasRateEntry(perfRate) {
    return perfRate !== null && perfRate !== undefined && perfRate !== '';
}

// Carries the last entered rate forward over rows without an entry of their own.
export function processTimelineEvents(timelineInputs) {
    let rateInForce = 0;
    return timelineInputs.map((row) => {
        const isExplicit = hasRateEntry(row.perfRate);
        if (isExplicit) {
            const rate = parseNumber(row.perfRate);
            rateInForce = Number.isNaN(rate) ? 0 : rate;
        }
        const bolus = parseNumber(row.bolusMg);
        return {
            time: row.time,
            bolusMg: Number.isNaN(bolus) || bolus === 0 ? 0 : bolus,
            infusionRate: rateInForce,
            isExplicit,
        };
    });
}

export function infusionRateToMgKgPerMin(rate, unit, weightKg) {
    if (!(rate > 0)) {
        return 0;
    }
    switch (unit) {
    case INFUSION_UNITS.MCG_KG_MIN:
        return rate / 1000;
    case INFUSION_UNITS.MG_H:
        return weightKg > 0 ? rate / weightKg / 60 : 0;
    default:
        return rate / 60;
    }
}

// Advances one exponential term over an interval under a constant infusion:
// the exact solution, so results do not depend on the spacing of the points.
function advanceTerm(state, coefficient, rateConstant, dt, rate) {
    const decay = Math.exp(-rateConstant * dt);
    return decay * state + (coefficient / rateConstant) * (1 - decay) * rate;
}

export function generateSimulationData({
    model,
    weightKg,
    timelineInputs,
    infusionUnit = INFUSION_UNITS.MG_KG_H,
}) {
    const events = processTimelineEvents(timelineInputs);
    if (!(weightKg > 0) || !model.refDose) {
        return events.map((event) => ({ time: event.time, cp: 0 }));
    }

    const { refDose, A, alpha, B, beta, C, gamma } = model;
    const hasThirdTerm = gamma !== 0;
    let x1 = 0;
    let x2 = 0;
    let x3 = 0;
    const points = new Array(events.length);

    for (let i = 0; i < events.length; i++) {
        const event = events[i];
        if (event.bolusMg > 0) {
            const s = event.bolusMg / weightKg / refDose;
            x1 += A * s;
            x2 += B * s;
            if (hasThirdTerm) {
                x3 += C * s;
            }
        }
        // Math.round takes exact halves upward, also for negative values.
        points[i] = { time: event.time, cp: Math.round(x1 + x2 + x3) };

        if (i === events.length - 1) {
            break;
        }
        const next = events[i + 1];
        const dt = next.time - event.time;
        // The rate in force at an interval's end point acts over that interval.
        const rate = infusionRateToMgKgPerMin(next.infusionRate, infusionUnit, weightKg) / refDose;
        x1 = advanceTerm(x1, A, alpha, dt, rate);
        x2 = advanceTerm(x2, B, beta, dt, rate);
        if (hasThirdTerm) {
            x3 = advanceTerm(x3, C, gamma, dt, rate);
        }
    }
    return points;
}

export const CalculatorEngine = Object.freeze({
    mgKgHToMicrogKgMin(mgKgH) {
        return (mgKgH * 1000) / 60;
    },
    microgKgMinToMgKgH(microg) {
        return (microg * 60) / 1000;
    },
});
