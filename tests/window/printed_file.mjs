// The PDF that GTK's "Print to File" writes for a program started with
// `profile`: output.pdf in the program's folder, its default target.
import { execFile } from 'node:child_process';
import { stat } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

import { waitFor } from './process.mjs';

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
