// The syringe a pump runs: its concentration (mg/mL) and, optionally, its
// volume (mL). With one set, each bolus is also a volume to push and each
// rate a pump setting in mL/h, taken from the rate in force in the case's unit
// at the case's weight. Pure functions over plain data.
import { INFUSION_UNITS, formatNumber } from '../pkCore.js';

// Far above any ketamine preparation, and any syringe or bag a pump holds.
export const MAX_SYRINGE_MG_PER_ML = 1000;
export const MAX_SYRINGE_VOLUME_ML = 1000;
// The concentrations and volumes the fields offer.
export const COMMON_CONCENTRATIONS = Object.freeze([1, 2, 5, 10, 50]);
export const COMMON_VOLUMES = Object.freeze([20, 50]);
// Volumes are shown to 0.01 mL: a tenth of a pump's step, and fine enough
// for a child's bolus from a strong syringe.
const ML_SCALE = 100;

const isPositive = (value, max) => typeof value === 'number' && Number.isFinite(value) && value > 0 && value <= max;

/** Whether `mgPerMl` is a concentration a syringe can have. */
export function isSyringeConcentration(mgPerMl) {
    return isPositive(mgPerMl, MAX_SYRINGE_MG_PER_ML);
}

/** Whether `volumeMl` is a volume a syringe can hold. */
export function isSyringeVolume(volumeMl) {
    return isPositive(volumeMl, MAX_SYRINGE_VOLUME_ML);
}

/**
 * A syringe record as a case keeps it, or null: { mgPerMl, volumeMl? }, the
 * volume only when it is one. No concentration, no syringe.
 */
export function syringeRecord(mgPerMl, volumeMl) {
    if (!isSyringeConcentration(mgPerMl)) {
        return null;
    }
    return isSyringeVolume(volumeMl) ? { mgPerMl, volumeMl } : { mgPerMl };
}

/** A dose rate in `unit` at this weight as mg/h; what is no dose gives 0. */
export function rateInMgPerHour(rate, unit, weightKg) {
    if (typeof rate !== 'number' || !Number.isFinite(rate) || rate <= 0) {
        return 0;
    }
    switch (unit) {
    case INFUSION_UNITS.MCG_KG_MIN:
        return (rate * weightKg * 60) / 1000;
    case INFUSION_UNITS.MG_H:
        return rate;
    default:
        return rate * weightKg;
    }
}

/** The rate in `unit` that a pump set at `mlPerHour` delivers from this syringe. */
export function rateOfMlPerHour(mlPerHour, mgPerMl, unit, weightKg) {
    const mgPerHour = mlPerHour * mgPerMl;
    switch (unit) {
    case INFUSION_UNITS.MCG_KG_MIN:
        return (mgPerHour * 1000) / 60 / weightKg;
    case INFUSION_UNITS.MG_H:
        return mgPerHour;
    default:
        return mgPerHour / weightKg;
    }
}

/** mg of this syringe as mL, unrounded. */
export function mlOfMg(mg, mgPerMl) {
    return mg / mgPerMl;
}

/** A volume as shown: to 0.01 mL, half up. */
export function shownMl(ml) {
    return Math.round(ml * ML_SCALE) / ML_SCALE;
}

/** A volume or a pump rate as written: to 0.01 mL. */
export function mlText(ml) {
    return formatNumber(shownMl(ml));
}

/**
 * The syringe's figures for a case's timeline events, or null without a
 * syringe: each point's bolus in mL (0 for none) and the rate in force there
 * (acting over the interval that ends at it) in mL/h, unrounded.
 */
export function syringeFigures(syringe, timeline, unit, weightKg) {
    if (!syringe || !isSyringeConcentration(syringe.mgPerMl) || !Array.isArray(timeline)) {
        return null;
    }
    const { mgPerMl } = syringe;
    const points = timeline.map((event) => ({
        bolusMl: event && event.bolusMg > 0 ? mlOfMg(event.bolusMg, mgPerMl) : 0,
        rateMlH: event ? mlOfMg(rateInMgPerHour(event.infusionRate, unit, weightKg), mgPerMl) : 0,
    }));
    return { mgPerMl, volumeMl: isSyringeVolume(syringe.volumeMl) ? syringe.volumeMl : null, points };
}

// ---------------------------------------------------------------- the start clock

/** "HH:MM" read as minutes after midnight, or null when it names no time. */
export function clockMinutes(text) {
    const match = typeof text === 'string' ? /^([01]\d|2[0-3]):([0-5]\d)$/.exec(text) : null;
    return match ? Number(match[1]) * 60 + Number(match[2]) : null;
}

/** The clock time `minutes` after a start of "HH:MM", as HH:MM (past midnight it wraps). */
export function clockAt(startClock, minutes) {
    const start = clockMinutes(startClock);
    if (start === null || !Number.isFinite(minutes)) {
        return null;
    }
    const day = 24 * 60;
    const at = (((start + Math.round(minutes)) % day) + day) % day;
    return `${String(Math.floor(at / 60)).padStart(2, '0')}:${String(at % 60).padStart(2, '0')}`;
}
