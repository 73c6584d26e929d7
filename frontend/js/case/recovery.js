// The working case kept in the web view's storage and by the program, so
// that a window closed by mistake can be restored, and the offer of the
// cases earlier sessions kept.
import { t } from '../i18n.js';
import { parseCaseText, serializeCase } from './caseFile.js';
import { keptSetAside, readKeptByShell, readStored, removeStored, writeStored } from './storage.js';
import { cutText } from '../workspace/textLimits.js';
import { keepCaseText } from './keepNotice.js';
import { setHidden, showCaseNotice } from './caseNotice.js';

export const WORKING_CASE_STORAGE_KEY = 'zavrek_working_case';
// The case typed while an earlier one was still offered.
export const NEW_CASE_STORAGE_KEY = 'zavrek_new_working_case';

// The cases of earlier sessions still offered, the one shown first.
let offers = [];
let workspace = null;

// While an earlier session's case is still offered, the case on screen is
// kept under a name of its own, so that no amount of typing before Restore
// overwrites the one offered.
export function keepWorkingCase(record) {
    const text = serializeCase(record);
    if (offers.length > 0) {
        writeStored(NEW_CASE_STORAGE_KEY, text);
        return;
    }
    writeStored(WORKING_CASE_STORAGE_KEY, text);
    keepCaseText(text);
}

function showRestoreOffer() {
    setHidden('restoreBar', offers.length === 0);
}

// Once no earlier case is offered, the case on screen takes the working
// case's own name again.
function settleOffers() {
    showRestoreOffer();
    const shown = workspace.shownCase();
    if (offers.length === 0 && shown) {
        keepWorkingCase(shown);
        removeStored(NEW_CASE_STORAGE_KEY);
    }
}

export function dismissRestoreOffer() {
    offers.shift();
    settleOffers();
}

export function restoreKeptCase() {
    const record = offers.shift();
    if (record) {
        // Restoring is a step like opening a file: undo goes back to the
        // fresh workspace.
        workspace.applyCase(record);
    }
    settleOffers();
}

function readable(text) {
    return typeof text === 'string' && text !== '' ? parseCaseText(text).record ?? null : null;
}

// The cases kept by earlier sessions that the page can show and that differ
// from the fresh workspace: the working case (the shell's copy, where there is
// one and it reads, being the newer; else the web view's), then a case typed
// while that one was still offered.
function readKeptCases(freshText) {
    const kept = readable(readKeptByShell()) ?? readable(readStored(WORKING_CASE_STORAGE_KEY));
    const typedMeanwhile = readable(readStored(NEW_CASE_STORAGE_KEY));
    const seen = new Set([freshText]);
    const cases = [];
    for (const record of [kept, typedMeanwhile]) {
        const text = record && JSON.stringify(record);
        if (record && !seen.has(text)) {
            seen.add(text);
            cases.push(record);
        }
    }
    return cases;
}

// A kept file the shell could not read was moved aside at start: named, so
// that nobody thinks it lost.
function sayWhatWasSetAside() {
    const name = keptSetAside();
    if (name && document.getElementById('caseNoticeText')) {
        showCaseNotice(t('case.kept_damaged', { file: cutText(name, 64) }));
    }
}

/**
 * Offers what earlier sessions kept, unless it is the fresh workspace
 * (`freshText`, its record as JSON). `operations`: applyCase(record) and
 * shownCase(), the case on screen as undo last noted it.
 */
export function initRecovery(operations, freshText) {
    workspace = operations;
    offers = readKeptCases(freshText);
    showRestoreOffer();
    sayWhatWasSetAside();
}
