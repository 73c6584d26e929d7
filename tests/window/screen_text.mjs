// The text a window shows, read off its pixels with OCR (ImageMagick's
// `import` takes the picture, Tesseract reads it): what a sighted user sees,
// for the native dialogs whose contents no page API reaches.
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

export async function screenText(id) {
    const folder = await mkdtemp(path.join(os.tmpdir(), 'zavrek-screen-'));
    try {
        const picture = path.join(folder, 'window.png');
        // Twice the size reads small interface text far more reliably.
        await run('import', ['-window', id, '-resize', '200%', picture]);
        const { stdout } = await run('tesseract', [picture, 'stdout'], { maxBuffer: 1 << 20 });
        return stdout;
    } finally {
        await rm(folder, { recursive: true, force: true });
    }
}
