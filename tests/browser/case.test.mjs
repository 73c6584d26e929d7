// Case files, undo and recovery as a user meets them: a case saved with
// Ctrl+S and opened with Ctrl+O in a fresh window shows the same workspace;
// bad files are refused with a message and change nothing; every change can
// be undone and redone; a reloaded page offers the previous case back.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';

import { startSuite } from './harness.mjs';
import { caseDocument } from '../support/pageContract.mjs';
import { bolusField, chartState, gridState, rateField, typeInto, withoutTransitions } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

async function openPage(options) {
    const opened = await suite.open(options);
    await withoutTransitions(opened.page);
    return opened;
}

async function commit(page, selector, text) {
    await typeInto(page, selector, text);
    await page.press(selector, 'Enter');
}

// A case touching every part of the record: a name with a comma, quotes and
// Chinese, a decimal-comma weight, mg/h, racemic mode, Clements off, a
// 7-minute interval over 40 points, boluses, rates, an explicit stop and
// carried rates.
async function enterRichCase(page) {
    await typeInto(page, '#patientName', 'Chambre 12, "B" 张三');
    await typeInto(page, '#patientWeight', '72,5');
    await page.selectOption('#infusionUnitSelect', 'mg_h');
    await page.click('#btnRac');
    await page.click('#chkClements');
    await commit(page, '#timerInput', '7');
    await commit(page, '#timespanInput', '40');
    await typeInto(page, bolusField(0), '35');
    await typeInto(page, rateField(1), '20');
    await typeInto(page, bolusField(5), '10,5');
    await typeInto(page, rateField(6), '0');
    await typeInto(page, rateField(10), '12.5');
    await typeInto(page, bolusField(40), '-3');
}

// Everything the user sees of a case.
async function workspaceView(page) {
    const chart = await chartState(page);
    return {
        controls: await page.evaluate(() =>
            ['patientName', 'patientWeight', 'infusionUnitSelect', 'timerInput', 'timespanInput'].map((id) => document.getElementById(id).value),
        ),
        boxes: await page.evaluate(() => ['chkDomino', 'chkClements', 'chkKamp'].map((id) => document.getElementById(id).checked)),
        racemic: await page.evaluate(() => document.getElementById('btnRac').classList.contains('mode-rac-selected')),
        grid: (await gridState(page)).map(({ head, bolus, rate, explicit }) => [head, bolus, rate, explicit]),
        datasets: chart.datasets,
        labels: chart.labels,
        zones: chart.zones,
        table: await page.$$eval('#dataTableBody tr', (rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent).join('|'))),
    };
}

// Stand-ins for the pickers: the save picker keeps what was written, the open
// picker hands over the text given to it.
function pickerStubs() {
    window.__saved = [];
    window.showSaveFilePicker = async (options) => ({
        async createWritable() {
            const chunks = [];
            return {
                async write(data) {
                    chunks.push(data);
                },
                async close() {
                    window.__saved.push({ options: JSON.parse(JSON.stringify(options)), text: chunks.join('') });
                },
            };
        },
    });
    window.__toOpen = null;
    window.showOpenFilePicker = async (options) => {
        window.__openOptions = JSON.parse(JSON.stringify(options));
        if (window.__toOpen === null) {
            throw new DOMException('The user aborted a request.', 'AbortError');
        }
        const file = new File([window.__toOpen], 'case.zavrek', { type: 'application/json' });
        return [{ kind: 'file', name: file.name, getFile: async () => file }];
    };
}

async function openWithStubs(options) {
    const opened = await openPage(options);
    await opened.page.evaluate(pickerStubs);
    return opened;
}

describe('case files', () => {
    test('Ctrl+S then Ctrl+O in a fresh page shows exactly the saved case', async () => {
        const first = await openWithStubs();
        const second = await openWithStubs();
        try {
            await enterRichCase(first.page);
            const saved = await workspaceView(first.page);
            await first.page.keyboard.press('Control+s');
            await first.page.waitForFunction(() => window.__saved.length === 1);
            const { options, text } = await first.page.evaluate(() => window.__saved[0]);
            assert.match(options.suggestedName, /^zavrek_chambre_12_b_\d{4}-\d{2}-\d{2}_\d{4}\.zavrek$/);
            assert.deepEqual(options.types, [{ description: 'Cas Zavrek', accept: { 'application/json': ['.zavrek'] } }]);
            const document = JSON.parse(text);
            assert.equal(document.format, 'zavrek-case');
            assert.deepEqual(
                document.entries.map((e) => e.point),
                [0, 1, 5, 6, 10, 40],
                'only what was typed is stored, carried rates are not',
            );

            await second.page.evaluate((caseText) => {
                window.__toOpen = caseText;
            }, text);
            await second.page.locator('#patientName').click();
            await second.page.keyboard.press('Control+o');
            await second.page.waitForFunction(() => document.getElementById('patientName').value !== '');
            assert.deepEqual(await workspaceView(second.page), saved);
            assert.equal(await second.page.locator('#caseNotice').isVisible(), false);
            assert.deepEqual(first.pageErrors, []);
            assert.deepEqual(second.pageErrors, []);
        } finally {
            await first.context.close();
            await second.context.close();
        }
    });

    test('without pickers: the case downloads, and the page\'s file chooser opens it', async () => {
        const first = await openPage();
        const second = await openPage();
        try {
            await first.page.evaluate(() => delete window.showSaveFilePicker);
            await second.page.evaluate(() => delete window.showOpenFilePicker);
            await enterRichCase(first.page);
            const saved = await workspaceView(first.page);
            const [download] = await Promise.all([first.page.waitForEvent('download'), first.page.click('#btnSaveCase')]);
            assert.match(download.suggestedFilename(), /\.zavrek$/);
            const path = await download.path();

            const [chooser] = await Promise.all([second.page.waitForEvent('filechooser'), second.page.click('#btnOpenCase')]);
            await chooser.setFiles(path);
            await second.page.waitForFunction(() => document.getElementById('timerInput').value === '7');
            assert.deepEqual(await workspaceView(second.page), saved);
            assert.equal(JSON.parse(await readFile(path, 'utf8')).patientName, 'Chambre 12, "B" 张三');
        } finally {
            await first.context.close();
            await second.context.close();
        }
    });

    test('bad files are refused with a message naming the problem; the case stays', async () => {
        const { page, context, pageErrors } = await openWithStubs({ locale: 'en-US' });
        try {
            await typeInto(page, bolusField(2), '35');
            await typeInto(page, rateField(3), '1');
            const before = await workspaceView(page);
            const valid = caseDocument({ entries: [{ point: 0, bolusMg: 50 }] });
            const files = [
                ['a,b\n1,2', 'File refused: it is not a readable JSON file.'],
                [JSON.stringify({ ...valid, format: 'other' }), 'File refused: it is not a Zavrek case.'],
                [JSON.stringify({ ...valid, formatVersion: 9 }), 'File refused: it comes from a newer version of Zavrek.'],
                [JSON.stringify({ ...valid, count: 501 }), 'File refused: it holds values Zavrek does not accept (number of points, numbers, unit, mode or models).'],
                [JSON.stringify({ ...valid, infusionUnit: 'ml_h' }), 'File refused: it holds values Zavrek does not accept (number of points, numbers, unit, mode or models).'],
                [JSON.stringify(valid).replace('"bolusMg":50', '"bolusMg":1e999'), 'File refused: it holds values Zavrek does not accept (number of points, numbers, unit, mode or models).'],
                [JSON.stringify({ ...valid, padding: 'x'.repeat(1024 * 1024) }), 'File refused: it is larger than 1 MiB.'],
                [JSON.stringify({ ...valid, weightText: '1e999' }), "File refused: its weight is no patient's weight (infinite, or next to 0 kg)."],
                [JSON.stringify({ ...valid, weightText: '1e-320' }), "File refused: its weight is no patient's weight (infinite, or next to 0 kg)."],
                [JSON.stringify({ ...valid, interval: Number.MAX_SAFE_INTEGER }), 'File refused: its timeline is longer than Zavrek can show (interval × number of intervals).'],
            ];
            for (const [text, message] of files) {
                await page.evaluate((t) => {
                    window.__toOpen = t;
                }, text);
                await page.click('#btnOpenCase');
                await page.waitForSelector('#caseNotice', { state: 'visible' });
                assert.equal(await page.textContent('#caseNoticeText'), message);
                assert.deepEqual(await workspaceView(page), before, message);
                await page.click('#btnCloseCaseNotice');
                assert.equal(await page.locator('#caseNotice').isVisible(), false);
            }

            // Dismissing the picker says nothing; a good file then opens.
            await page.evaluate(() => {
                window.__toOpen = null;
            });
            await page.click('#btnOpenCase');
            assert.equal(await page.locator('#caseNotice').isVisible(), false);
            await page.evaluate((t) => {
                window.__toOpen = t;
            }, JSON.stringify({ ...valid, unknownField: { nested: true } }));
            await page.click('#btnOpenCase');
            await page.waitForFunction(() => document.querySelector('#timelineGrid [data-field="bolusMg"][data-idx="0"]').value === '50');
            assert.equal(await page.inputValue(bolusField(2)), '');
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });
});

describe('undo and redo', () => {
    test('one step per visit to a field; doses discarded by a resolution change or a reset come back', async () => {
        const { page, context, pageErrors } = await openPage();
        try {
            assert.equal(await page.isDisabled('#btnUndo'), true);
            const empty = await workspaceView(page);
            await typeInto(page, bolusField(1), '35');
            // Written as the grid writes it back, so the view compares after
            // the field has been rebuilt.
            await typeInto(page, rateField(2), '1.5');
            const typed = await workspaceView(page);

            // A 7-minute timeline has no point at 5 or 10 min.
            await commit(page, '#timerInput', '7');
            assert.equal((await gridState(page)).every((c) => c.bolus === '' && c.rate === ''), true);
            await page.keyboard.press('Control+z');
            assert.deepEqual(await workspaceView(page), typed, 'undo brings the discarded doses back');

            await page.click('#btnRaz');
            await page.keyboard.press('Control+z');
            assert.deepEqual(await workspaceView(page), typed, 'undo of a reset');

            await page.keyboard.press('Control+z');
            assert.equal(await page.inputValue(rateField(2)), '', 'the rate typed in one visit goes in one step');
            assert.equal(await page.inputValue(bolusField(1)), '35');
            await page.keyboard.press('Control+z');
            assert.deepEqual(await workspaceView(page), empty);
            assert.equal(await page.isDisabled('#btnUndo'), true);

            await page.keyboard.press('Control+Shift+z');
            await page.keyboard.press('Control+y');
            assert.deepEqual(await workspaceView(page), typed);
            await page.click('#btnUndo');
            await page.click('#btnRedo');
            assert.deepEqual(await workspaceView(page), typed);
            // The reset is still ahead, then nothing more.
            await page.keyboard.press('Control+y');
            assert.equal((await gridState(page)).every((c) => c.bolus === '' && c.rate === ''), true);
            assert.equal(await page.isDisabled('#btnRedo'), true);
            await page.keyboard.press('Control+z');
            assert.deepEqual(await workspaceView(page), typed);

            // Weight, unit, mode, models and name are steps too.
            await typeInto(page, '#patientWeight', '80');
            await page.selectOption('#infusionUnitSelect', 'mcg_kg_min');
            await page.click('#btnUnitKeep');
            await page.click('#btnRac');
            await page.click('#chkKamp');
            await typeInto(page, '#patientName', 'Martin');
            for (let i = 0; i < 5; i++) {
                await page.keyboard.press('Control+z');
            }
            assert.deepEqual(await workspaceView(page), typed);
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });
});

describe('recovery', () => {
    test('a reloaded page opens fresh and offers the previous case back in one click', async () => {
        const { page, context, pageErrors } = await openPage();
        try {
            assert.equal(await page.locator('#restoreBar').isVisible(), false, 'nothing to restore on a first start');
            await enterRichCase(page);
            const kept = await workspaceView(page);

            await page.reload();
            await page.waitForFunction(() => document.querySelector('#timelineGrid [data-idx]') !== null);
            await withoutTransitions(page);
            assert.equal((await gridState(page)).length, 61, 'the workspace opens on the default case');
            assert.equal(await page.locator('#restoreBar').isVisible(), true);
            await page.click('#btnRestoreCase');
            assert.equal(await page.locator('#restoreBar').isVisible(), false);
            assert.deepEqual(await workspaceView(page), kept);

            // Typing before Restore neither takes the offer away nor overwrites
            // the case offered: it is still there after another reload, and
            // the case typed meanwhile is offered after it.
            await page.reload();
            await page.waitForFunction(() => document.querySelector('#timelineGrid [data-idx]') !== null);
            await withoutTransitions(page);
            assert.equal(await page.locator('#restoreBar').isVisible(), true);
            await typeInto(page, bolusField(3), '5');
            assert.equal(await page.locator('#restoreBar').isVisible(), true, 'still offered after typing');
            await page.reload();
            await page.waitForFunction(() => document.querySelector('#timelineGrid [data-idx]') !== null);
            await withoutTransitions(page);
            await page.click('#btnRestoreCase');
            assert.deepEqual(await workspaceView(page), kept, 'the earlier case, whole');
            assert.equal(await page.locator('#restoreBar').isVisible(), true, 'then the case typed meanwhile');
            await page.click('#btnDismissRestore');
            assert.equal(await page.locator('#restoreBar').isVisible(), false);
            assert.deepEqual(await workspaceView(page), kept);
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });
});

describe('what the fields say', () => {
    test('the fallback weight is said next to the field while it is used', async () => {
        const { page, context, pageErrors } = await openPage({ locale: 'en-US' });
        try {
            const note = () => page.evaluate(() => {
                const element = document.getElementById('weightFallback');
                return element.classList.contains('hidden') ? null : element.textContent;
            });
            assert.equal(await note(), null, 'not at 70 kg typed');
            for (const [typed, said] of [
                ['0', 'not readable: 70 kg used'],
                ['abc', 'not readable: 70 kg used'],
                ['1e-320', 'not readable: 70 kg used'],
                ['1e999', 'not readable: 70 kg used'],
                ['72,5', null],
                ['-5', null],
            ]) {
                await typeInto(page, '#patientWeight', typed);
                assert.equal(await note(), said, typed);
            }
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });

    test('a resolution kept or clamped at its commit says what was used', async () => {
        const { page, context, pageErrors } = await openPage({ locale: 'en-US' });
        try {
            const note = () => page.evaluate(() => {
                const element = document.getElementById('resolutionNote');
                return element.classList.contains('hidden') ? null : element.textContent;
            });
            for (const [field, typed, shownValue, said] of [
                ['#timerInput', '0', '5', 'Timer (min): not a whole number of 1 or more; 5 kept.'],
                ['#timespanInput', '100000', '500', 'Timespan (values): at most 500; 500 used.'],
                ['#timespanInput', '', '500', 'Timespan (values): not a whole number of 1 or more; 500 kept.'],
                ['#timerInput', '7', '7', null],
            ]) {
                await commit(page, field, typed);
                assert.equal(await page.inputValue(field), shownValue, `${field} ${typed}`);
                assert.equal(await note(), said, `${field} ${typed}`);
            }
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });

    test('number fields take 32 characters; the dose notice cuts what it quotes', async () => {
        const { page, context, pageErrors } = await openPage({ locale: 'en-US' });
        try {
            const pasted = '9'.repeat(1000);
            for (const selector of ['#patientWeight', '#timerInput', bolusField(1)]) {
                await page.locator(selector).fill('');
                await page.focus(selector);
                await page.keyboard.insertText(pasted);
                assert.equal((await page.inputValue(selector)).length, 32, selector);
            }
            await page.waitForSelector('#doseNotice', { state: 'visible' });
            const notice = await page.textContent('#doseNotice');
            assert.ok(notice.includes(`${'9'.repeat(23)}…`) && !notice.includes('9'.repeat(24)), notice);
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });
});
