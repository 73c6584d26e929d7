// Case files: the whole working case as a small versioned JSON document, and
// the reading back of one, refusing anything the workspace would not accept.
// A case record is plain data, the same one that undo and recovery keep:
//   { patientName, weightText, infusionUnit, mode, models: { domino: true, … },
//     interval, count, entries: [{ point, bolusMg?, perfRate? }, …],
//     targets?: [{ model, target, from, to }, …],
//     syringe?: { mgPerMl, volumeMl? }, startClock?: 'HH:MM', decrementLevel? }
// Entries hold only what the user entered at a point (a bolus other than 0,
// an explicit rate); carried rates follow from them. Targets are the planned
// concentrations the chart marks (model field, ng/mL, first and last point in
// minutes); a case without any has no `targets` field, so files written
// before there were targets read back the same. The syringe (its
// concentration, and its volume when given) and the clock time of 0 min are
// likewise left out of a case that has none.
// `decrementLevel` is the ng/mL whose fall the summary times, absent while
// the mode's default holds.
import { APP_VERSION, DEFAULT_WEIGHT_KG, INFUSION_UNITS, MODES, isUsableWeight, readDecimalText } from '../pkCore.js';
import { MODEL_LIST } from '../engine/models.js';
import { isAcceptedDose } from '../engine/doseLimits.js';
import { clockMinutes, isSyringeConcentration, isSyringeVolume } from '../engine/syringe.js';
import { isDecrementLevel } from './workingCase.js';

export const CASE_FORMAT = 'zavrek-case';
export const CASE_FORMAT_VERSION = 1;
export const MAX_CASE_FILE_BYTES = 1024 * 1024;
export const MAX_CASE_COUNT = 500;
export const MAX_PATIENT_NAME_LENGTH = 200;
export const MAX_TARGETS = 100;
// Far above any concentration the models are meant for.
export const MAX_TARGET_NG_ML = 100000;
export const CASE_FILE_TYPE = Object.freeze({ description: 'Zavrek', mime: 'application/json', extension: '.zavrek' });

// A case file's name sorts by date among a clinician's files: the local date
// as year-month-day, then hours and minutes (zavrek_name_2027-01-02_0930.zavrek).
export function caseFileTimestamp(date = new Date()) {
    const two = (value) => String(value).padStart(2, '0');
    const day = [String(date.getFullYear()).padStart(4, '0'), two(date.getMonth() + 1), two(date.getDate())].join('-');
    return `${day}_${two(date.getHours())}${two(date.getMinutes())}`;
}

// The longest timeline whose every time is a whole number of minutes held
// exactly: past it the axis and the report print rounded, meaningless times.
export const MAX_CASE_DURATION_MIN = Number.MAX_SAFE_INTEGER;

const UNITS = Object.values(INFUSION_UNITS);
const MODE_VALUES = Object.values(MODES);

/**
 * The weight text a saved file holds: the text typed, unless it reads as a
 * number no patient weighs (1e999, 1e-320), which ran as the default weight
 * and is written as that, so the file opens and runs the same schedule.
 */
export function savedWeightText(weightText) {
    const weight = readDecimalText(weightText);
    return Number.isNaN(weight) || weight === 0 || isUsableWeight(weight) ? weightText : String(DEFAULT_WEIGHT_KG);
}

/** The case file's text for a case record. */
export function serializeCase(record, appVersion = APP_VERSION) {
    const document = {
        format: CASE_FORMAT,
        formatVersion: CASE_FORMAT_VERSION,
        appVersion,
        patientName: record.patientName,
        weightText: record.weightText,
        infusionUnit: record.infusionUnit,
        mode: record.mode,
        models: Object.fromEntries(MODEL_LIST.map((entry) => [entry.field, Boolean(record.models[entry.field])])),
        interval: record.interval,
        count: record.count,
        entries: record.entries.map((entry) => ({ ...entry })),
    };
    if (Array.isArray(record.targets) && record.targets.length > 0) {
        document.targets = record.targets.map((segment) => ({ ...segment }));
    }
    if (record.syringe) {
        document.syringe = { ...record.syringe };
    }
    if (typeof record.startClock === 'string') {
        document.startClock = record.startClock;
    }
    if (isDecrementLevel(record.decrementLevel)) {
        document.decrementLevel = record.decrementLevel;
    }
    return `${JSON.stringify(document, null, 2)}\n`;
}

class CaseError extends Error {
    constructor(reason) {
        super(reason);
        this.reason = reason;
    }
}

function refuse(reason) {
    throw new CaseError(reason);
}

const isWhole = (value, min, max) => Number.isInteger(value) && value >= min && value <= max;
const isFiniteNumber = (value) => typeof value === 'number' && Number.isFinite(value);

function readEntries(list, count) {
    if (!Array.isArray(list)) {
        refuse('bad_values');
    }
    const seen = new Set();
    const entries = [];
    for (const item of list) {
        if (!item || typeof item !== 'object' || !isWhole(item.point, 0, count) || seen.has(item.point)) {
            refuse('bad_values');
        }
        seen.add(item.point);
        const entry = { point: item.point };
        if (item.bolusMg !== undefined) {
            if (!isFiniteNumber(item.bolusMg) || !isAcceptedDose(item.bolusMg, 'bolusMg')) {
                refuse('bad_values');
            }
            if (item.bolusMg !== 0) {
                entry.bolusMg = item.bolusMg;
            }
        }
        if (item.perfRate !== undefined && item.perfRate !== null) {
            if (!isFiniteNumber(item.perfRate) || !isAcceptedDose(item.perfRate, 'perfRate')) {
                refuse('bad_values');
            }
            entry.perfRate = item.perfRate;
        }
        if (entry.bolusMg !== undefined || entry.perfRate !== undefined) {
            entries.push(entry);
        }
    }
    return entries.sort((a, b) => a.point - b.point);
}

/** Whether `segment` is a target the timeline of `interval` × `count` can show. */
export function isValidTarget(segment, interval, count) {
    if (!segment || typeof segment !== 'object') {
        return false;
    }
    const { model, target, from, to } = segment;
    const names = (minutes) => Number.isInteger(minutes) && minutes % interval === 0 && minutes >= 0 && minutes <= interval * count;
    return (
        MODEL_LIST.some((entry) => entry.field === model) &&
        isFiniteNumber(target) &&
        target > 0 &&
        target <= MAX_TARGET_NG_ML &&
        names(from) &&
        names(to) &&
        from < to
    );
}

// A file's targets: none when it has no list; a list with anything the
// workspace could not draw refuses the whole file, like any other bad value,
// rather than opening a plan without the target it was made for.
function readTargets(list, interval, count) {
    if (list === undefined) {
        return [];
    }
    if (!Array.isArray(list) || list.length > MAX_TARGETS || !list.every((segment) => isValidTarget(segment, interval, count))) {
        refuse('bad_values');
    }
    return list.map(({ model, target, from, to }) => ({ model, target, from, to }));
}

// A file's syringe: none when it has none; one whose concentration or volume
// is no syringe's refuses the file, rather than opening its doses in mL of
// another syringe than the one it was made for.
function readSyringe(syringe) {
    if (syringe === undefined) {
        return null;
    }
    if (!syringe || typeof syringe !== 'object' || Array.isArray(syringe) || !isSyringeConcentration(syringe.mgPerMl)) {
        refuse('bad_values');
    }
    if (syringe.volumeMl === undefined) {
        return { mgPerMl: syringe.mgPerMl };
    }
    if (!isSyringeVolume(syringe.volumeMl)) {
        refuse('bad_values');
    }
    return { mgPerMl: syringe.mgPerMl, volumeMl: syringe.volumeMl };
}

function readStartClock(text) {
    if (text === undefined) {
        return null;
    }
    if (clockMinutes(text) === null) {
        refuse('bad_values');
    }
    return text;
}

function readModels(models) {
    if (!models || typeof models !== 'object' || Array.isArray(models)) {
        refuse('bad_values');
    }
    const chosen = {};
    for (const entry of MODEL_LIST) {
        const value = models[entry.field];
        if (typeof value !== 'boolean') {
            refuse('bad_values');
        }
        chosen[entry.field] = value;
    }
    return chosen;
}

// A weight the field would read as a number but not as a patient's (1e999,
// 1e-320): the file was not made by this workspace, and opening it would run a
// schedule nobody could have meant. Empty or unreadable text is the field's
// own fallback and opens.
function checkWeightText(weightText) {
    const weight = readDecimalText(weightText);
    if (!Number.isNaN(weight) && weight !== 0 && !isUsableWeight(weight)) {
        refuse('bad_weight');
    }
}

function readCase(document, options) {
    if (!document || typeof document !== 'object' || Array.isArray(document) || document.format !== CASE_FORMAT) {
        refuse('wrong_format');
    }
    if (!Number.isInteger(document.formatVersion) || document.formatVersion < 1) {
        refuse('wrong_format');
    }
    if (document.formatVersion > CASE_FORMAT_VERSION) {
        refuse('newer_version');
    }
    const { patientName, weightText, infusionUnit, mode, interval, count } = document;
    if (typeof patientName !== 'string' || typeof weightText !== 'string') {
        refuse('bad_values');
    }
    if (patientName.length > MAX_PATIENT_NAME_LENGTH) {
        refuse('name_too_long');
    }
    if (!UNITS.includes(infusionUnit) || !MODE_VALUES.includes(mode)) {
        refuse('bad_values');
    }
    if (!isWhole(interval, 1, Number.MAX_SAFE_INTEGER) || !isWhole(count, 1, MAX_CASE_COUNT)) {
        refuse('bad_values');
    }
    if (interval * count > MAX_CASE_DURATION_MIN) {
        refuse('bad_timeline');
    }
    if (options.strictWeight) {
        checkWeightText(weightText);
    }
    const record = {
        patientName,
        weightText,
        infusionUnit,
        mode,
        models: readModels(document.models),
        interval,
        count,
        entries: readEntries(document.entries, count),
    };
    const targets = readTargets(document.targets, interval, count);
    if (targets.length > 0) {
        record.targets = targets;
    }
    const syringe = readSyringe(document.syringe);
    if (syringe) {
        record.syringe = syringe;
    }
    const startClock = readStartClock(document.startClock);
    if (startClock !== null) {
        record.startClock = startClock;
    }
    if (document.decrementLevel !== undefined) {
        if (!isDecrementLevel(document.decrementLevel)) {
            refuse('bad_values');
        }
        record.decrementLevel = document.decrementLevel;
    }
    return record;
}

/**
 * Reads a case file's text. Gives { record } for a file the workspace can
 * show, or { error } naming why it cannot: 'too_large', 'not_json',
 * 'wrong_format', 'newer_version', 'name_too_long', 'bad_timeline',
 * 'bad_weight' or 'bad_values'. Unknown fields are ignored.
 * `options.strictWeight` (files the user opens) refuses a weight no patient
 * has; the working case kept by the workspace itself keeps whatever was typed,
 * since the field shows it with its fallback.
 */
export function parseCaseText(text, byteLength = new TextEncoder().encode(text).length, options = {}) {
    if (byteLength > MAX_CASE_FILE_BYTES) {
        return { error: 'too_large' };
    }
    let document;
    try {
        document = JSON.parse(text.charCodeAt(0) === 0xfeff ? text.slice(1) : text);
    } catch {
        return { error: 'not_json' };
    }
    try {
        return { record: readCase(document, options) };
    } catch (err) {
        if (err instanceof CaseError) {
            return { error: err.reason };
        }
        throw err;
    }
}
