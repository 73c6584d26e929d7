// The pump sheet as a clinician prints it in Chromium: a 10 mg/mL syringe of
// 50 mL, a start time, 150 ng/mL planned with a rate change at most every 15
// minutes, then "Print pump sheet" (Ctrl+Shift+P or its button). Its rows
// are the grid's entries as intervals, in mg and mL; on A4 and on Letter it
// is one page, in every language, with the line to sign.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { startSuite, workspaceIdle } from './harness.mjs';
import { gridState, typeInto, withWorkspace } from './workspace.mjs';

const run = promisify(execFile);
let suite;
let scratch;
before(async () => {
    suite = await startSuite();
    scratch = await mkdtemp(path.join(os.tmpdir(), 'zavrek-pump-'));
});
after(async () => {
    await suite?.stop();
    if (scratch) await rm(scratch, { recursive: true, force: true });
});

// The page's print command noted, with the sheet as it then stood.
function stubPrint() {
    window.__prints = [];
    window.print = () =>
        window.__prints.push({
            sheets: document.querySelectorAll('#printReport .pr-sheet').length,
            headers: [...document.querySelectorAll('#printReport .pr-pump thead th')].slice(0, 9).map((th) => th.textContent),
            rows: [...document.querySelectorAll('#printReport .pr-pump tbody tr')].map((tr) => [...tr.cells].map((td) => td.textContent)),
            text: document.getElementById('printReport').innerText,
        });
}

async function planEvery15(page) {
    await page.click('#patientWeight');
    await page.keyboard.press('Control+t');
    await page.waitForFunction(() => document.activeElement.id === 'planTarget');
    await page.keyboard.type('150');
    await page.click('#planStepMinutes');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('15');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('targetPlanner').classList.contains('opacity-0'));
    await workspaceIdle(page);
}

// The PDF of what the page's print command built: its printing is not over
// (no afterprint yet), so the browser's beforeprint builds nothing else.
async function pdfOf(page, format, file) {
    await page.emulateMedia({ media: 'print' });
    const pdf = await page.pdf({ format, printBackground: true });
    await page.emulateMedia({ media: 'screen' });
    const target = path.join(scratch, file);
    await writeFile(target, pdf);
    const { stdout: info } = await run('pdfinfo', [target]);
    const { stdout: text } = await run('pdftotext', ['-layout', '-enc', 'UTF-8', target, '-']);
    return { pages: Number(/^Pages:\s+(\d+)/m.exec(info)[1]), text };
}

const TEXTS = {
    fr: { title: 'Feuille de pompe', signature: 'Clinicien (nom et signature) :', first: 'De – à' },
    en: { title: 'Pump sheet', signature: 'Clinician (name and signature):', first: 'From – to' },
    cn: { title: '泵设置单', signature: null, first: '起 – 止' },
};

const clock = (minutes) => `${String(8 + Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;

describe('pump sheet', () => {
    for (const lang of ['fr', 'en', 'cn']) {
        test(`${lang}: one page a nurse sets the pump from, its rows the grid's entries as intervals`, async () => {
            await withWorkspace(suite, async (page) => {
                if (lang !== 'fr') {
                    await page.selectOption('#selectLang', lang);
                    await page.waitForFunction((code) => document.documentElement.lang !== 'fr', lang);
                }
                await page.evaluate(stubPrint);
                await typeInto(page, '#patientName', 'Durand Lea');
                await typeInto(page, '#syringeConcentration', '10');
                await typeInto(page, '#syringeVolume', '50');
                await typeInto(page, '#startClock', '08:00');
                await planEvery15(page);
                const grid = await gridState(page);
                await page.locator('#patientName').click();
                await page.keyboard.press('Control+Shift+P');
                const prints = await page.evaluate(() => window.__prints);
                assert.equal(prints.length, 1);
                const [{ sheets, headers, rows, text }] = prints;
                // Nothing of it shows on screen.
                assert.equal(await page.locator('#printReport').isVisible(), false);
                assert.equal(sheets, 1);
                assert.equal(headers[0], TEXTS[lang].first);
                assert.match(text, /10 mg\/mL/);
                assert.match(text, /50 mL/);
                assert.match(text, /08:00/);

                // The grid's entries as intervals: over each interval the rate shown
                // at its end point; a new row where that rate changes or a bolus
                // is given. The plan changes it only every 15 minutes.
                const expected = [];
                for (let p = 0; p < 60; p++) {
                    const rate = Number(grid[p + 1].rate);
                    const bolus = grid[p].bolus === '' ? 0 : Number(grid[p].bolus);
                    const last = expected.at(-1);
                    if (last && last.rate === rate && bolus === 0) {
                        last.to = (p + 1) * 5;
                    } else {
                        expected.push({ from: p * 5, to: (p + 1) * 5, rate, bolus });
                    }
                }
                assert.ok(expected.every(({ from }) => from % 15 === 0), 'rate changes only every 15 minutes');
                assert.ok(expected.length > 5, `${expected.length} steps`);
                assert.equal(rows.length, expected.length);
                let total = 0;
                rows.forEach((cells, i) => {
                    const { from, to, rate, bolus } = expected[i];
                    assert.equal(cells[0], `${from}–${to} min`);
                    assert.equal(cells[1], `${clock(from)}–${clock(to)}`);
                    assert.equal(cells[2], bolus > 0 ? String(bolus) : '-');
                    assert.equal(cells[3], bolus > 0 ? String(Math.round((bolus / 10) * 100) / 100) : '-');
                    assert.equal(Number(cells[4]), rate);
                    const mlPerHour = (rate * 70) / 10;
                    assert.equal(Number(cells[5]), Math.round(mlPerHour * 100) / 100);
                    assert.ok(Math.abs(mlPerHour * 10 - Math.round(mlPerHour * 10)) < 1e-6, `${mlPerHour} mL/h is a pump setting`);
                    const given = bolus / 10 + (mlPerHour * (to - from)) / 60;
                    total += given;
                    assert.ok(Math.abs(Number(cells[6]) - given) <= 0.005 + 1e-9, `given ${cells[6]} against ${given}`);
                    assert.ok(Math.abs(Number(cells[7]) - total) <= 0.005 + 1e-9, `total ${cells[7]} against ${total}`);
                });

                for (const format of ['A4', 'Letter']) {
                    // Each printing ends with its afterprint: the next is asked for again.
                    await page.keyboard.press('Control+Shift+P');
                    const pdf = await pdfOf(page, format, `pump-${lang}-${format}.pdf`);
                    assert.equal(pdf.pages, 1, format);
                    assert.ok(pdf.text.includes(TEXTS[lang].title), `${format}: its title`);
                    assert.ok(pdf.text.includes('Durand Lea'));
                    if (TEXTS[lang].signature) {
                        assert.ok(pdf.text.includes(TEXTS[lang].signature), `${format}: the line to sign`);
                    }
                    const { from, to } = expected.at(-1);
                    assert.ok(pdf.text.includes(`${from}–${to} min`), `${format}: the last step`);
                }
            });
        });
    }

    test('its button prints it too; without a syringe it says so and gives mg only', async () => {
        await withWorkspace(suite, async (page) => {
            await page.evaluate(stubPrint);
            await typeInto(page, '#timelineGrid [data-field="bolusMg"][data-idx="0"]', '20');
            await typeInto(page, '#timelineGrid [data-field="perfRate"][data-idx="1"]', '1');
            await page.locator('#patientName').click();
            await page.click('#btnPumpSheet');
            const [{ rows, text }] = await page.evaluate(() => window.__prints);
            assert.match(text, /Aucune seringue/);
            assert.deepEqual(rows, [['0–300 min', '20', '1', '370', '370']]);
        });
    });
});
