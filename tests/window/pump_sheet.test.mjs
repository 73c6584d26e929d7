// The pump sheet in the real window: Ctrl+Shift+P opens the native GTK print
// dialog, and "Print to File" chosen and confirmed with the keyboard writes
// a PDF of the pump sheet, not of the report.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { focusByClick, makeProfile, openZavrek, typeInto, waitFor, windowsOf } from './harness.mjs';
import { printToFile } from './printed_file.mjs';

const run = promisify(execFile);

test('Ctrl+Shift+P prints the pump sheet through the GTK print dialog', async (t) => {
    const profile = await makeProfile(t);
    const { app, window, page } = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    await typeInto(window, page, '#patientName', 'Reveil Ete');
    await typeInto(window, page, '#syringeConcentration', '10');
    await typeInto(window, page, '#syringeVolume', '20');
    await typeInto(window, page, '#timelineGrid [data-field="bolusMg"][data-idx="0"]', '35');
    await typeInto(window, page, '#timelineGrid [data-field="perfRate"][data-idx="1"]', '1');
    await focusByClick(window, page, '#patientName');

    const file = await printToFile({ app, window, profile }, 'ctrl+shift+p');
    const { stdout: info } = await run('pdfinfo', [file]);
    assert.equal(Number(/^Pages:\s+(\d+)/m.exec(info)[1]), 1);
    const { stdout: text } = await run('pdftotext', ['-layout', '-enc', 'UTF-8', file, '-']);
    // The program runs in the C locale here, so the sheet is in English.
    assert.match(text, /Pump sheet/);
    assert.doesNotMatch(text, /Simulation report/);
    assert.match(text, /Syringe concentration:\s+10 mg\/mL/);
    assert.match(text, /Syringe volume:\s+20 mL/);
    // 35 mg is 3.5 mL; 1 mg/kg/h at 70 kg is 70 mg/h, 7 mL/h; over 300 min
    // 35 mL more, 38.5 mL in all; the 20 mL syringe runs out when the 16.5 mL
    // after the bolus have run, at 141.4 min.
    assert.match(text, /^\s*0–300 min\s+35\s+3\.5\s+1\s+7\s+38\.5\s+38\.5\s+at 141\.4 min\s*$/m);
    assert.match(text, /Clinician \(name and signature\):/);
    assert.equal(await page.evaluate('document.querySelectorAll("#printReport *").length'), 0);
    await run('xdotool', ['mousemove', '1600', '1000']);
    await waitFor('only the program\'s window', async () => {
        const windows = await windowsOf(app.pid);
        return windows.length === 1 && windows[0] === window ? true : undefined;
    });
});
