// What is no dose, and what is a high one, as a user types them: a value past
// the ceiling keeps its text but gives nothing and is marked, a negative entry
// is marked as giving nothing, a high dose is named with its mg/kg, a case
// file of impossible doses is refused, and a name cannot reorder the printed
// report's lines.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { startSuite } from './harness.mjs';
import { bolusField, chartState, gridState, rateField, typeInto, withWorkspace } from './workspace.mjs';
import { caseDocument } from '../support/pageContract.mjs';

const run = promisify(execFile);

let suite;
let scratch;
before(async () => {
    suite = await startSuite();
    scratch = await mkdtemp(path.join(os.tmpdir(), 'zavrek-doses-'));
});
after(async () => {
    await suite?.stop();
    if (scratch) await rm(scratch, { recursive: true, force: true });
});

const fieldMark = (page, selector) =>
    page.evaluate((s) => {
        const field = document.querySelector(s);
        return { value: field.value, invalid: field.getAttribute('aria-invalid'), classes: [...field.classList].filter((c) => c.startsWith('dose-')) };
    }, selector);

const noticeLines = (page) => page.evaluate(() => (document.getElementById('doseNotice').classList.contains('hidden') ? [] : [...document.querySelectorAll('#doseNotice p')].map((p) => p.textContent)));

const tableRow = (page, i) => page.evaluate((n) => [...document.querySelectorAll('#dataTableBody tr')[n].cells].map((c) => c.textContent), i);

describe('doses past the ceiling', () => {
    for (const text of ['1e308', '99999']) {
        test(`"${text}" in a bolus and in a rate: kept as typed, marked, nothing given`, async () => {
            await withWorkspace(suite, async (page) => {
                await page.selectOption('#selectLang', 'en');
                await page.waitForFunction(() => document.documentElement.lang === 'en');
                await typeInto(page, rateField(1), '1');
                const withRateOnly = await chartState(page);
                await typeInto(page, bolusField(2), text);
                await typeInto(page, rateField(4), text);
                await typeInto(page, '#patientName', 'A');

                for (const selector of [bolusField(2), rateField(4)]) {
                    const mark = await fieldMark(page, selector);
                    assert.equal(Number(mark.value), Number(text), 'the field keeps the value typed');
                    assert.equal(mark.invalid, 'true');
                    assert.deepEqual(mark.classes, ['dose-impossible']);
                }
                const shown = text === '1e308' ? '1e+308' : text;
                assert.deepEqual(await noticeLines(page), [
                    `Bolus at 10 min: ${shown} is not a possible dose; nothing is given.`,
                    `Infusion rate at 20 min: ${shown} is not a possible dose; nothing is given.`,
                ]);
                // No bolus at 10 min; the rate stops at 20 min as an explicit 0 would.
                assert.deepEqual((await tableRow(page, 2)).slice(0, 3), ['10 min', '-', '1']);
                assert.deepEqual((await tableRow(page, 4)).slice(0, 3), ['20 min', '-', '0']);
                assert.deepEqual((await tableRow(page, 5)).slice(0, 3), ['25 min', '-', '0']);
                const chart = await chartState(page);
                for (const dataset of chart.datasets) {
                    assert.ok(dataset.data.every(Number.isFinite), `${dataset.label} holds only finite values`);
                }
                const stopped = withRateOnly.datasets[0].data.slice(0, 4);
                assert.deepEqual(chart.datasets[0].data.slice(0, 4), stopped, 'up to the stop, the curve of the rate alone');
                assert.ok(chart.datasets[0].data[5] < chart.datasets[0].data[3], "the rate stops over the interval ending at 20 min");
                assert.ok(Number.isFinite(chart.yMax));

                // The case kept for recovery holds no impossible dose.
                const kept = JSON.parse(await page.evaluate(() => localStorage.getItem('zavrek_working_case')));
                assert.deepEqual(kept.entries, [
                    { point: 1, perfRate: 1 },
                    { point: 4, perfRate: 0 },
                ]);

                // A dose typed over it is a dose again.
                await typeInto(page, bolusField(2), '10');
                await typeInto(page, '#patientName', 'B');
                assert.deepEqual(await fieldMark(page, bolusField(2)), { value: '10', invalid: null, classes: [] });
                assert.deepEqual(await noticeLines(page), [`Infusion rate at 20 min: ${shown} is not a possible dose; nothing is given.`]);
            });
        });
    }

    test('"-5" in a bolus and a rate: shown, marked as giving nothing, in French by default', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '-5');
            await typeInto(page, rateField(0), '-5');
            await typeInto(page, '#patientName', 'A');
            for (const selector of [bolusField(0), rateField(0)]) {
                assert.deepEqual(await fieldMark(page, selector), { value: '-5', invalid: 'true', classes: ['dose-negative'] });
            }
            assert.deepEqual(await noticeLines(page), [
                'Bolus à 0 min : une valeur négative n’administre rien.',
                'Débit de perfusion à 0 min : une valeur négative n’administre rien.',
            ]);
            const chart = await chartState(page);
            assert.ok(chart.datasets.every((d) => d.data.every((v) => v === 0)));
        });
    });
});

describe('high doses', () => {
    test('a 6 mg/kg bolus and a 7 mg/kg/h rate are named, never changed; the weight moves the figure', async () => {
        await withWorkspace(suite, async (page) => {
            await page.selectOption('#selectLang', 'en');
            await page.waitForFunction(() => document.documentElement.lang === 'en');
            await typeInto(page, bolusField(0), '420');
            await typeInto(page, rateField(1), '7');
            await typeInto(page, '#patientName', 'A');
            assert.deepEqual(await fieldMark(page, bolusField(0)), { value: '420', invalid: null, classes: ['dose-high'] });
            assert.deepEqual(await fieldMark(page, rateField(1)), { value: '7', invalid: null, classes: ['dose-high'] });
            assert.deepEqual(await noticeLines(page), ['Bolus at 0 min: 6 mg/kg, a high bolus.', 'Infusion rate at 5 min: 7 mg/kg/h, a high rate.']);
            const grid = await gridState(page);
            assert.equal(grid[0].bolus, '420');
            assert.equal((await tableRow(page, 0))[1], '420', 'the dose is given as typed');

            // 420 mg is 4.2 mg/kg at 100 kg; 7 mg/kg/h stays high whatever the weight.
            await typeInto(page, '#patientWeight', '100');
            assert.deepEqual(await fieldMark(page, bolusField(0)), { value: '420', invalid: null, classes: [] });
            assert.deepEqual(await noticeLines(page), ['Infusion rate at 5 min: 7 mg/kg/h, a high rate.']);

            // In mg/h at 100 kg, 700 mg/h is the same 7 mg/kg/h.
            await page.selectOption('#infusionUnitSelect', 'mg_h');
            await page.click('#btnUnitConvert');
            await typeInto(page, rateField(1), '700');
            await typeInto(page, '#patientName', 'B');
            assert.deepEqual(await noticeLines(page), ['Infusion rate at 5 min: 7 mg/kg/h, a high rate.']);
        });
    });
});

describe('case files and names', () => {
    test('a case file of 1e308 doses is refused and the case on screen kept', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '35');
            const before = await chartState(page);
            const file = path.join(scratch, 'huge.zavrek');
            const document = caseDocument({
                patientName: 'X',
                entries: [{ point: 0, bolusMg: 1e308, perfRate: 1e308 }],
            });
            await writeFile(file, JSON.stringify(document));
            await page.evaluate(() => delete window.showOpenFilePicker);
            const chooser = page.waitForEvent('filechooser');
            await page.click('#btnOpenCase');
            await (await chooser).setFiles(file);
            await page.waitForFunction(() => !document.getElementById('caseNotice').classList.contains('hidden'));
            assert.match(await page.textContent('#caseNoticeText'), /valeurs que Zavrek n’accepte pas/);
            assert.deepEqual(await chartState(page), before);
        });
    });

    test('the name field takes 200 characters; a right-to-left override in it does not reorder the printed line', async () => {
        await withWorkspace(suite, async (page) => {
            await page.fill('#patientName', '');
            await page.locator('#patientName').pressSequentially('x'.repeat(205));
            assert.equal((await page.inputValue('#patientName')).length, 200);

            await page.selectOption('#selectLang', 'en');
            await page.waitForFunction(() => document.documentElement.lang === 'en');
            await typeInto(page, '#patientName', '\u202EDUPONT Jean');
            await page.evaluate(() => {
                window.print = () => {};
            });
            await page.keyboard.press('Control+p');
            await page.emulateMedia({ media: 'print' });
            const pdf = await page.pdf({ format: 'A4', printBackground: true });
            await page.emulateMedia({ media: 'screen' });
            const target = path.join(scratch, 'rtl-name.pdf');
            await writeFile(target, pdf);
            const { stdout } = await run('pdftotext', ['-layout', '-enc', 'UTF-8', '-f', '1', '-l', '1', target, '-']);
            // The weight's label and value follow the name on the same line, in
            // their own order; without isolation the override turns them round.
            const line = stdout.split('\n').find((text) => /Patient/.test(text));
            assert.ok(line, stdout);
            assert.match(line, /Patient Name:.*Patient Weight \(kg\):\s+70/);
        });
    });
});
