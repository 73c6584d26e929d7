// Case files saved and opened: the save names the file by the patient and
// the moment, the open refuses a file the workspace would not accept and
// leaves the case on screen alone unless the whole file is good.
import { t } from '../i18n.js';
import { buildFileName } from '../csvExport.js';
import { saveFile } from './fileSave.js';
import { CASE_FILE_TYPE, MAX_CASE_FILE_BYTES, caseFileTimestamp, parseCaseText, savedWeightText, serializeCase } from './caseFile.js';
import { hideCaseNotice, showCaseError } from './caseNotice.js';
import { byId } from '../workspace/dom.js';

let workspace = null;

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
        showCaseError('too_large');
        return null;
    }
    let text;
    try {
        text = await file.text();
    } catch {
        showCaseError('unreadable');
        return null;
    }
    const result = parseCaseText(text, file.size, { strictWeight: true });
    if (result.error) {
        showCaseError(result.error);
        return null;
    }
    hideCaseNotice();
    return result.record;
}

// Shows a chosen file's case; the case on screen is left alone unless the
// whole file is good.
export async function openCaseFile(file) {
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
            showCaseError(err && err.tooLarge === true ? 'too_large' : 'unreadable');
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

/** `operations`: captureCase() and applyCase(record), the controller's. */
export function initCaseFiles(operations) {
    workspace = operations;
}
