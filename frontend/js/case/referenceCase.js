// The reference case: a case frozen beside the one being edited, to compare
// plans. It is the case on screen when pinned, or one read from a case file;
// it is kept in the web view's storage beside the working case (so it is still
// there at the next start) and never written into a case file. Its own
// schedule, weight and unit make its curves and figures, whatever its
// interval or length; the bands counted are those of the mode in force, so
// that both cases are read against the same bounds.

import { processTimelineEvents, readDecimalText, weightOrDefault } from '../pkCore.js';
import { MODEL_LIST } from '../engine/models.js';
import { simulateSchedule } from '../engine/doseLimits.js';
import { summarizeCase } from '../engine/caseSummary.js';
import { t } from '../i18n.js';
import { parseCaseText, serializeCase } from './caseFile.js';
import { rowsOfCase } from './caseRows.js';
import { pickCaseFile, readCaseRecord } from './caseFiles.js';
import { readStored, removeStored, writeStored } from './storage.js';
import { byId, on } from '../workspace/dom.js';

export const REFERENCE_STORAGE_KEY = 'zavrek_reference_case';

// { record, timeline, weightKg, infusionUnit, summaries } or null.
let reference = null;
let onChange = () => {};

/** The reference as its schedule runs: the rows less what is no dose, as for the working case. */
export function prepareReference(record) {
    const rows = rowsOfCase(record);
    const weightKg = weightOrDefault(readDecimalText(record.weightText));
    const infusionUnit = record.infusionUnit;
    const schedule = simulateSchedule({ rows, weightKg, infusionUnit, models: MODEL_LIST });
    return { record, timeline: processTimelineEvents(schedule.rows), weightKg, infusionUnit, summaries: new Map() };
}

/** The reference in force, or null. */
export function activeReference() {
    return reference;
}

/**
 * The reference's summary for these models and this mode, for the views of a
 * recompute (whose language may be new: the reference's line follows it),
 * its fall timed to the level of the case in force. A
 * reference does not change while the case is edited, so each summary is
 * worked out once.
 */
export function referenceSummary(models, mode, level) {
    showReferenceState(mode);
    if (!reference) {
        return null;
    }
    const key = `${mode}|${level}|${models.map((entry) => entry.key).join(',')}`;
    let summary = reference.summaries.get(key);
    if (!summary) {
        const { timeline, weightKg, infusionUnit } = reference;
        summary = summarizeCase({ timeline, weightKg, infusionUnit, models, mode, level });
        reference.summaries.set(key, summary);
    }
    return summary;
}

const MODE_KEYS = Object.freeze({ ESKETAMINE: 'summary.mode_esketamine', RACEMIQUE: 'summary.mode_racemic' });

// The mode the workspace shows: the reference's line follows each recompute.
let modeInForce = null;

/**
 * The reference's drug form in words when it is not `mode` (the one in
 * force); null when they agree or either is unknown.
 */
export function referenceModeName(ref, mode) {
    const own = ref && ref.record ? ref.record.mode : null;
    if (!mode || !MODE_KEYS[own] || own === mode) {
        return null;
    }
    return t(MODE_KEYS[own]);
}

/** The drug form the reference was pinned in, in words; null without a reference. */
export function referenceFormName() {
    const own = reference && reference.record ? reference.record.mode : null;
    return MODE_KEYS[own] ? t(MODE_KEYS[own]) : null;
}

/** Which case the reference is, in the language in force; null when none. */
export function referenceInfoText(mode = modeInForce) {
    if (!reference) {
        return null;
    }
    const { record } = reference;
    const info = t('summary.reference_info', {
        name: record.patientName.trim() || '-',
        weight: String(reference.weightKg),
        total: String(record.interval * record.count),
    });
    const otherMode = referenceModeName(reference, mode);
    return otherMode ? `${info} ${t('summary.reference_mode', { mode: otherMode })}` : info;
}

/** The reference's line above the summary and the state of its buttons. */
export function showReferenceState(mode = modeInForce) {
    modeInForce = mode;
    const clear = byId('btnClearReference');
    if (clear) {
        clear.disabled = !reference;
    }
    const info = byId('referenceInfo');
    if (!info) {
        return;
    }
    info.classList.toggle('hidden', !reference);
    if (reference) {
        const text = referenceInfoText(mode);
        if (info.textContent !== text) {
            info.textContent = text;
        }
    }
}

function setReference(record) {
    reference = record ? prepareReference(record) : null;
    if (record) {
        writeStored(REFERENCE_STORAGE_KEY, serializeCase(record));
    } else {
        removeStored(REFERENCE_STORAGE_KEY);
    }
    showReferenceState();
    onChange();
}

async function compareWithFile(file) {
    const record = await readCaseRecord(file);
    if (record) {
        setReference(record);
    }
}

/**
 * Takes back the reference kept at the last run and wires its buttons.
 * `captureCase()` gives the case on screen; `changed()` recomputes.
 */
export function initReferenceCase({ captureCase, changed }) {
    onChange = changed;
    const stored = readStored(REFERENCE_STORAGE_KEY);
    const kept = typeof stored === 'string' && stored !== '' ? parseCaseText(stored).record : null;
    reference = kept ? prepareReference(kept) : null;
    showReferenceState();
    on('btnPinReference', 'click', () => setReference(captureCase()));
    on('btnClearReference', 'click', () => setReference(null));
    on('btnCompareFile', 'click', async () => {
        const file = await pickCaseFile('referenceFileInput');
        if (file) {
            await compareWithFile(file);
        }
    });
    on('referenceFileInput', 'change', (event) => compareWithFile(event.target.files && event.target.files[0]));
}
