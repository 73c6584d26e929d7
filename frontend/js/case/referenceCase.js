// The reference case: a case frozen beside the one being edited, to compare
// plans. It is the case on screen when pinned, or one read from a case file;
// it is kept in the web view's storage beside the working case (so it is still
// there at the next start) and never written into a case file. Its own
// schedule, weight and unit make its curves and figures, whatever its
// interval or length; the bands counted are those of the mode in force, so
// that both cases are read against the same bounds.

import { t } from '../i18n.js';
import { parseCaseText, serializeCase } from './caseFile.js';
import { pickCaseFile, readCaseRecord } from './caseFiles.js';
import { readStored, removeStored, writeStored } from './storage.js';
import { referenceCase, setReferenceCase } from './workingCase.js';
import { byId, on } from '../workspace/dom.js';

export const REFERENCE_STORAGE_KEY = 'zavrek_reference_case';

let onChange = () => {};

const MODE_KEYS = Object.freeze({ ESKETAMINE: 'summary.mode_esketamine', RACEMIQUE: 'summary.mode_racemic' });

/**
 * The reference's drug form in words when it is not `mode` (the one in
 * force); null when they agree or either is unknown. `ref` is a reference
 * run (a snapshot's `reference`).
 */
export function referenceModeName(ref, mode) {
    const own = ref && ref.record ? ref.record.mode : null;
    if (!mode || !MODE_KEYS[own] || own === mode) {
        return null;
    }
    return t(MODE_KEYS[own]);
}

/** The drug form a reference run (a snapshot's `reference`) was pinned in, in words; null without one. */
export function referenceFormName(ref) {
    const own = ref && ref.record ? ref.record.mode : null;
    return MODE_KEYS[own] ? t(MODE_KEYS[own]) : null;
}

/**
 * Which case the reference run `reference` (a snapshot's) is, in the
 * language in force, beside the working case in `mode`; null when none.
 */
export function referenceInfoText(reference, mode) {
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

/** The reference's line above the summary and the state of its buttons, for a snapshot. */
export function showReferenceState(snapshot) {
    const { reference, mode } = snapshot;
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
        const text = referenceInfoText(reference, mode);
        if (info.textContent !== text) {
            info.textContent = text;
        }
    }
}

function setReference(record) {
    setReferenceCase(record);
    if (record) {
        writeStored(REFERENCE_STORAGE_KEY, serializeCase(referenceCase()));
    } else {
        removeStored(REFERENCE_STORAGE_KEY);
    }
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
    setReferenceCase(kept);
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
