// The case summary as a user meets it: doses typed key by key into the grid,
// then the figures under the control table, each read from its cell (the
// rounded text a user reads, the unrounded value beside it) and checked
// against an independent reckoning from the models' definition.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSuite } from './harness.mjs';
import { bolusField, rateField, typeInto, withWorkspace } from './workspace.mjs';
import { BAND_KEYS, dosesOf, referenceDose, referenceFigures } from '../support/pkReference.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

function readSummaryCells(page) {
    return page.$$eval('#caseSummary td[data-metric]', (cells) =>
        cells.map((cell) => ({
            model: cell.dataset.model,
            metric: cell.dataset.metric,
            scenario: cell.dataset.scenario,
            value: cell.dataset.value === undefined ? null : Number(cell.dataset.value),
            text: cell.textContent,
        })),
    );
}

function cellOf(cells, model, metric, scenario = 'current') {
    const found = cells.filter((cell) => cell.model === model && cell.metric === metric && cell.scenario === scenario);
    assert.equal(found.length, 1, `one ${scenario} ${model} ${metric} cell`);
    return found[0];
}

const close = (actual, expected, tolerance, what) => assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual}, expected ${expected}`);

describe('case summary', () => {
    test('typed doses give the figures of the continuous curves, rounded for reading', async () => {
        await withWorkspace(suite, async (page) => {
            // 70 kg, every 5 min to 300 min: 35 mg at 0, 1,5 mg/kg/h from 10 min (acting from 5), stopped at 60 min.
            await typeInto(page, bolusField(0), '35');
            await typeInto(page, rateField(2), '1,5');
            await typeInto(page, rateField(12), '0');
            const times = Array.from({ length: 61 }, (_, i) => i * 5);
            const entries = [{ time: 0, bolusMg: 35 }, { time: 10, perfRate: 1.5 }, { time: 60, perfRate: 0 }];
            const doses = dosesOf({ times, entries, weightKg: 70, unit: 'mg_kg_h' });

            for (const mode of ['ESKETAMINE', 'RACEMIQUE']) {
                if (mode === 'RACEMIQUE') {
                    await page.click('#btnRac');
                }
                const cells = await readSummaryCells(page);
                for (const model of ['DOMINO', 'CLEMENTS', 'KAMP']) {
                    const expected = referenceFigures(model, doses, 70, mode);
                    const peak = cellOf(cells, model, 'peak');
                    close(peak.value, expected.peak, 0.01, `${mode} ${model} peak`);
                    assert.equal(peak.text, String(Math.round(expected.peak)));
                    const peakTime = cellOf(cells, model, 'peakTime');
                    close(peakTime.value, expected.peakTime, 1 / 60, `${mode} ${model} peak time`);
                    assert.equal(peakTime.text, expected.peakTime.toFixed(1));
                    close(cellOf(cells, model, 'last').value, expected.last, 0.01, `${mode} ${model} last`);
                    const auc = cellOf(cells, model, 'auc');
                    close(auc.value, expected.auc, 1e-6 * expected.auc, `${mode} ${model} AUC`);
                    assert.equal(auc.text, expected.auc.toFixed(1));
                    for (const key of BAND_KEYS) {
                        const band = cellOf(cells, model, `band-${key}`);
                        close(band.value, expected.bands[key], 1 / 60, `${mode} ${model} ${key}`);
                    }
                }
                const dose = referenceDose(doses, 70);
                const doseMg = cellOf(cells, 'case', 'doseMg');
                close(doseMg.value, dose.doseMg, 1e-9, 'dose (mg)');
                assert.equal(doseMg.text, dose.doseMg.toFixed(1));
                close(cellOf(cells, 'case', 'doseMgKg').value, dose.doseMgKg, 1e-12, 'dose (mg/kg)');
            }
            // Unticking a model takes its row away; the headers follow the language.
            await page.click('#chkClements');
            const models = new Set((await readSummaryCells(page)).map((cell) => cell.model));
            assert.deepEqual([...models].sort(), ['DOMINO', 'KAMP', 'case']);
            await page.selectOption('#selectLang', 'en');
            const headers = await page.$$eval('#caseSummary thead th', (cells) => cells.map((cell) => cell.textContent));
            assert.deepEqual(headers.slice(0, 3), ['Model', 'Peak (ng/mL)', 'Peak at (min)']);
            assert.equal(headers.at(-1), 'Excessive (min)');
        });
    });
});
