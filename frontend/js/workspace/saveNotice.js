// A quiet line under the header after a file was written: which one, and
// where a download put it; or, when it could not be written, why. Saving is
// otherwise silent: a keyboard shortcut gave no sign of having done anything.

import { t } from '../i18n.js';

const SHOWN_MS = 6000;
const FAILURE_SHOWN_MS = 12000;

let hideTimer = null;

/**
 * `outcome`: 'saved', 'downloaded', 'failed' (nothing written) or
 * 'failedDownloaded' (the chosen file could not be written, a download
 * followed); `file` the file's name; `reason` what went wrong.
 */
export function showSaveNotice({ outcome, file, reason = '' }) {
    // Never in the way of the save itself: without a page there is no notice.
    if (typeof document === 'undefined' || typeof document.getElementById !== 'function') {
        return;
    }
    const notice = document.getElementById('saveNotice');
    const text = document.getElementById('saveNoticeText');
    if (!notice || !text) {
        return;
    }
    const keys = { saved: 'files.saved', downloaded: 'files.downloaded', failed: 'files.failed', failedDownloaded: 'files.failed_downloaded' };
    if (!keys[outcome]) {
        return;
    }
    const failed = outcome === 'failed' || outcome === 'failedDownloaded';
    text.textContent = t(keys[outcome], { file, reason });
    notice.setAttribute('data-kind', failed ? 'failed' : 'saved');
    notice.setAttribute('role', failed ? 'alert' : 'status');
    notice.classList.remove('hidden');
    clearTimeout(hideTimer);
    hideTimer = setTimeout(hideSaveNotice, failed ? FAILURE_SHOWN_MS : SHOWN_MS);
}

export function hideSaveNotice() {
    clearTimeout(hideTimer);
    hideTimer = null;
    document.getElementById('saveNotice')?.classList.add('hidden');
}

export function initSaveNotice() {
    document.getElementById('btnCloseSaveNotice')?.addEventListener('click', hideSaveNotice);
}
