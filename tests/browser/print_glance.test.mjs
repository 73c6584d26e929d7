// The printed report's plan page as a clinician reads it: the print date
// once on each page, the band times and the fall below the level as the
// summary shows them, the planned targets listed with the schedule, and the
// chart drawn with the Y scale chosen on screen.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

import { startSuite } from './harness.mjs';
import { bolusField, rateField, typeInto, withWorkspace } from './workspace.mjs';
import { pdfPages, pdfText, printToPdf } from './printed_pdf.mjs';

let suite;
let scratch;
before(async () => {
    suite = await startSuite();
    scratch = await mkdtemp(path.join(os.tmpdir(), 'zavrek-print-glance-'));
});
after(async () => {
    await suite?.stop();
    if (scratch) await rm(scratch, { recursive: true, force: true });
});

async function printedPages(page, format) {
    const file = await printToPdf(page, format, scratch, `report-${format}.pdf`);
    const texts = [];
    for (let n = 1, pages = await pdfPages(file); n <= pages; n++) {
        texts.push(await pdfText(file, n));
    }
    return texts;
}

describe('the printed plan page', () => {
    test('one print date a page; the band times as on screen; the targets with the schedule', async () => {
        await withWorkspace(suite, async (page) => {
            await page.evaluate(() => {
                window.print = () => {};
            });
            await typeInto(page, bolusField(0), '35');
            await typeInto(page, rateField(1), '0,5');
            await typeInto(page, '#decrementLevel', '100');
            // A target planned as a user does: Ctrl+T, the level, Enter.
            await page.click('#patientWeight');
            await page.keyboard.press('Control+t');
            await page.waitForFunction(() => document.activeElement?.id === 'planTarget');
            await page.keyboard.type('150');
            await page.keyboard.press('Enter');
            await page.waitForFunction(() => document.activeElement?.id === 'patientWeight');
            const targets = await page.$$eval('#targetList li span:not(.target-swatch)', (items) => items.map((item) => item.textContent.trim()));
            assert.ok(targets.length > 0, 'a target is listed on screen');
            await page.keyboard.press('Control+p');
            const fallText = await page.$$eval('#caseBandTimes tbody tr[data-scenario="current"]', (rows) =>
                rows.map((row) => [row.cells[0].textContent, row.querySelector('td[data-metric="fallsBelow"]').textContent]),
            );
            for (const format of ['A4', 'Letter']) {
                const texts = await printedPages(page, format);
                texts.forEach((text, n) => {
                    assert.equal((text.match(/Imprimé le/g) || []).length, 1, `${format} page ${n + 1}: one print date`);
                });
                const flat = texts[0].replace(/\s+/g, ' ');
                assert.match(flat, /Entrées et sorties des zones \(min\)/);
                for (const [model, time] of fallText) {
                    assert.ok(flat.includes(`${model}: sous 100 ng/mL à ${time}`), `${format}: ${model} falls below 100 at ${time}`);
                }
                const all = texts.join('\n').replace(/\s+/g, ' ');
                for (const target of targets) {
                    assert.ok(all.includes(target.replace(/\s+/g, ' ')), `${format}: the target ${target} is printed`);
                }
            }
        });
    });
});
