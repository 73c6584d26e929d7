// What keeps a schedule from being lost: undo and redo over every change of
// the case, case files saved and opened, and the working case kept in the
// web view's storage so that a window closed by mistake can be restored.
// The controller hands over two operations, capturing the case on screen and
// showing a case record, and tells this module after every recompute.
import { t } from '../i18n.js';
import { buildFileName } from '../csvExport.js';
import { saveFile } from './fileSave.js';
import { CASE_FILE_TYPE, MAX_CASE_FILE_BYTES, caseFileTimestamp, parseCaseText, savedWeightText, serializeCase } from './caseFile.js';
import { createHistory, recordStep, stepBack, stepForward } from './caseHistory.js';
import { keepInShell, keptSetAside, readKeptByShell, readStored, removeStored, writeStored } from './storage.js';
import { cutText } from '../workspace/textLimits.js';
import { initKeepNotice, keepCaseText } from './keepNotice.js';
import { byId, on } from '../workspace/dom.js';
import { onShortcut } from '../workspace/shortcuts.js';

export const WORKING_CASE_STORAGE_KEY = 'zavrek_working_case';
// The case typed while an earlier one was still offered.
export const NEW_CASE_STORAGE_KEY = 'zavrek_new_working_case';

let workspace = null;
let history = createHistory();
let shownCase = null;
let shownText = '';
// The text field whose keystrokes make up the step in progress: one visit to
// a field is one step. `typedInto` is the field whose keystroke started the
// recompute being noted, if one did.
let typingField = null;
let typedInto = null;
// The cases of earlier sessions still offered, the one shown first.
let offers = [];
// How many times the case on screen has changed: what a notice offering to
// undo one change checks that it is still the last.
let changeCount = 0;

function isTextField(element) {
    return Boolean(element) && element.tagName === 'INPUT' && element.type === 'text';
}

function setHidden(id, hidden) {
    const element = byId(id);
    if (element) {
        element.classList.toggle('hidden', hidden);
    }
}

function refreshUndoButtons() {
    const undo = byId('btnUndo');
    const redo = byId('btnRedo');
    if (undo) {
        undo.disabled = history.undo.length === 0;
    }
    if (redo) {
        redo.disabled = history.redo.length === 0;
    }
}

// While an earlier session's case is still offered, the case on screen is
// kept under a name of its own, so that no amount of typing before Restore
// overwrites the one offered.
function keepWorkingCase(record) {
    const text = serializeCase(record);
    if (offers.length > 0) {
        writeStored(NEW_CASE_STORAGE_KEY, text);
        return;
    }
    writeStored(WORKING_CASE_STORAGE_KEY, text);
    keepCaseText(text);
}

export function caseChangeCount() {
    return changeCount;
}

/** Called by a text field's keystroke handler before it recomputes. */
export function noteTyping(field) {
    typedInto = isTextField(field) ? field : null;
}

/** Called after every recompute: records a step when the case changed. */
export function noteCaseChange() {
    const typing = typedInto;
    typedInto = null;
    if (!workspace) {
        return;
    }
    const current = workspace.captureCase();
    const text = JSON.stringify(current);
    if (text === shownText) {
        return;
    }
    if (typing === null || typing !== typingField) {
        recordStep(history, shownCase);
    }
    typingField = typing;
    changeCount += 1;
    shownCase = current;
    shownText = text;
    keepWorkingCase(current);
    hideNotice();
    refreshUndoButtons();
}

// Shows a case that undo, redo or a restore hands back, without counting it
// as a new step of its own.
function showWithoutStep(record) {
    typingField = null;
    changeCount += 1;
    shownCase = record;
    shownText = JSON.stringify(record);
    workspace.applyCase(record);
    keepWorkingCase(record);
    refreshUndoButtons();
}

export function undoCase() {
    const previous = workspace && stepBack(history, shownCase);
    if (previous) {
        showWithoutStep(previous);
    }
}

export function redoCase() {
    const next = workspace && stepForward(history, shownCase);
    if (next) {
        showWithoutStep(next);
    }
}

// ---------------------------------------------------------------- messages

function showNotice(reason) {
    const text = byId('caseNoticeText');
    if (text) {
        text.textContent = t(`case.error_${reason}`);
    }
    setHidden('caseNotice', false);
}

function hideNotice() {
    setHidden('caseNotice', true);
}

// ---------------------------------------------------------------- files

function caseFileType() {
    return { ...CASE_FILE_TYPE, description: t('case.file_type') };
}

export async function saveCase() {
    if (!workspace) {
        return;
    }
    const record = workspace.captureCase();
    const text = serializeCase({ ...record, weightText: savedWeightText(record.weightText) });
    const fileName = buildFileName(record.patientName, caseFileTimestamp(), CASE_FILE_TYPE.extension);
    await saveFile(text, fileName, caseFileType());
}

// Reads a chosen case file: its record, or null after saying why it cannot
// be used. Opening a case and comparing with one refuse the same files.
export async function readCaseRecord(file) {
    if (!file) {
        return null;
    }
    if (file.size > MAX_CASE_FILE_BYTES) {
        showNotice('too_large');
        return null;
    }
    let text;
    try {
        text = await file.text();
    } catch {
        showNotice('unreadable');
        return null;
    }
    const result = parseCaseText(text, file.size, { strictWeight: true });
    if (result.error) {
        showNotice(result.error);
        return null;
    }
    hideNotice();
    return result.record;
}

// Shows a chosen file's case; the case on screen is left alone unless the
// whole file is good.
async function openCaseFile(file) {
    const record = await readCaseRecord(file);
    if (record) {
        workspace.applyCase(record);
    }
}

function pickerTypes() {
    const type = caseFileType();
    return [{ description: type.description, accept: { [type.mime]: [type.extension] } }];
}

/**
 * Asks for a case file through the open picker and gives it, or null. Where
 * there is no picker, the page's file input `inputId` is opened instead and
 * its own change handler takes the file.
 */
export async function pickCaseFile(inputId) {
    if (typeof window.showOpenFilePicker !== 'function') {
        const input = byId(inputId);
        if (input) {
            input.value = '';
            input.click();
        }
        return null;
    }
    try {
        const [handle] = await window.showOpenFilePicker({ types: pickerTypes(), multiple: false });
        return await handle.getFile();
    } catch (err) {
        if (!err || err.name !== 'AbortError') {
            // The desktop's picker reads no file over 8 MiB and says so.
            showNotice(err && err.tooLarge === true ? 'too_large' : 'unreadable');
        }
        return null;
    }
}

export async function openCase() {
    if (!workspace) {
        return;
    }
    const file = await pickCaseFile('caseFileInput');
    if (file) {
        await openCaseFile(file);
    }
}

// ---------------------------------------------------------------- recovery

function showRestoreOffer() {
    setHidden('restoreBar', offers.length === 0);
}

// Once no earlier case is offered, the case on screen takes the working
// case's own name again.
function settleOffers() {
    showRestoreOffer();
    if (offers.length === 0 && shownCase) {
        keepWorkingCase(shownCase);
        removeStored(NEW_CASE_STORAGE_KEY);
    }
}

function dismissRestoreOffer() {
    offers.shift();
    settleOffers();
}

function restoreKeptCase() {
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
    const text = byId('caseNoticeText');
    if (name && text) {
        text.textContent = t('case.kept_damaged', { file: cutText(name, 64) });
        setHidden('caseNotice', false);
    }
}

// ---------------------------------------------------------------- wiring

/**
 * Starts undo, case files and recovery once the first simulation has run.
 * `captureCase()` gives the case on screen as a record; `applyCase(record)`
 * shows one and recomputes.
 */
export function initCaseControls(operations) {
    workspace = operations;
    history = createHistory();
    initKeepNotice(keepInShell);
    typingField = null;
    shownCase = workspace.captureCase();
    shownText = JSON.stringify(shownCase);
    offers = readKeptCases(shownText);
    showRestoreOffer();
    sayWhatWasSetAside();
    refreshUndoButtons();

    on('btnUndo', 'click', undoCase);
    on('btnRedo', 'click', redoCase);
    on('btnSaveCase', 'click', saveCase);
    on('btnOpenCase', 'click', openCase);
    on('btnRestoreCase', 'click', restoreKeptCase);
    on('btnDismissRestore', 'click', dismissRestoreOffer);
    on('btnCloseCaseNotice', 'click', hideNotice);
    on('caseFileInput', 'change', (event) => openCaseFile(event.target.files && event.target.files[0]));
    onShortcut('undo', () => undoCase());
    onShortcut('redo', () => redoCase());
    onShortcut('save', () => saveCase());
    onShortcut('open', () => openCase());
    document.addEventListener('focusout', () => {
        typingField = null;
    });
}
