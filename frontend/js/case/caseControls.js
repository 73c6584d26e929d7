// What keeps a schedule from being lost, wired: undo and redo
// (undoSteps.js), case files saved and opened (caseFiles.js), the working
// case kept and offered back (recovery.js) and their message line
// (caseNotice.js). The controller hands over two operations, capturing the
// case on screen and showing a case record, and tells undoSteps after every
// recompute.
import { keepInShell } from './storage.js';
import { initKeepNotice } from './keepNotice.js';
import { endTypingStep, initUndoSteps, redoCase, shownCaseRecord, undoCase } from './undoSteps.js';
import { initCaseFiles, openCase, openCaseFile, saveCase } from './caseFiles.js';
import { dismissRestoreOffer, initRecovery, restoreKeptCase } from './recovery.js';
import { hideCaseNotice } from './caseNotice.js';
import { on } from '../workspace/dom.js';
import { onShortcut } from '../workspace/shortcuts.js';

/**
 * Starts undo, case files and recovery once the first simulation has run.
 * `captureCase()` gives the case on screen as a record; `applyCase(record)`
 * shows one and recomputes.
 */
export function initCaseControls(operations) {
    initKeepNotice(keepInShell);
    const freshText = initUndoSteps(operations);
    initCaseFiles(operations);
    initRecovery({ applyCase: operations.applyCase, shownCase: shownCaseRecord }, freshText);

    on('btnUndo', 'click', undoCase);
    on('btnRedo', 'click', redoCase);
    on('btnSaveCase', 'click', saveCase);
    on('btnOpenCase', 'click', openCase);
    on('btnRestoreCase', 'click', restoreKeptCase);
    on('btnDismissRestore', 'click', dismissRestoreOffer);
    on('btnCloseCaseNotice', 'click', hideCaseNotice);
    on('caseFileInput', 'change', (event) => openCaseFile(event.target.files && event.target.files[0]));
    onShortcut('undo', () => undoCase());
    onShortcut('redo', () => redoCase());
    onShortcut('save', () => saveCase());
    onShortcut('open', () => openCase());
    document.addEventListener('focusout', endTypingStep);
}
