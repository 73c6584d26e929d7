// Saving a file the user asked for: the web view's save-file picker when it
// offers one, else a download through a data-URL link. The file type (what
// the picker shows, the MIME type, the extension) is the caller's; the content
// is text (written as UTF-8) or bytes, written unchanged. Each save ends
// with a notice of where the file went, or why it could not be written.

import { showSaveNotice } from '../workspace/saveNotice.js';

const LINK_REMOVAL_DELAY_MS = 200;
// Far longer than a download of a case or a report takes.
const DOWNLOAD_REPORT_WAIT_MS = 60000;

// Percent-encodes UTF-8 bytes, leaving letters, digits and - _ . ! ~ * ' ( )
// as they are. Text goes through TextEncoder rather than encodeURIComponent,
// so a stray lone surrogate in a pasted name becomes U+FFFD, as it does when
// the same text is written through the picker, instead of throwing.
const UNRESERVED = /[A-Za-z0-9\-_.!~*'()]/;
const HEX = '0123456789ABCDEF';

function bytesOf(content) {
    return typeof content === 'string' ? new TextEncoder().encode(content) : content;
}

export function percentEncodeUtf8(content) {
    const bytes = bytesOf(content);
    const parts = new Array(bytes.length);
    for (let i = 0; i < bytes.length; i++) {
        const byte = bytes[i];
        const ch = String.fromCharCode(byte);
        parts[i] = byte < 0x80 && UNRESERVED.test(ch) ? ch : `%${HEX[byte >> 4]}${HEX[byte & 15]}`;
    }
    return parts.join('');
}

export function buildDataUrl(content, fileType) {
    const charset = typeof content === 'string' ? ';charset=utf-8' : '';
    return `data:${fileType.mime}${charset},${percentEncodeUtf8(content)}`;
}

export function pickerOptions(fileName, fileType) {
    return {
        suggestedName: fileName,
        types: [{ description: fileType.description, accept: { [fileType.mime]: [fileType.extension] } }],
    };
}

function isAbort(err) {
    return Boolean(err) && err.name === 'AbortError';
}

// Resolves { outcome, name, reason }: outcome 'saved' when the file was
// written, 'dismissed' when the user closed the picker, 'failed' when the
// download has to take over (`name` set when a file had been chosen, with
// what went wrong in `reason`).
async function saveThroughPicker(content, fileName, fileType) {
    let handle;
    try {
        handle = await window.showSaveFilePicker(pickerOptions(fileName, fileType));
    } catch (err) {
        if (isAbort(err)) {
            return { outcome: 'dismissed' };
        }
        console.warn('Fallback vers Data URI :', err);
        return { outcome: 'failed' };
    }
    const name = typeof handle.name === 'string' && handle.name !== '' ? handle.name : fileName;
    let writable;
    try {
        writable = await handle.createWritable();
        await writable.write(content);
        await writable.close();
        return { outcome: 'saved', name };
    } catch (err) {
        console.warn('Fallback vers Data URI :', err);
        if (writable) {
            // Leaves the chosen file as it was rather than half written.
            try {
                await writable.abort();
            } catch {
                // Already closed or broken: nothing more to undo.
            }
        }
        return { outcome: 'failed', name, reason: failureReason(err) };
    }
}

function failureReason(err) {
    if (err && typeof err.message === 'string' && err.message !== '') {
        return err.message;
    }
    return err && err.name ? String(err.name) : String(err);
}

function saveThroughDownload(content, fileName, fileType) {
    if (typeof document === 'undefined' || !document.body) {
        return;
    }
    const link = document.createElement('a');
    link.href = buildDataUrl(content, fileType);
    link.download = fileName;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    setTimeout(() => {
        if (link.parentNode) {
            link.parentNode.removeChild(link);
        }
    }, LINK_REMOVAL_DELAY_MS);
}

// Where the shell reports what became of a download, the notice waits for it
// rather than claim a copy nobody wrote: resolves to { saved, file, reason },
// or null where nothing reports (a browser: its download is its own to tell).
function downloadReport() {
    if (typeof window === 'undefined' || window.zavrekReportsDownloads !== true) {
        return Promise.resolve(null);
    }
    return new Promise((resolve) => {
        const timer = setTimeout(() => resolve(null), DOWNLOAD_REPORT_WAIT_MS);
        window.addEventListener(
            'zavrek-download',
            (event) => {
                clearTimeout(timer);
                const detail = event.detail || {};
                resolve({ saved: detail.saved === true, file: String(detail.file ?? ''), reason: String(detail.reason ?? '') });
            },
            { once: true },
        );
    });
}

function pickerOffered() {
    return typeof window !== 'undefined' && typeof window.showSaveFilePicker === 'function';
}

/**
 * Saves `content` under the suggested `fileName`. Resolves 'saved',
 * 'dismissed' or 'downloaded'; never rejects, since callers start a save and
 * do not wait for it.
 */
export async function saveFile(content, fileName, fileType) {
    let chosen = null;
    try {
        if (pickerOffered()) {
            const picked = await saveThroughPicker(content, fileName, fileType);
            if (picked.outcome === 'saved') {
                showSaveNotice({ outcome: 'saved', file: picked.name });
            }
            if (picked.outcome !== 'failed') {
                return picked.outcome;
            }
            chosen = picked.name ? picked : null;
        }
        const reported = downloadReport();
        saveThroughDownload(content, fileName, fileType);
        const download = await reported;
        if (download && !download.saved) {
            if (chosen) {
                showSaveNotice({ outcome: 'failedBoth', file: chosen.name, reason: chosen.reason, downloadReason: download.reason });
            } else {
                showSaveNotice({ outcome: 'failed', file: fileName, reason: download.reason });
            }
            return 'failed';
        }
        const copy = download && download.file ? download.file : fileName;
        if (chosen) {
            showSaveNotice({ outcome: 'failedDownloaded', file: chosen.name, reason: chosen.reason, copy });
        } else {
            showSaveNotice({ outcome: 'downloaded', file: copy });
        }
        return 'downloaded';
    } catch (err) {
        // The download was the last resort; there is nothing left to try.
        showSaveNotice({ outcome: 'failed', file: chosen ? chosen.name : fileName, reason: failureReason(err) });
        return 'failed';
    }
}
