// "Copy summary": the summary on screen, its figures then its band times, as
// tab-separated text on the clipboard, for a spreadsheet. The asynchronous clipboard is used where the
// web view offers it and lets the page write; otherwise (or when it refuses)
// the text is selected in a field off screen and copied as a user's selection
// would be, which WebKitGTK allows during the click.

import { t } from '../i18n.js';
import { summaryLayoutsOf, summaryTexts } from './summaryTable.js';

function copyBySelection(text) {
    const field = document.createElement('textarea');
    field.value = text;
    field.setAttribute('readonly', '');
    field.style.position = 'fixed';
    field.style.left = '-9999px';
    field.style.top = '0';
    const focused = document.activeElement;
    document.body.appendChild(field);
    field.select();
    let copied = false;
    try {
        copied = document.execCommand('copy');
    } catch {
        copied = false;
    }
    field.remove();
    if (focused && typeof focused.focus === 'function') {
        focused.focus();
    }
    return copied;
}

/** Puts `text` on the clipboard; resolves to whether it got there. */
export async function copyText(text) {
    const clipboard = globalThis.navigator && navigator.clipboard;
    if (clipboard && typeof clipboard.writeText === 'function') {
        try {
            await clipboard.writeText(text);
            return true;
        } catch {
            // Refused (no permission, no focus): the selection still works.
        }
    }
    return copyBySelection(text);
}

function showCopyNotice(copied) {
    const notice = document.getElementById('summaryCopyNotice');
    if (notice) {
        notice.textContent = t(copied ? 'summary.copied' : 'summary.copy_failed');
        notice.classList.remove('hidden');
    }
}

let snapshotInForce = () => null;

export async function copySummary() {
    const snapshot = snapshotInForce();
    if (!snapshot) {
        return false;
    }
    const copied = await copyText(summaryTexts(summaryLayoutsOf(snapshot)));
    showCopyNotice(copied);
    return copied;
}

/**
 * Wires "Copy summary"; `currentSnapshot()` gives the simulation in force,
 * its views shown first: the notice of the copy must outlive them.
 */
export function initSummaryCopy(currentSnapshot) {
    snapshotInForce = currentSnapshot;
    const button = document.getElementById('btnCopySummary');
    if (button) {
        button.addEventListener('click', copySummary);
    }
}
