// The sidebar's controls as the controller reads and writes them: the
// patient, the unit, the ticked models, the mode buttons, and the workspace's
// busy state, and the small DOM helpers the page's views share. A missing
// element reads as its default and is never written.

import { DEFAULT_WEIGHT_KG, INFUSION_UNITS, MODES, formatNumber, isUsableWeight, readDecimalText, weightOrDefault } from '../pkCore.js';
import { t } from '../i18n.js';

const WEIGHT_WARNING_MIN_KG = 30;
const WEIGHT_WARNING_MAX_KG = 120;

export function byId(id) {
    return document.getElementById(id);
}

/** A new `tag` element with these classes and text (either may be left out). */
export function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) {
        node.className = className;
    }
    if (text !== undefined) {
        node.textContent = text;
    }
    return node;
}

export function on(id, eventName, handler) {
    const element = byId(id);
    if (element) {
        element.addEventListener(eventName, handler);
    }
}

export function fieldText(id) {
    const field = byId(id);
    return field ? field.value : '';
}

export function setFieldText(id, text) {
    const field = byId(id);
    if (field) {
        field.value = text;
    }
}

// Empty, unreadable or 0 falls back to 70 kg; a negative weight is kept and
// simulates as zeros. A decimal comma reads as in the grid: 72,5 is 72.5 kg.
export function readWeight() {
    return weightOrDefault(readDecimalText(fieldText('patientWeight')));
}

export function readUnit() {
    return fieldText('infusionUnitSelect') || INFUSION_UNITS.MG_KG_H;
}

export function isModelSelected(checkboxId) {
    const box = byId(checkboxId);
    // A missing box cannot have been unticked: it counts as built, ticked.
    return box ? box.checked : true;
}

export function showWeightWarning(weightKg) {
    const warning = byId('weightWarning');
    if (warning) {
        warning.classList.toggle('hidden', !(weightKg < WEIGHT_WARNING_MIN_KG || weightKg > WEIGHT_WARNING_MAX_KG));
    }
}

// The fallback weight is never used without a word: next to the field, while
// its text reads as nothing a patient weighs.
export function showWeightFallback() {
    const note = byId('weightFallback');
    if (!note) {
        return;
    }
    const used = !isUsableWeight(readDecimalText(fieldText('patientWeight')));
    note.textContent = used ? t('entry.weight_fallback', { weight: formatNumber(DEFAULT_WEIGHT_KG) }) : '';
    note.classList.toggle('hidden', !used);
}

/**
 * Says what a commit of a resolution field used when it was not the number
 * typed (`change` from commitChange: 'kept' or 'clamped'); null hides it.
 * `labelKey` names the field.
 */
export function showResolutionNote(labelKey, change, value) {
    const note = byId('resolutionNote');
    if (!note) {
        return;
    }
    note.textContent = change ? t(`entry.resolution_${change}`, { field: t(labelKey), value: formatNumber(value), max: formatNumber(value) }) : '';
    note.classList.toggle('hidden', !change);
}

export function showModeButtons(mode) {
    const esk = byId('btnEsk');
    const rac = byId('btnRac');
    if (esk) {
        esk.classList.toggle('mode-esk-selected', mode === MODES.ESKETAMINE);
        esk.setAttribute('aria-pressed', String(mode === MODES.ESKETAMINE));
    }
    if (rac) {
        rac.classList.toggle('mode-rac-selected', mode === MODES.RACEMIQUE);
        rac.setAttribute('aria-pressed', String(mode === MODES.RACEMIQUE));
    }
}

// While keys wait for their views, the workspace says it is being updated:
// what it shows is about to change.
export function showBusy(busy) {
    const workspace = document.querySelector('main');
    if (!workspace || workspace.hasAttribute('aria-busy') === busy) {
        return;
    }
    if (busy) {
        workspace.setAttribute('aria-busy', 'true');
    } else {
        workspace.removeAttribute('aria-busy');
    }
}
