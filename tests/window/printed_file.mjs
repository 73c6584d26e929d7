// Printing to a PDF through GTK's print dialog, and the PDF that its "Print
// to File" writes for a program started with `profile`: output.pdf in the
// program's folder, its default target.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { stat } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

import { sleep, waitFor } from './process.mjs';
import { pressKeys, windowName, windowsOf } from './x11.mjs';

const run = promisify(execFile);

/** The printed file's path, once the print job has written it whole. */
export async function printedFile(profile) {
    const file = path.join(profile.root, 'output.pdf');
    // Written by the print job after the dialog closes: done once pdfinfo
    // reads it whole and its size holds still.
    let lastSize = -1;
    await waitFor(
        'the printed PDF',
        async () => {
            const size = (await stat(file)).size;
            const settled = size > 0 && size === lastSize;
            lastSize = size;
            if (!settled) return undefined;
            await run('pdfinfo', [file]);
            return true;
        },
        { timeoutMs: 60000, intervalMs: 500 },
    );
    return file;
}

/**
 * Presses `shortcut` in the program's `window`, chooses "Print to File" in
 * the print dialog that opens and confirms it with the keyboard; gives the
 * PDF once written.
 */
export async function printToFile({ app, window, profile }, shortcut) {
    await pressKeys(window, shortcut);
    const dialog = await waitFor('the print dialog', async () => (await windowsOf(app.pid)).find((id) => id !== window));
    assert.equal(await windowName(dialog), 'Print');

    // The printer list has the focus: the first printer, selected with the
    // space bar, is the only one there is here, "Print to File"; Alt+P is the
    // Print button's mnemonic.
    await sleep(500);
    await pressKeys(dialog, 'Down');
    await pressKeys(dialog, 'space');
    await sleep(500);
    await pressKeys(dialog, 'alt+p');
    await waitFor('the dialog to close', async () => !(await windowsOf(app.pid)).includes(dialog));
    return printedFile(profile);
}
