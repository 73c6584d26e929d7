// When each band is entered and left and when each model falls below a
// level, as a user meets it: doses and the level typed key by key, the
// figures read from the band-time table's cells and checked against an
// independent reckoning from the models' definition; the level kept in the
// case file and opened again.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';

import { startSuite } from './harness.mjs';
import { bolusField, cellOf, rateField, summaryCells, typeInto, withWorkspace } from './workspace.mjs';
import { BAND_KEYS, dosesOf, referenceBandTimes } from '../support/pkReference.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

const SECOND = 1 / 60;
const TIMES = Array.from({ length: 61 }, (_, i) => i * 5);

const readCells = (page) => summaryCells(page, '#caseBandTimes');

// Every cell of a model against the reckoning: a time to a second, shown to a
// tenth of a minute; an empty cell where there is none.
function checkModel(cells, model, scenario, expected) {
    const expect = (metric, value) => {
        const cell = cellOf(cells, model, metric, scenario);
        if (value === null || value === undefined) {
            assert.equal(cell.value, null, `${scenario} ${model} ${metric}: none`);
            assert.equal(cell.text, '');
            return;
        }
        assert.ok(Math.abs(cell.value - value) <= SECOND, `${scenario} ${model} ${metric}: ${cell.value}, expected ${value}`);
        assert.equal(Number(cell.text), Number(cell.value.toFixed(1)));
    };
    expect('fallsBelow', expected.fallsBelow);
    for (const key of BAND_KEYS) {
        expect(`enter-${key}`, expected.enter[key]);
        expect(`leave-${key}`, expected.leave[key]);
    }
}

describe('band times and the fall below a level', () => {
    test('typed doses: each band entered and left, the fall below the default and a typed level, both drug forms', async () => {
        await withWorkspace(suite, async (page) => {
            // 70 kg: 35 mg and 0.25 mg/kg/h at 0 min.
            await typeInto(page, bolusField(0), '35');
            await typeInto(page, rateField(0), '0,25');
            const doses = dosesOf({ times: TIMES, entries: [{ time: 0, bolusMg: 35, perfRate: 0.25 }], weightKg: 70, unit: 'mg_kg_h' });
            for (const [mode, button, level] of [
                ['ESKETAMINE', null, 150],
                ['RACEMIQUE', '#btnRac', 300],
            ]) {
                if (button) {
                    await page.click(button);
                }
                assert.equal(await page.getAttribute('#decrementLevel', 'placeholder'), String(level), 'the empty field shows the default');
                const cells = await readCells(page);
                for (const model of ['DOMINO', 'CLEMENTS', 'KAMP']) {
                    checkModel(cells, model, 'current', referenceBandTimes(model, doses, 70, mode, level));
                }
            }
            // A level typed the French way holds in either form.
            await typeInto(page, '#decrementLevel', '99,5');
            const cells = await readCells(page);
            for (const model of ['DOMINO', 'CLEMENTS', 'KAMP']) {
                checkModel(cells, model, 'current', referenceBandTimes(model, doses, 70, 'RACEMIQUE', 99.5));
            }
            const headers = await page.$$eval('#caseBandTimes thead th', (ths) => ths.map((th) => th.textContent));
            assert.equal(headers[1], 'Sous 99.5 ng/mL à (min)');
            // The fall lies past the timeline's end: the curve decays undosed,
            // and the cell says how long after the end.
            const late = cellOf(cells, 'CLEMENTS', 'fallsBelow');
            assert.ok(late.value > 300);
            const title = await page.getAttribute('#caseBandTimes td[data-model="CLEMENTS"][data-metric="fallsBelow"][data-scenario="current"]', 'title');
            assert.equal(title, `${(late.value - 300).toFixed(1)} min après la fin de la timeline`);
        });
    });

    test('a pinned reference has its own band times, timed to the same level; Copy summary carries them', async () => {
        const { page, context, pageErrors } = await suite.open();
        try {
            await context.grantPermissions(['clipboard-read', 'clipboard-write']);
            await typeInto(page, bolusField(0), '35');
            await page.click('#btnPinReference');
            await typeInto(page, rateField(2), '1');
            await typeInto(page, '#decrementLevel', '120');
            const pinned = dosesOf({ times: TIMES, entries: [{ time: 0, bolusMg: 35 }], weightKg: 70, unit: 'mg_kg_h' });
            const edited = dosesOf({ times: TIMES, entries: [{ time: 0, bolusMg: 35 }, { time: 10, perfRate: 1 }], weightKg: 70, unit: 'mg_kg_h' });
            const cells = await readCells(page);
            for (const model of ['DOMINO', 'CLEMENTS', 'KAMP']) {
                const now = referenceBandTimes(model, edited, 70, 'ESKETAMINE', 120);
                const before = referenceBandTimes(model, pinned, 70, 'ESKETAMINE', 120);
                checkModel(cells, model, 'current', now);
                checkModel(cells, model, 'reference', before);
                const difference = cellOf(cells, model, 'fallsBelow', 'difference');
                assert.ok(Math.abs(difference.value - (now.fallsBelow - before.fallsBelow)) <= 2 * SECOND, `${model} fall difference`);
            }

            await page.click('#btnCopySummary');
            await page.waitForSelector('#summaryCopyNotice:not(.hidden)');
            const copied = await page.evaluate(() => navigator.clipboard.readText());
            const lines = copied.trimEnd().split('\n').map((line) => line.split('\t'));
            const headers = await page.$$eval('#caseBandTimes thead th', (ths) => ths.map((th) => th.textContent));
            const at = lines.findIndex((line) => line.join('\t') === headers.join('\t'));
            assert.ok(at > 0, 'the band times follow the summary');
            const shown = await page.$$eval('#caseBandTimes tbody tr[data-scenario="current"]', (trs) => trs.map((tr) => [...tr.cells].map((cell) => cell.textContent)));
            assert.deepEqual(lines[at + 1], shown[0]);
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });

    test('the level is saved in the case file and opens again; a file without it opens with the default', async () => {
        const first = await suite.open();
        const second = await suite.open();
        try {
            await first.page.evaluate(() => delete window.showSaveFilePicker);
            await second.page.evaluate(() => {
                delete window.showOpenFilePicker;
                delete window.showSaveFilePicker;
            });
            await typeInto(first.page, bolusField(0), '35');
            await typeInto(first.page, '#decrementLevel', '80');
            const [download] = await Promise.all([first.page.waitForEvent('download'), first.page.click('#btnSaveCase')]);
            const path = await download.path();
            assert.equal(JSON.parse(await readFile(path, 'utf8')).decrementLevel, 80);
            const [chooser] = await Promise.all([second.page.waitForEvent('filechooser'), second.page.click('#btnOpenCase')]);
            await chooser.setFiles(path);
            await second.page.waitForFunction(() => document.getElementById('decrementLevel').value === '80');
            const doses = dosesOf({ times: TIMES, entries: [{ time: 0, bolusMg: 35 }], weightKg: 70, unit: 'mg_kg_h' });
            checkModel(await readCells(second.page), 'KAMP', 'current', referenceBandTimes('KAMP', doses, 70, 'ESKETAMINE', 80));

            // Emptied, the field gives the default back, and the file no longer names a level.
            await typeInto(second.page, '#decrementLevel', '');
            const [again] = await Promise.all([second.page.waitForEvent('download'), second.page.click('#btnSaveCase')]);
            assert.equal('decrementLevel' in JSON.parse(await readFile(await again.path(), 'utf8')), false);
            checkModel(await readCells(second.page), 'KAMP', 'current', referenceBandTimes('KAMP', doses, 70, 'ESKETAMINE', 150));
            assert.deepEqual(first.pageErrors, []);
            assert.deepEqual(second.pageErrors, []);
        } finally {
            await first.context.close();
            await second.context.close();
        }
    });
});
