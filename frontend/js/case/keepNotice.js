// The working case not reaching the disk is never silent: when the shell says
// a keep failed (a full or read-only disk, a kept file that is a folder), a
// notice says so at once and stays, and the newest case is handed over again
// every few seconds until a write succeeds, which takes the notice away.
import { t } from '../i18n.js';
import { cutText } from '../workspace/textLimits.js';

export const KEEP_RETRY_MS = 2000;
const FOLDER_SHOWN_CHARACTERS = 48;
const CAUSES = ['disk_full', 'read_only', 'no_permission', 'not_a_file', 'unknown'];

let keep = null;
let newestText = null;
let newestRequest = 0;
let retryTimer = null;
let failure = null;

// "…/share/org.zavrek.Zavrek": the end of a long folder is the part that names it.
function shownFolder(folder) {
    const characters = Array.from(String(folder ?? ''));
    return characters.length <= FOLDER_SHOWN_CHARACTERS
        ? characters.join('')
        : `…${characters.slice(characters.length - FOLDER_SHOWN_CHARACTERS + 1).join('')}`;
}

/** The notice's text for a failed keep's outcome. */
export function notKeptText(outcome) {
    const cause = outcome.reason === 'not_a_regular_file' ? 'not_a_file' : CAUSES.includes(outcome.cause) ? outcome.cause : 'unknown';
    return t('case.not_kept', { why: t(`case.not_kept_${cause}`), folder: shownFolder(outcome.folder) });
}

function show() {
    const notice = document.getElementById('keepNotice');
    const text = document.getElementById('keepNoticeText');
    if (!notice || !text) {
        return;
    }
    if (failure) {
        text.textContent = cutText(notKeptText(failure), 400);
    }
    notice.classList.toggle('hidden', !failure);
}

function send(text) {
    const request = ++newestRequest;
    Promise.resolve(keep(text)).then((outcome) => {
        // Only the newest case's outcome tells whether the work is kept now.
        if (request !== newestRequest || outcome === null) {
            return;
        }
        failure = outcome.written ? null : outcome;
        show();
        clearTimeout(retryTimer);
        retryTimer = failure ? setTimeout(() => send(newestText), KEEP_RETRY_MS) : null;
    });
}

/**
 * Starts watching: `keepText(text)` hands a case to the shell and resolves to
 * its outcome, or null where there is no answer.
 */
export function initKeepNotice(keepText) {
    keep = keepText;
    newestText = null;
    newestRequest = 0;
    failure = null;
    clearTimeout(retryTimer);
    retryTimer = null;
}

/** Hands the newest case over, and says whether it could be kept. */
export function keepCaseText(text) {
    newestText = text;
    if (keep) {
        send(text);
    }
}

/** Re-says the notice in the language now in force. */
export function refreshKeepNotice() {
    show();
}
