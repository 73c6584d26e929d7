// The sidebar's controls as the controller writes them (the working case
// holds what they say): the weight's notes, the mode buttons, the
// workspace's busy state. A missing element is never written.

import { DEFAULT_WEIGHT_KG, MODES, formatNumber, isUsableWeight, readDecimalText } from '../pkCore.js';
import { t } from '../i18n.js';
import { byId } from './dom.js';

const WEIGHT_WARNING_MIN_KG = 30;
const WEIGHT_WARNING_MAX_KG = 120;

export function showWeightWarning(weightKg) {
    const warning = byId('weightWarning');
    if (warning) {
        warning.classList.toggle('hidden', !(weightKg < WEIGHT_WARNING_MIN_KG || weightKg > WEIGHT_WARNING_MAX_KG));
    }
}

// The fallback weight is never used without a word: next to the field, while
// its text reads as nothing a patient weighs.
export function showWeightFallback(weightText) {
    const note = byId('weightFallback');
    if (!note) {
        return;
    }
    const used = !isUsableWeight(readDecimalText(weightText));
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
