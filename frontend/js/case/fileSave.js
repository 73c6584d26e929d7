// Saving a file the user asked for: the web view's save-file picker when it
// offers one, else a download through a data-URL link. The file type (what
// the picker shows, the MIME type, the extension) is the caller's; the content
// is text (written as UTF-8) or bytes, written unchanged.

const LINK_REMOVAL_DELAY_MS = 200;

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

// Resolves 'saved' when the file was written, 'dismissed' when the user closed
// the picker, 'failed' when the download has to take over.
async function saveThroughPicker(content, fileName, fileType) {
    let handle;
    try {
        handle = await window.showSaveFilePicker(pickerOptions(fileName, fileType));
    } catch (err) {
        if (isAbort(err)) {
            return 'dismissed';
        }
        console.warn('Fallback vers Data URI :', err);
        return 'failed';
    }
    let writable;
    try {
        writable = await handle.createWritable();
        await writable.write(content);
        await writable.close();
        return 'saved';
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
        return 'failed';
    }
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

function pickerOffered() {
    return typeof window !== 'undefined' && typeof window.showSaveFilePicker === 'function';
}

/**
 * Saves `content` under the suggested `fileName`. Resolves 'saved',
 * 'dismissed' or 'downloaded'; never rejects, since callers start a save and
 * do not wait for it.
 */
export async function saveFile(content, fileName, fileType) {
    try {
        if (pickerOffered()) {
            const outcome = await saveThroughPicker(content, fileName, fileType);
            if (outcome !== 'failed') {
                return outcome;
            }
        }
        saveThroughDownload(content, fileName, fileType);
        return 'downloaded';
    } catch {
        // The download was the last resort; there is nothing left to try.
        return 'failed';
    }
}
