// The case summary as a user meets it: doses typed key by key into the grid,
// then the figures under the control table, each read from its cell (the
// rounded text a user reads, the unrounded value beside it) and checked
// against an independent reckoning from the models' definition.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';

import { startSuite } from './harness.mjs';
import { bolusField, cellOf, rateField, summaryCells, typeInto, withWorkspace } from './workspace.mjs';
import { BAND_KEYS, MODELS, cpAt, dosesOf, referenceDose, referenceFigures } from '../support/pkReference.mjs';
import { caseDocument } from '../support/pageContract.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

const readSummaryCells = (page) => summaryCells(page, '#caseSummary');

function readDatasets(page) {
    return page.evaluate(() =>
        Chart.getChart('pkChart').data.datasets.map((d) => ({
            label: d.label,
            data: [...d.data],
            borderColor: d.borderColor,
            borderWidth: d.borderWidth,
            borderDash: d.borderDash ?? null,
            pointRadius: d.pointRadius ?? null,
        })),
    );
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
            await page.waitForFunction(() => document.documentElement.lang === 'en' && document.querySelector('#caseSummary thead th').textContent !== 'Modèle');
            const headers = await page.$$eval('#caseSummary thead th', (cells) => cells.map((cell) => cell.textContent));
            assert.deepEqual(headers.slice(0, 3), ['Model', 'Peak (ng/mL)', 'Peak at (min)']);
            assert.equal(headers.at(-1), 'Excessive (min)');
        });
    });

    test('a pinned reference: dashed curves, its figures and the differences as the case is edited; cleared', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '35');
            await page.click('#btnPinReference');
            await typeInto(page, rateField(2), '1');
            const times = Array.from({ length: 61 }, (_, i) => i * 5);
            const pinned = dosesOf({ times, entries: [{ time: 0, bolusMg: 35 }], weightKg: 70, unit: 'mg_kg_h' });
            const edited = dosesOf({ times, entries: [{ time: 0, bolusMg: 35 }, { time: 10, perfRate: 1 }], weightKg: 70, unit: 'mg_kg_h' });

            const datasets = await readDatasets(page);
            assert.equal(datasets.length, 6);
            for (const [i, key] of ['DOMINO', 'CLEMENTS', 'KAMP'].entries()) {
                const [now, before] = [datasets[i], datasets[i + 3]];
                assert.equal(now.borderDash, null, 'the current curve is solid');
                assert.deepEqual(before.borderDash, [6, 4]);
                assert.equal(before.pointRadius, 0);
                assert.ok(before.borderWidth < now.borderWidth, 'thinner');
                assert.equal(before.borderColor, now.borderColor);
                assert.equal(before.label, `${now.label} – référence`);
                times.forEach((t, n) => close(before.data[n], cpAt(MODELS[key], pinned, 70, t), 1e-6, `${key} reference at ${t} min`));
            }
            assert.match(await page.textContent('#referenceInfo'), /70 kg, 300 min/);
            // The chart's text alternative says so too.
            assert.ok((await page.getAttribute('#pkChart', 'aria-label')).endsWith(await page.textContent('#referenceInfo')));

            const cells = await readSummaryCells(page);
            for (const key of ['DOMINO', 'CLEMENTS', 'KAMP']) {
                const nowFigures = referenceFigures(key, edited, 70, 'ESKETAMINE');
                const beforeFigures = referenceFigures(key, pinned, 70, 'ESKETAMINE');
                for (const metric of ['peak', 'last', 'band-analgesia']) {
                    const pick = (figures) => (metric.startsWith('band-') ? figures.bands[metric.slice(5)] : figures[metric]);
                    const tolerance = metric.startsWith('band-') ? 1 / 60 : 0.01;
                    close(cellOf(cells, key, metric, 'current').value, pick(nowFigures), tolerance, `${key} ${metric} now`);
                    close(cellOf(cells, key, metric, 'reference').value, pick(beforeFigures), tolerance, `${key} ${metric} pinned`);
                    close(cellOf(cells, key, metric, 'difference').value, pick(nowFigures) - pick(beforeFigures), 2 * tolerance, `${key} ${metric} difference`);
                }
                const auc = cellOf(cells, key, 'auc', 'difference');
                const expectedPercent = ((nowFigures.auc - beforeFigures.auc) / beforeFigures.auc) * 100;
                assert.equal(auc.text, `+${(nowFigures.auc - beforeFigures.auc).toFixed(1)} (+${expectedPercent.toFixed(1)} %)`);
            }
            close(cellOf(cells, 'case', 'doseMg', 'difference').value, 70 * (295 / 60), 1e-9, 'the infusion given');

            // Another language: the reference's line and legend entries follow.
            await page.selectOption('#selectLang', 'en');
            await page.waitForFunction(() => document.getElementById('referenceInfo').textContent.startsWith('Reference:'));
            assert.equal((await readDatasets(page))[3].label, 'Domino (1982) – reference');

            await page.click('#btnClearReference');
            assert.equal((await readDatasets(page)).length, 3);
            assert.deepEqual(new Set((await readSummaryCells(page)).map((cell) => cell.scenario)), new Set(['current']));
            assert.equal(await page.locator('#btnClearReference').isDisabled(), true);
            assert.equal(await page.locator('#referenceInfo').isVisible(), false);
        });
    });

    test('a reference from a case file of another interval and length; a bad file is refused', async () => {
        await withWorkspace(suite, async (page) => {
            await page.evaluate(() => delete window.showOpenFilePicker);
            // Every 7 min to 140 min, 80 kg, µg/kg/min: 20 mg at 7 min, 25 µg/kg/min from 21 min, stopped at 63 min.
            const file = caseDocument({
                patientName: 'Plan B',
                weightText: '80',
                infusionUnit: 'mcg_kg_min',
                mode: 'RACEMIQUE',
                interval: 7,
                count: 20,
                entries: [
                    { point: 1, bolusMg: 20 },
                    { point: 3, perfRate: 25 },
                    { point: 9, perfRate: 0 },
                ],
            });
            const choose = async (text) => {
                const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#btnCompareFile')]);
                await chooser.setFiles({ name: 'plan.zavrek', mimeType: 'application/json', buffer: Buffer.from(text) });
            };
            await typeInto(page, bolusField(1), '10');
            await choose(JSON.stringify(file));
            await page.waitForFunction(() => Chart.getChart('pkChart').data.datasets.length === 6);
            const ownTimes = Array.from({ length: 21 }, (_, i) => i * 7);
            const doses = dosesOf({ times: ownTimes, entries: [{ time: 7, bolusMg: 20 }, { time: 21, perfRate: 25 }, { time: 63, perfRate: 0 }], weightKg: 80, unit: 'mcg_kg_min' });
            const datasets = await readDatasets(page);
            // Drawn at this case's times, 0 to 300 min, decaying past its own end at 140 min.
            const times = Array.from({ length: 61 }, (_, i) => i * 5);
            times.forEach((t, n) => close(datasets[5].data[n], cpAt(MODELS.KAMP, doses, 80, t), 1e-6, `Kamp reference at ${t} min`));
            // Its figures over its own timeline, in the bands of the mode in force here.
            const cells = await readSummaryCells(page);
            const expected = referenceFigures('CLEMENTS', doses, 80, 'ESKETAMINE');
            close(cellOf(cells, 'CLEMENTS', 'peak', 'reference').value, expected.peak, 0.01, 'peak');
            close(cellOf(cells, 'CLEMENTS', 'peakTime', 'reference').value, expected.peakTime, 1 / 60, 'peak time');
            close(cellOf(cells, 'CLEMENTS', 'band-analgesia', 'reference').value, expected.bands.analgesia, 1 / 60, 'analgesia');
            close(cellOf(cells, 'case', 'doseMg', 'reference').value, referenceDose(doses, 80).doseMg, 1e-9, 'dose');
            // The case on screen is untouched.
            assert.equal(await page.inputValue('#timerInput'), '5');
            assert.equal(await page.inputValue(bolusField(1)), '10');

            await choose('{"format": "zavrek-case", "formatVersion": 1, "interval": 0}');
            await page.waitForSelector('#caseNotice:not(.hidden)');
            assert.match(await page.textContent('#caseNoticeText'), /refusé/);
            assert.equal((await readDatasets(page)).length, 6, 'the reference stays');
        });
    });

    test('the reference outlives a reload and stays out of the case file; the copied summary pastes as the table', async () => {
        const { page, context, pageErrors } = await suite.open();
        try {
            await context.grantPermissions(['clipboard-read', 'clipboard-write']);
            await typeInto(page, bolusField(0), '35');
            await page.click('#btnPinReference');
            await typeInto(page, bolusField(0), '50');
            await page.reload();
            await page.waitForFunction(() => Chart.getChart('pkChart') && Chart.getChart('pkChart').data.datasets.length === 6);
            assert.equal(await page.locator('#referenceInfo').isVisible(), true);

            await page.evaluate(() => delete window.showSaveFilePicker);
            const [download] = await Promise.all([page.waitForEvent('download'), page.click('#btnSaveCase')]);
            const saved = JSON.parse(await readFile(await download.path(), 'utf8'));
            assert.equal(JSON.stringify(saved).includes('référence'), false);
            assert.deepEqual(Object.keys(saved).filter((key) => /refer/i.test(key)), []);

            await typeInto(page, rateField(4), '2');
            await page.click('#btnCopySummary');
            await page.waitForSelector('#summaryCopyNotice:not(.hidden)');
            await page.evaluate(() => {
                const field = document.createElement('textarea');
                field.id = 'pasteHere';
                document.body.appendChild(field);
            });
            await page.focus('#pasteHere');
            await page.keyboard.press('Control+V');
            const pasted = await page.inputValue('#pasteHere');
            const lines = pasted.trimEnd().split('\n').map((line) => line.split('\t'));
            const headers = await page.$$eval('#caseSummary thead th', (cells) => cells.map((cell) => cell.textContent));
            assert.deepEqual(lines[0], headers);
            const rows = await page.$$eval('#caseSummary > tbody:first-of-type > tr', (trs) =>
                trs.map((tr) => ({ scenario: tr.dataset.scenario, texts: [...tr.cells].map((cell) => cell.textContent) })),
            );
            const copied = lines.slice(1, 1 + rows.length + rows.filter((row) => row.scenario === 'difference').length);
            let n = 0;
            for (const row of rows) {
                if (row.scenario !== 'difference') {
                    assert.deepEqual(copied[n++], row.texts);
                    continue;
                }
                // The difference in figures, then in per cent: numbers alone.
                const absolute = copied[n++];
                const percent = copied[n++];
                row.texts.slice(2).forEach((text, c) => {
                    const [figure, share] = text.replace(/[()%]/g, '').trim().split(/\s+/);
                    assert.equal(Number(absolute[c + 2]), Number(figure));
                    if (share !== undefined) assert.equal(Number(percent[c + 2]), Number(share));
                });
            }
            for (const line of copied) {
                for (const value of line.slice(2)) {
                    assert.ok(value === '' || /^-?\d+(\.\d+)?$/.test(value), `a plain number: ${value}`);
                }
            }
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });

    test('the printed report shows the summary, the reference and its dashed curves', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '35');
            await page.click('#btnPinReference');
            await typeInto(page, rateField(2), '1');
            await page.evaluate(() => {
                window.print = () => {};
                // Notes the datasets of every chart drawn, the report's included.
                window.__drawn = [];
                const Base = window.Chart;
                window.Chart = class extends Base {
                    constructor(context, config) {
                        super(context, config);
                        window.__drawn.push(config.data.datasets.map((d) => ({ label: d.label, dash: d.borderDash ?? null, points: d.pointRadius ?? null })));
                    }
                };
            });
            await page.keyboard.press('Control+p');
            const [printed] = await page.evaluate(() => window.__drawn);
            assert.equal(printed.length, 6);
            assert.deepEqual(printed.slice(3).map((d) => [d.dash, d.points]), [[[6, 4], 0], [[6, 4], 0], [[6, 4], 0]]);
            assert.ok(printed.slice(3).every((d) => d.label.endsWith('– référence')));

            const read = (selector) =>
                page.$$eval(selector, (cells) => cells.map((cell) => [cell.dataset.model, cell.dataset.metric, cell.dataset.scenario, cell.dataset.value, cell.textContent].join('|')));
            const onPaper = await read('#printReport .pr-summary td[data-metric]');
            assert.equal(onPaper.length, 3 * 3 * 11 + 3 * 2);
            assert.deepEqual(onPaper, await read('#caseSummary td[data-metric]'));
            assert.equal(await page.textContent('#printReport .pr-reference'), await page.textContent('#referenceInfo'));
        });
    });
});
