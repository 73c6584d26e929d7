// The same infusion in another rate unit: what a change of unit offers to do
// with the rates already entered, and what an infusion entered as a dose over
// a duration is written as. Every written rate is rounded as a pump takes it.
import { INFUSION_UNITS } from '../pkCore.js';
import { rateInMgPerKgPerHour } from './doseLimits.js';
import { roundRate } from './targetPlan.js';

const UNIT_CODES = Object.values(INFUSION_UNITS);

// The units as a pump's display writes them, where a line has no room for more.
export const SHORT_UNIT_NAMES = Object.freeze({
    [INFUSION_UNITS.MG_KG_H]: 'mg/kg/h',
    [INFUSION_UNITS.MCG_KG_MIN]: 'µg/kg/min',
    [INFUSION_UNITS.MG_H]: 'mg/h',
});

/** A rate in mg/kg/h written in `unit` at this weight, unrounded. */
export function rateFromMgPerKgPerHour(mgPerKgPerH, unit, weightKg) {
    switch (unit) {
    case INFUSION_UNITS.MCG_KG_MIN:
        return (mgPerKgPerH * 1000) / 60;
    case INFUSION_UNITS.MG_H:
        return mgPerKgPerH * weightKg;
    default:
        return mgPerKgPerH;
    }
}

/** Whether a rate in one unit can be written in another at this weight. */
export function canConvertRates(fromUnit, toUnit, weightKg) {
    if (fromUnit === toUnit) {
        return true;
    }
    const involvesWeight = fromUnit === INFUSION_UNITS.MG_H || toUnit === INFUSION_UNITS.MG_H;
    return !involvesWeight || (Number.isFinite(weightKg) && weightKg > 0);
}

/**
 * The same dose rate in `toUnit`, rounded as a pump takes it. What is no
 * dose (0, a negative value, anything that is not a finite number) is kept
 * as it was: a stop stays a stop.
 */
export function convertRate(rate, fromUnit, toUnit, weightKg) {
    if (typeof rate !== 'number' || !Number.isFinite(rate) || rate <= 0 || fromUnit === toUnit || !UNIT_CODES.includes(toUnit)) {
        return rate;
    }
    const mgPerKgPerH = rateInMgPerKgPerHour(rate, fromUnit, weightKg);
    return roundRate(rateFromMgPerKgPerHour(mgPerKgPerH, toUnit, weightKg), toUnit);
}

/** The rows with every rate entered written in `toUnit`; boluses untouched. */
export function convertRowRates(rows, fromUnit, toUnit, weightKg) {
    return rows.map((row) => ({ ...row, perfRate: row.perfRate === null || row.perfRate === undefined ? row.perfRate : convertRate(row.perfRate, fromUnit, toUnit, weightKg) }));
}
