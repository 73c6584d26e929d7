// A notice of something done at once that may be taken back: the doses
// cleared by Reset, the entries a new timeline had no point for. Its Undo
// steps back over that change only: once the case changes again, the notice
// goes, so Undo never takes away something else.
import { caseChangeCount, undoCase } from '../case/undoSteps.js';
import { byId } from './dom.js';

let shownFor = null;
let hideTimer = null;

/** Shows `text` for the change just made; `shownMs` null keeps it until the case changes or it is closed. */
export function showUndoNotice(text, { shownMs = null } = {}) {
    const notice = byId('undoNotice');
    const line = byId('undoNoticeText');
    if (!notice || !line) {
        return;
    }
    line.textContent = text;
    notice.classList.remove('hidden');
    shownFor = caseChangeCount();
    clearTimeout(hideTimer);
    hideTimer = shownMs === null ? null : setTimeout(hideUndoNotice, shownMs);
}

export function hideUndoNotice() {
    clearTimeout(hideTimer);
    hideTimer = null;
    shownFor = null;
    byId('undoNotice')?.classList.add('hidden');
}

/** After every recompute: a notice about an earlier state of the case goes. */
export function followCaseChanges() {
    if (shownFor !== null && shownFor !== caseChangeCount()) {
        hideUndoNotice();
    }
}

export function initUndoNotice() {
    byId('btnNoticeUndo')?.addEventListener('click', () => {
        if (shownFor !== null && shownFor === caseChangeCount()) {
            hideUndoNotice();
            undoCase();
        }
    });
    byId('btnCloseUndoNotice')?.addEventListener('click', hideUndoNotice);
}
