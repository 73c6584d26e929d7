// The CSV export as a user starts it, saved through a stand-in save-file picker
// and through the download, with the bytes on disk compared to the report.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';

import { startSuite, waitForApp } from './harness.mjs';
import { FIRST_EXAMPLE_FR as FIRST_EXAMPLE_FR_TEXT, SECOND_EXAMPLE_EN as SECOND_EXAMPLE_EN_TEXT } from '../fixtures/csvReports.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

const FIRST_EXAMPLE_FR = Buffer.from(FIRST_EXAMPLE_FR_TEXT, 'utf8');
const SECOND_EXAMPLE_EN = Buffer.from(SECOND_EXAMPLE_EN_TEXT, 'utf8');

// A save-file picker that records what it was asked and the bytes written to
// the chosen file. `mode` decides how it answers: 'save', 'abort', 'fail',
// 'failWrite' or 'hold' (answers when the test calls window.__releasePicker).
function pickerStub(mode) {
    window.__picker = { calls: [], chunks: [], closed: false };
    window.showSaveFilePicker = async (options) => {
        window.__picker.calls.push(JSON.parse(JSON.stringify(options)));
        if (mode === 'abort') {
            throw new DOMException('The user aborted a request.', 'AbortError');
        }
        if (mode === 'fail') {
            throw new DOMException('Not allowed', 'SecurityError');
        }
        if (mode === 'hold') {
            await new Promise((resolve) => {
                window.__releasePicker = resolve;
            });
        }
        return {
            async createWritable() {
                return {
                    async write(data) {
                        if (mode === 'failWrite') {
                            throw new DOMException('disk full', 'QuotaExceededError');
                        }
                        // A real writable stores text as UTF-8.
                        window.__picker.chunks.push([...new TextEncoder().encode(data)]);
                    },
                    async close() {
                        window.__picker.closed = true;
                    },
                    async abort() {},
                };
            },
        };
    };
}

function removePicker() {
    delete window.showSaveFilePicker;
    delete Window.prototype.showSaveFilePicker;
}

// Opens the app with the given init script in force from the first load on.
async function openWith(script, arg, options) {
    const opened = await suite.open(options);
    await opened.context.addInitScript(script, arg);
    await opened.page.reload();
    await waitForApp(opened.page);
    const downloads = [];
    opened.page.on('download', (download) => downloads.push(download));
    return { ...opened, downloads };
}

function gridField(page, idx, field) {
    return page.locator(`#timelineGrid [data-idx="${idx}"][data-field="${field}"]`);
}

async function commitResolution(page, id, value) {
    await page.fill(`#${id}`, value);
    await page.press(`#${id}`, 'Enter');
}

// The schedule of the French worked example, entered through the interface.
async function enterFirstExample(page) {
    await page.fill('#patientName', 'Réveil Été');
    await page.fill('#patientWeight', '72.5');
    await commitResolution(page, 'timerInput', '5');
    await commitResolution(page, 'timespanInput', '4');
    await page.click('#chkClements');
    await gridField(page, 0, 'bolusMg').fill('35');
    await gridField(page, 1, 'perfRate').fill('0.5');
    await gridField(page, 3, 'bolusMg').fill('10');
    await gridField(page, 3, 'perfRate').fill('0.25');
}

async function enterSecondExample(page) {
    await page.selectOption('#infusionUnitSelect', 'mcg_kg_min');
    await commitResolution(page, 'timerInput', '10');
    await commitResolution(page, 'timespanInput', '3');
    await gridField(page, 0, 'bolusMg').fill('20');
    await gridField(page, 0, 'perfRate').fill('5');
}

function pickerResult(page) {
    return page.evaluate(() => ({
        calls: window.__picker.calls,
        bytes: window.__picker.chunks.flat(),
        writes: window.__picker.chunks.length,
        closed: window.__picker.closed,
    }));
}

async function downloadedBytes(download) {
    return readFile(await download.path());
}

const STAMP = /\d{4}_\d{2}_\d{2}_\d{2}_\d{2}_\d{2}/.source;

describe('export through the save-file picker', () => {
    test('French worked example: suggested name, one file type, the exact bytes', async () => {
        const { page, context, consoleMessages, downloads } = await openWith(pickerStub, 'save');
        try {
            await page.clock.setFixedTime(new Date(2026, 2, 14, 9, 5, 7));
            await enterFirstExample(page);
            await page.click('#btnExportCSV');
            await page.waitForFunction(() => window.__picker.closed);
            const result = await pickerResult(page);
            assert.equal(result.calls.length, 1);
            assert.deepEqual(result.calls[0], {
                suggestedName: 'zavrek_reveil_ete_2026_14_03_09_05_07.csv',
                types: [{ description: 'Fichier CSV', accept: { 'text/csv': ['.csv'] } }],
            });
            assert.equal(result.writes, 1);
            assert.equal(result.bytes.length, 346);
            assert.deepEqual(Buffer.from(result.bytes), FIRST_EXAMPLE_FR);
            assert.deepEqual(downloads, []);
            assert.deepEqual(consoleMessages, []);
            // The save says so, quietly, and goes away by itself.
            const notice = page.locator('#saveNotice');
            await notice.waitFor({ state: 'visible' });
            assert.equal(await notice.getAttribute('role'), 'status');
            assert.equal(await page.textContent('#saveNoticeText'), '« zavrek_reveil_ete_2026_14_03_09_05_07.csv » enregistré.');
            await notice.waitFor({ state: 'hidden', timeout: 10000 });
        } finally {
            await context.close();
        }
    });

    test('the header button exports the same report', async () => {
        const { page, context } = await openWith(pickerStub, 'save');
        try {
            await enterFirstExample(page);
            await page.click('#btnExportCSVNav');
            await page.waitForFunction(() => window.__picker.closed);
            assert.deepEqual(Buffer.from((await pickerResult(page)).bytes), FIRST_EXAMPLE_FR);
        } finally {
            await context.close();
        }
    });

    test('dismissed: no file, no download, no console message', async () => {
        const { page, context, consoleMessages, downloads } = await openWith(pickerStub, 'abort');
        try {
            await enterFirstExample(page);
            await page.click('#btnExportCSV');
            await page.waitForFunction(() => window.__picker.calls.length === 1);
            await page.waitForTimeout(500);
            const result = await pickerResult(page);
            assert.equal(result.writes, 0);
            assert.deepEqual(downloads, []);
            assert.deepEqual(consoleMessages, []);
            assert.equal(await page.locator('a[download]').count(), 0);
        } finally {
            await context.close();
        }
    });

    for (const mode of ['fail', 'failWrite']) {
        test(`a failing ${mode === 'fail' ? 'picker' : 'write'}: the warning, then the same bytes downloaded`, async () => {
            const { page, context, consoleMessages, downloads } = await openWith(pickerStub, mode);
            try {
                await enterFirstExample(page);
                const downloadEvent = page.waitForEvent('download');
                await page.click('#btnExportCSV');
                const download = await downloadEvent;
                assert.match(download.suggestedFilename(), new RegExp(`^zavrek_reveil_ete_${STAMP}\\.csv$`));
                assert.deepEqual(await downloadedBytes(download), FIRST_EXAMPLE_FR);
                const warnings = consoleMessages.filter((m) => m.type === 'warning');
                assert.equal(warnings.length, 1);
                assert.ok(warnings[0].text.startsWith('Fallback vers Data URI :'), warnings[0].text);
                assert.equal(downloads.length, 1);
                // Where the file went, and why not where it was asked for.
                await page.locator('#saveNotice').waitFor({ state: 'visible' });
                const notice = await page.textContent('#saveNoticeText');
                const name = download.suggestedFilename();
                if (mode === 'fail') {
                    assert.equal(notice, `« ${name} » enregistré dans le dossier Téléchargements.`);
                } else {
                    assert.equal(await page.getAttribute('#saveNotice', 'role'), 'alert');
                    assert.equal(notice, `« ${name} » n'a pas pu être écrit (disk full) ; une copie a été enregistrée dans le dossier Téléchargements.`);
                }
            } finally {
                await context.close();
            }
        });
    }

    test('edits made while the picker is open do not reach the file', async () => {
        const { page, context } = await openWith(pickerStub, 'hold');
        try {
            await enterFirstExample(page);
            await page.click('#btnExportCSV');
            await page.waitForFunction(() => typeof window.__releasePicker === 'function');
            await page.fill('#patientName', 'Quelqu’un d’autre');
            await gridField(page, 4, 'bolusMg').fill('99');
            await page.evaluate(() => window.__releasePicker());
            await page.waitForFunction(() => window.__picker.closed);
            const result = await pickerResult(page);
            assert.equal(result.calls[0].suggestedName.startsWith('zavrek_reveil_ete_'), true);
            assert.deepEqual(Buffer.from(result.bytes), FIRST_EXAMPLE_FR);
        } finally {
            await context.close();
        }
    });
});

describe('export through the download', () => {
    test('English worked example without a name: file name and bytes', async () => {
        const { page, context, consoleMessages } = await openWith(removePicker, undefined, {
            locale: 'en-US',
        });
        try {
            await page.clock.setFixedTime(new Date(2026, 2, 5, 14, 7, 9));
            await enterSecondExample(page);
            const downloadEvent = page.waitForEvent('download');
            await page.click('#btnExportCSVNav');
            const download = await downloadEvent;
            assert.equal(download.suggestedFilename(), 'zavrek_2026_05_03_14_07_09.csv');
            assert.deepEqual(await downloadedBytes(download), SECOND_EXAMPLE_EN);
            assert.deepEqual(consoleMessages, []);
        } finally {
            await context.close();
        }
    });

    test('the picker and the download give the same bytes', async () => {
        const viaPicker = await openWith(pickerStub, 'save');
        const viaDownload = await openWith(removePicker);
        try {
            await enterFirstExample(viaPicker.page);
            await viaPicker.page.click('#btnExportCSV');
            await viaPicker.page.waitForFunction(() => window.__picker.closed);
            const pickerBytes = Buffer.from((await pickerResult(viaPicker.page)).bytes);

            await enterFirstExample(viaDownload.page);
            const downloadEvent = viaDownload.page.waitForEvent('download');
            await viaDownload.page.click('#btnExportCSV');
            const fileBytes = await downloadedBytes(await downloadEvent);
            assert.deepEqual(fileBytes, pickerBytes);
            assert.deepEqual(fileBytes, FIRST_EXAMPLE_FR);
        } finally {
            await viaPicker.context.close();
            await viaDownload.context.close();
        }
    });

    test('the download link is gone shortly after the click', async () => {
        const { page, context } = await openWith(removePicker);
        try {
            const downloadEvent = page.waitForEvent('download');
            await page.click('#btnExportCSV');
            await downloadEvent;
            await page.waitForFunction(() => document.querySelectorAll('a[download]').length === 0, null, {
                timeout: 2000,
            });
        } finally {
            await context.close();
        }
    });

    test('Chinese labels, a name that holds a comma and quotes, 61 data lines by default', async () => {
        const { page, context } = await openWith(removePicker, undefined, { storage: { zavrek_lang: 'cn' } });
        try {
            await page.fill('#patientName', 'Chambre 12, Lit "B"');
            const downloadEvent = page.waitForEvent('download');
            await page.click('#btnExportCSV');
            const download = await downloadEvent;
            assert.match(download.suggestedFilename(), new RegExp(`^zavrek_chambre_12_lit_b_${STAMP}\\.csv$`));
            const lines = (await downloadedBytes(download)).toString('utf8').slice(1).split('\n');
            assert.deepEqual(lines.slice(0, 7), [
                'Zavrek - 原始数据报告',
                '患者姓名:,"Chambre 12, Lit ""B"""',
                '患者体重 (kg):,70',
                '输注单位:,mg_kg_h',
                '软件版本:,v1.0.0',
                '',
                '时间 (min),负荷剂量 (mg),有效输注速率,Domino (ng/mL),Clements (ng/mL),Kamp (ng/mL)',
            ]);
            assert.equal(lines.length, 7 + 61 + 1);
            assert.equal(lines.at(-1), '');
            assert.equal(lines.at(-2), '300,0,0,0,0,0');
        } finally {
            await context.close();
        }
    });
});
