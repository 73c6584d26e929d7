// Undo and redo over every change of the case: the controller tells this
// module after every recompute, and one visit to a text field is one step.
// Every change is kept at once (recovery.js).
import { createHistory, recordStep, stepBack, stepForward } from './caseHistory.js';
import { keepWorkingCase } from './recovery.js';
import { hideCaseNotice } from './caseNotice.js';
import { byId } from '../workspace/dom.js';

let workspace = null;
let history = createHistory();
let shownCase = null;
let shownText = '';
// The text field whose keystrokes make up the step in progress: one visit to
// a field is one step. `typedInto` is the field whose keystroke started the
// recompute being noted, if one did.
let typingField = null;
let typedInto = null;
// How many times the case on screen has changed: what a notice offering to
// undo one change checks that it is still the last.
let changeCount = 0;

function isTextField(element) {
    return Boolean(element) && element.tagName === 'INPUT' && element.type === 'text';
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

export function caseChangeCount() {
    return changeCount;
}

/** The case on screen as last noted: what a step goes back to. */
export function shownCaseRecord() {
    return shownCase;
}

/** Called by a text field's keystroke handler before it recomputes. */
export function noteTyping(field) {
    typedInto = isTextField(field) ? field : null;
}

/** A step ends where the focus leaves its field. */
export function endTypingStep() {
    typingField = null;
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
    hideCaseNotice();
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

/** Starts the history at the case on screen; gives that case's text. */
export function initUndoSteps(operations) {
    workspace = operations;
    history = createHistory();
    typingField = null;
    shownCase = workspace.captureCase();
    shownText = JSON.stringify(shownCase);
    refreshUndoButtons();
    return shownText;
}
