// The page printed to PDF by the browser, as paper would get it, and read
// back with poppler.
import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

export const run = promisify(execFile);

// The page printed at `format` (A4, Letter) into `folder`/`file`; its path.
export async function printToPdf(page, format, folder, file) {
    await page.emulateMedia({ media: 'print' });
    const pdf = await page.pdf({ format, printBackground: true });
    await page.emulateMedia({ media: 'screen' });
    const target = path.join(folder, file);
    await writeFile(target, pdf);
    return target;
}

export async function pdfPages(file) {
    const { stdout } = await run('pdfinfo', [file]);
    return Number(/^Pages:\s+(\d+)/m.exec(stdout)[1]);
}

// The text of page `pageNumber` as laid out, or of the whole file without one.
export async function pdfText(file, pageNumber) {
    const args = ['-layout', '-enc', 'UTF-8'];
    if (pageNumber) args.push('-f', String(pageNumber), '-l', String(pageNumber));
    const { stdout } = await run('pdftotext', [...args, file, '-'], { maxBuffer: 64 * 1024 * 1024 });
    return stdout;
}
