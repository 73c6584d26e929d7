// Printing in the real window: Ctrl+P opens the native GTK print dialog, and
// "Print to File" chosen and confirmed with the keyboard writes a PDF that
// holds the report of the case on screen.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFile } from 'node:fs/promises';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { makeProfile, openZavrek, typeInto, waitFor, windowsOf } from './harness.mjs';
import { printToFile } from './printed_file.mjs';

const run = promisify(execFile);

test('Ctrl+P opens the GTK print dialog; Print to File writes the report as a PDF', async (t) => {
    const profile = await makeProfile(t);
    const { app, window, page } = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    await typeInto(window, page, '#patientName', 'Reveil Ete');
    await typeInto(window, page, '#timelineGrid [data-field="bolusMg"][data-idx="0"]', '35');
    await typeInto(window, page, '#timelineGrid [data-field="perfRate"][data-idx="1"]', '0,5');
    const rows = await page.evaluate(
        '[...document.querySelectorAll("#dataTableBody tr")].map((row) => [...row.cells].map((cell) => cell.textContent))',
    );
    assert.equal(rows.length, 61);

    const file = await printToFile({ app, window, profile }, 'ctrl+p');
    if (process.env.ZAVREK_KEEP_PRINT) await copyFile(file, process.env.ZAVREK_KEEP_PRINT);
    const { stdout: info } = await run('pdfinfo', [file]);
    const pages = Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
    const { stdout: text } = await run('pdftotext', ['-layout', '-enc', 'UTF-8', file, '-']);
    assert.match(text, /Zavrek v1\.0\.0/);
    // The program runs in the C locale here, so the report is in English.
    assert.match(text, /Simulation report/);
    assert.match(text, /Patient Name:\s+Reveil Ete/);
    assert.match(text, /Patient Weight \(kg\):\s+70/);
    assert.match(text, /Drug form:\s+ESKETAMINE/);
    assert.match(text, /^\s*0 min\s+35\s+-\s*$/m);
    // The rate entered at 5 min acts from 0 min on, to the end of the timeline.
    assert.match(text, /^\s*0–300 min\s+-\s+0\.5\s+mg \/ kg \/ h\s*$/m);
    for (const cells of rows) {
        assert.match(text, new RegExp(`^\\s*${cells.map((c) => c.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('\\s+')}\\s*$`, 'm'), cells.join(' '));
    }
    assert.match(text.replace(/\s+/g, ' '), /The concentrations are predictions of pharmacokinetic models, for teaching and planning/);
    // The plan alone on the first page, the control table from the second
    // on, its headers on every page it spans. WebKit draws no page-margin
    // boxes and repeats no table header itself: the page lays its sheets out
    // one to a printed page, each opening with whose report it is and ending
    // with its number.
    assert.ok(pages >= 2, `${pages} pages`);
    const header = /^\s*Time\s+Bolus \(mg\)\s+Active Infusion\s+Domino \(ng\/mL\)\s+Clements \(ng\/mL\)\s+Kamp \(ng\/mL\)\s*$/m;
    const pageTexts = text.split('\f').slice(0, pages);
    assert.doesNotMatch(pageTexts[0], header);
    assert.match(pageTexts[0], /Dosing schedule/);
    assert.match(pageTexts[1], /Concentration control table/);
    let printedRows = 0;
    pageTexts.forEach((pageText, i) => {
        const lines = pageText.split('\n').filter((line) => line.trim() !== '');
        assert.match(lines[0], /^\s*Reveil Ete\s+70 kg\s+Printed on \d{1,2} \S+ 20\d\d/, `page ${i + 1} opens with whose report it is`);
        assert.equal(lines.at(-1).trim(), `Page ${i + 1} of ${pages}`, `page ${i + 1}: its number`);
        if (i > 0) {
            assert.match(pageText, header, `page ${i + 1}: the table's headers`);
            printedRows += (pageText.match(/^\s*\d+ min\s+\S+\s+\S+\s+\d+\s+\d+\s+\d+\s*$/gm) || []).length;
        }
    });
    assert.equal(printedRows, rows.length);
    assert.match(pageTexts.at(-1), /Clinician \(name and signature\):/);

    // The page is itself again: the report was emptied after printing.
    assert.equal(await page.evaluate('document.querySelectorAll("#printReport *").length'), 0);
    // No dialog is left. The pointer still rests on the rate field typed
    // into, whose tooltip (the interval the rate acts over) is a window of its
    // own: moved off the program's window, it goes.
    await run('xdotool', ['mousemove', '1600', '1000']);
    await waitFor('only the program\'s window', async () => {
        const windows = await windowsOf(app.pid);
        return windows.length === 1 && windows[0] === window ? true : undefined;
    });
});
