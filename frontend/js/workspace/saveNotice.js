// A quiet line under the header after a file was written: which one, and
// where a download put it; or, when it could not be written, why. Saving is
// otherwise silent: a keyboard shortcut gave no sign of having done anything.

import { t } from '../i18n.js';
import { cutText } from './textLimits.js';

const SHOWN_MS = 6000;
const FAILURE_SHOWN_MS = 12000;

let hideTimer = null;

/**
 * `outcome`: 'saved', 'downloaded', 'failed' (nothing written) or
 * 'failedDownloaded' (the chosen file could not be written, a download
 * followed) or 'failedBoth' (the download failed too); `file` the file's
 * name; `reason` what went wrong; `downloadReason` why the download failed;
 * `copy` the name the download was saved under.
 */
export function showSaveNotice({ outcome, file, reason = '', downloadReason = '', copy = file }) {
    // Never in the way of the save itself: without a page there is no notice.
    if (typeof document === 'undefined' || typeof document.getElementById !== 'function') {
        return;
    }
    const notice = document.getElementById('saveNotice');
    const text = document.getElementById('saveNoticeText');
    if (!notice || !text) {
        return;
    }
    const keys = {
        saved: 'files.saved',
        downloaded: 'files.downloaded',
        failed: 'files.failed',
        failedDownloaded: 'files.failed_downloaded',
        failedBoth: 'files.failed_both',
    };
    if (!keys[outcome]) {
        return;
    }
    const failed = outcome !== 'saved' && outcome !== 'downloaded';
    text.textContent = t(keys[outcome], { file: cutText(file, 80), reason: cutText(reason, 160), download_reason: cutText(downloadReason, 160), copy: cutText(copy, 80) });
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
