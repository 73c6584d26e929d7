// The case being edited: one plain record in the case file's shape (see
// caseFile.js). Every input changes it through the setters below and
// nothing reads the case back from the form; undo, the kept copy, case files,
// the reference and the planner take and give whole records.
import { INFUSION_UNITS, MODES, hasRateEntry } from '../pkCore.js';
import { MODEL_LIST } from '../engine/models.js';

/** The case a start shows: what the page's controls say before any input. */
export function newCase() {
    return {
        patientName: '',
        weightText: '70',
        infusionUnit: INFUSION_UNITS.MG_KG_H,
        mode: MODES.ESKETAMINE,
        models: Object.fromEntries(MODEL_LIST.map((entry) => [entry.field, true])),
        interval: 5,
        count: 60,
        entries: [],
    };
}

let record = newCase();

/** The working case. Read it; change it only through the setters. */
export function workingCase() {
    return record;
}

/**
 * A copy of a case record, its lists copied too, its fields always in the
 * one order a case file has: what is kept and compared is the same text for
 * the same case.
 */
export function copyOfCase(source = record) {
    const copy = {
        patientName: source.patientName,
        weightText: source.weightText,
        infusionUnit: source.infusionUnit,
        mode: source.mode,
        models: { ...source.models },
        interval: source.interval,
        count: source.count,
        entries: source.entries.map((entry) => ({ ...entry })),
    };
    if (Array.isArray(source.targets) && source.targets.length > 0) {
        copy.targets = source.targets.map((segment) => ({ ...segment }));
    }
    if (source.syringe) {
        copy.syringe = { ...source.syringe };
    }
    if (typeof source.startClock === 'string') {
        copy.startClock = source.startClock;
    }
    if (isDecrementLevel(source.decrementLevel)) {
        copy.decrementLevel = source.decrementLevel;
    }
    return copy;
}

/** Replaces the whole working case (a case opened, undone, planned). */
export function replaceCase(next) {
    record = copyOfCase(next);
}

export function setPatientName(text) {
    record.patientName = String(text);
}

export function setWeightText(text) {
    record.weightText = String(text);
}

export function setUnit(unit) {
    record.infusionUnit = unit;
}

export function setModel(field, ticked) {
    record.models = { ...record.models, [field]: Boolean(ticked) };
}

export function setMode(mode) {
    record.mode = mode;
}

/** A new resolution with the entries that kept a point on it. */
export function setResolution(interval, count, entries = record.entries) {
    record.interval = interval;
    record.count = count;
    setEntries(entries);
}

/** Every entry at once: [{ point, bolusMg?, perfRate? }, …] in point order. */
export function setEntries(entries) {
    record.entries = entries.map((entry) => ({ ...entry }));
}

// What an entry keeps of a value, as a case file lists it: a bolus other
// than 0, an explicit rate.
function keeps(kind, value) {
    return kind === 'perfRate' ? hasRateEntry(value) : typeof value === 'number' && value !== 0;
}

/** One value typed at a point: `kind` is 'bolusMg' or 'perfRate'. */
export function setEntry(point, kind, value) {
    const entries = record.entries;
    let at = entries.findIndex((entry) => entry.point >= point);
    if (at === -1) {
        at = entries.length;
    }
    const entry = entries[at] && entries[at].point === point ? { ...entries[at] } : { point };
    if (keeps(kind, value)) {
        entry[kind] = value;
    } else {
        delete entry[kind];
    }
    const replaced = entries[at] && entries[at].point === point ? 1 : 0;
    if ('bolusMg' in entry || 'perfRate' in entry) {
        entries.splice(at, replaced, entry);
    } else if (replaced) {
        entries.splice(at, 1);
    }
}

/** The planned targets; none takes the field away, as a case file has it. */
export function setTargets(list) {
    if (Array.isArray(list) && list.length > 0) {
        record.targets = list.map((segment) => ({ ...segment }));
    } else {
        delete record.targets;
    }
}

// Far above any concentration the models are meant for, as for targets.
export const MAX_DECREMENT_LEVEL = 100000;

/** Whether a case's level for the fall is one it keeps: a concentration above 0 and within reason. */
export function isDecrementLevel(level) {
    return typeof level === 'number' && Number.isFinite(level) && level > 0 && level <= MAX_DECREMENT_LEVEL;
}

/**
 * The ng/mL whose fall the summary times; anything but a concentration above
 * 0 takes the field away, and the mode's default holds.
 */
export function setDecrementLevel(level) {
    if (isDecrementLevel(level)) {
        record.decrementLevel = level;
    } else {
        delete record.decrementLevel;
    }
}

/** The targets of the working case (a copy), none when it has none. */
export function targetsOfWorkingCase() {
    return Array.isArray(record.targets) ? record.targets.map((segment) => ({ ...segment })) : [];
}

// The reference case pinned beside the working case, to compare plans: a
// record too, simulated with it (engine/simulation.js), never written into
// its case file.
let reference = null;

/** The reference record, or null. Read it; change it only through setReferenceCase. */
export function referenceCase() {
    return reference;
}

/** Pins `next` (a case record, copied) as the reference, or none with null. */
export function setReferenceCase(next) {
    reference = next ? copyOfCase(next) : null;
}

/** The syringe the pump runs ({ mgPerMl, volumeMl? }); none takes it away. */
export function setSyringe(syringe) {
    if (syringe && typeof syringe.mgPerMl === 'number') {
        record.syringe = { ...syringe };
    } else {
        delete record.syringe;
    }
}

/** The clock time ("HH:MM") of the timeline's 0 min; none takes it away. */
export function setStartClock(text) {
    if (typeof text === 'string' && text !== '') {
        record.startClock = text;
    } else {
        delete record.startClock;
    }
}
