// The case summary and the reference case in the real window, by key presses
// and clicks: doses typed, the case pinned as the reference, then edited; the
// differences read from the summary and checked against an independent
// reckoning; Copy summary pasted back as the table; the reference still there
// after the window is closed and the program started again.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { chooseInDialog, clickElement, closeWindow, exitOf, focusByClick, makeProfile, openZavrek, pressKeys, typeText, waitFor, windowsOf } from './harness.mjs';
import { MODELS, cpAt, dosesOf, referenceFigures } from '../support/pkReference.mjs';
import { caseDocument } from '../support/pageContract.mjs';

const run = promisify(execFile);
const rate = (idx) => `#timelineGrid [data-field="perfRate"][data-idx="${idx}"]`;
const bolus = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;
const valueOf = (page, selector) => page.evaluate(`document.querySelector(${JSON.stringify(selector)}).value`);
const datasetCount = (page) => page.evaluate('Chart.getChart("pkChart").data.datasets.length');

async function openWorkspace(t, profile) {
    const opened = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await opened.page.evaluate("document.querySelectorAll('#caseSummary td[data-metric]').length")) > 0 ? true : undefined));
    return opened;
}

async function typeInField(window, page, selector, text) {
    await focusByClick(window, page, selector);
    await typeText(window, text);
    await waitFor(`${selector} to show ${text}`, async () => ((await valueOf(page, selector)) === text ? true : undefined));
}

function readCells(page) {
    return page.evaluate(`[...document.querySelectorAll('#caseSummary td[data-metric]')].map((cell) => ({
        model: cell.dataset.model, metric: cell.dataset.metric, scenario: cell.dataset.scenario,
        value: cell.dataset.value === undefined ? null : Number(cell.dataset.value), text: cell.textContent }))`);
}

function cellOf(cells, model, metric, scenario) {
    const found = cells.filter((cell) => cell.model === model && cell.metric === metric && cell.scenario === scenario);
    assert.equal(found.length, 1, `one ${scenario} ${model} ${metric} cell`);
    return found[0];
}

const close = (actual, expected, tolerance, what) => assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual}, expected ${expected}`);

test('a pinned reference, the case edited, the differences; copied and pasted; kept across a restart', async (t) => {
    const profile = await makeProfile(t);
    const first = await openWorkspace(t, profile);
    const { window, page } = first;
    await typeInField(window, page, bolus(0), '35');
    await clickElement(window, page, '#btnPinReference');
    await waitFor('the reference curves', async () => ((await datasetCount(page)) === 6 ? true : undefined));
    await typeInField(window, page, rate(2), '1,5');

    const times = Array.from({ length: 61 }, (_, i) => i * 5);
    const pinned = dosesOf({ times, entries: [{ time: 0, bolusMg: 35 }], weightKg: 70, unit: 'mg_kg_h' });
    const edited = dosesOf({ times, entries: [{ time: 0, bolusMg: 35 }, { time: 10, perfRate: 1.5 }], weightKg: 70, unit: 'mg_kg_h' });
    const cells = await readCells(page);
    for (const key of ['DOMINO', 'CLEMENTS', 'KAMP']) {
        const now = referenceFigures(key, edited, 70, 'ESKETAMINE');
        const before = referenceFigures(key, pinned, 70, 'ESKETAMINE');
        close(cellOf(cells, key, 'auc', 'difference').value, now.auc - before.auc, 1e-6 * now.auc, `${key} AUC difference`);
        close(cellOf(cells, key, 'last', 'difference').value, now.last - before.last, 0.02, `${key} last difference`);
        close(cellOf(cells, key, 'band-analgesia', 'difference').value, now.bands.analgesia - before.bands.analgesia, 2 / 60, `${key} analgesia difference`);
        close(cellOf(cells, key, 'peak', 'reference').value, before.peak, 0.01, `${key} reference peak`);
    }
    close(cellOf(cells, 'case', 'doseMg', 'difference').value, (1.5 * 70 * 295) / 60, 1e-9, 'the infusion given');
    const dashed = await page.evaluate('Chart.getChart("pkChart").data.datasets.slice(3).map((d) => ({ dash: d.borderDash, points: d.pointRadius, data: [...d.data] }))');
    for (const [i, key] of ['DOMINO', 'CLEMENTS', 'KAMP'].entries()) {
        assert.deepEqual(dashed[i].dash, [6, 4]);
        assert.equal(dashed[i].points, 0);
        times.forEach((time, n) => close(dashed[i].data[n], cpAt(MODELS[key], pinned, 70, time), 1e-6, `${key} reference at ${time} min`));
    }

    // Copy summary, then paste into a text field and read it back; the X
    // clipboard, where a spreadsheet would take it from, holds the same.
    // Which way the text went: WebKitGTK offers the asynchronous clipboard
    // to this origin, and it takes the text.
    await page.evaluate(`(() => {
        const clipboard = navigator.clipboard;
        const write = clipboard.writeText.bind(clipboard);
        window.__clipboardWrites = [];
        clipboard.writeText = (text) => write(text).then(
            () => { window.__clipboardWrites.push('resolved'); },
            (error) => { window.__clipboardWrites.push('rejected'); throw error; });
    })()`);
    await clickElement(window, page, '#btnCopySummary');
    await waitFor('the copy notice', async () => ((await page.evaluate("!document.getElementById('summaryCopyNotice').classList.contains('hidden')")) ? true : undefined));
    assert.equal(await page.evaluate("document.getElementById('summaryCopyNotice').textContent"), 'Summary copied: it pastes into a spreadsheet.');
    assert.deepEqual(await page.evaluate('window.__clipboardWrites'), ['resolved']);
    await page.evaluate(`(() => { const field = document.createElement('textarea'); field.id = 'pasteHere'; field.rows = 4; document.body.prepend(field); })()`);
    await focusByClick(window, page, '#pasteHere');
    await pressKeys(window, 'ctrl+v');
    const pasted = await waitFor('the pasted summary', async () => (await valueOf(page, '#pasteHere')) || undefined);
    const { stdout: fromClipboard } = await run('xclip', ['-o', '-selection', 'clipboard']);
    assert.equal(fromClipboard.trimEnd(), pasted.trimEnd());
    const lines = pasted.trimEnd().split('\n').map((line) => line.split('\t'));
    const headers = await page.evaluate("[...document.querySelectorAll('#caseSummary thead th')].map((th) => th.textContent)");
    assert.deepEqual(lines[0], headers);
    const dominoNow = lines.find((line) => line[0] === 'Domino (1982)' && line[1] === 'Current');
    const shown = cells.filter((cell) => cell.model === 'DOMINO' && cell.scenario === 'current').map((cell) => cell.text);
    assert.deepEqual(dominoNow.slice(2), shown);
    const dominoShare = lines.find((line) => line[0] === 'Domino (1982)' && line[1] === 'Difference (%)');
    close(Number(dominoShare[5]), Number(cellOf(cells, 'DOMINO', 'auc', 'difference').text.match(/\(([-+\d.]+) %\)/)[1]), 1e-9, 'AUC difference in per cent');

    // Where the page has no asynchronous clipboard, the copy goes through the
    // selection instead, and still reaches the clipboard.
    await page.evaluate("(() => { Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true }); document.getElementById('pasteHere').remove(); })()");
    await typeInField(window, page, bolus(1), '10');
    await clickElement(window, page, '#btnCopySummary');
    const copiedAgain = await waitFor('the second copy on the clipboard', async () => {
        const { stdout } = await run('xclip', ['-o', '-selection', 'clipboard']);
        return stdout !== fromClipboard ? stdout : undefined;
    });
    const kampNow = copiedAgain.split('\n').map((line) => line.split('\t')).find((line) => line[0] === 'Kamp (2020)' && line[1] === 'Current');
    const shownKamp = (await readCells(page)).filter((cell) => cell.model === 'KAMP' && cell.scenario === 'current').map((cell) => cell.text);
    assert.deepEqual(kampNow.slice(2), shownKamp);

    await closeWindow(window);
    assert.equal((await exitOf(first.app)).code, 0);

    const second = await openWorkspace(t, profile);
    assert.equal(await datasetCount(second.page), 6, 'the reference is drawn again');
    assert.match(await second.page.evaluate("document.getElementById('referenceInfo').textContent"), /70 kg, 300 min/);
    const again = await readCells(second.page);
    close(cellOf(again, 'KAMP', 'auc', 'reference').value, referenceFigures('KAMP', pinned, 70, 'ESKETAMINE').auc, 1e-6 * 100, 'the kept reference');
    await clickElement(second.window, second.page, '#btnClearReference');
    await waitFor('the reference cleared', async () => ((await datasetCount(second.page)) === 3 ? true : undefined));
});

test('a reference from a case file of another interval and length, through the native dialog', async (t) => {
    const profile = await makeProfile(t);
    // Every 7 min to 140 min, 80 kg, µg/kg/min: 20 mg at 7 min, 25 µg/kg/min from 21 min, stopped at 63 min.
    const file = path.join(profile.home, 'plan-b.zavrek');
    await writeFile(
        file,
        JSON.stringify(caseDocument({
            patientName: 'Plan B',
            weightText: '80',
            infusionUnit: 'mcg_kg_min',
            mode: 'ESKETAMINE',
            interval: 7,
            count: 20,
            entries: [
                { point: 1, bolusMg: 20 },
                { point: 3, perfRate: 25 },
                { point: 9, perfRate: 0 },
            ],
        })),
    );
    const { app, window, page } = await openWorkspace(t, profile);
    await typeInField(window, page, bolus(1), '10');
    const known = await windowsOf(app.pid);
    await clickElement(window, page, '#btnCompareFile');
    const dialog = await waitFor('the open dialog', async () => (await windowsOf(app.pid)).find((id) => !known.includes(id)));
    await chooseInDialog(app.pid, dialog, file);
    await waitFor('the reference curves', async () => ((await datasetCount(page)) === 6 ? true : undefined));

    const doses = dosesOf({
        times: Array.from({ length: 21 }, (_, i) => i * 7),
        entries: [{ time: 7, bolusMg: 20 }, { time: 21, perfRate: 25 }, { time: 63, perfRate: 0 }],
        weightKg: 80,
        unit: 'mcg_kg_min',
    });
    // Drawn at this case's times, every 5 min to 300 min, decaying past its own end.
    const curve = await page.evaluate('[...Chart.getChart("pkChart").data.datasets[4].data]');
    curve.forEach((value, n) => close(value, cpAt(MODELS.CLEMENTS, doses, 80, n * 5), 1e-6, `Clements reference at ${n * 5} min`));
    const cells = await readCells(page);
    const expected = referenceFigures('DOMINO', doses, 80, 'ESKETAMINE');
    close(cellOf(cells, 'DOMINO', 'peak', 'reference').value, expected.peak, 0.01, 'reference peak');
    close(cellOf(cells, 'DOMINO', 'band-psychedelic', 'reference').value, expected.bands.psychedelic, 1 / 60, 'reference psychedelic minutes');
    assert.match(await page.evaluate("document.getElementById('referenceInfo').textContent"), /Plan B, 80 kg, 140 min/);
    // The case on screen is as it was.
    assert.equal(await valueOf(page, bolus(1)), '10');
    assert.equal(await valueOf(page, '#timerInput'), '5');
});
