// The syringe as a user meets it: typed into the patient panel, every bolus
// is shown in mL and every rate in mL/h in the control table and in the rate
// fields' tooltips; it is saved in the case file, opened again, and undone
// like any other input. Without one nothing of it shows.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSuite, workspaceIdle } from './harness.mjs';
import { bolusField, rateField, typeInto, withoutTransitions } from './workspace.mjs';
import { caseFileText } from '../support/pageContract.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

async function openPage() {
    const opened = await suite.open();
    await withoutTransitions(opened.page);
    await opened.page.evaluate(() => {
        window.__saved = [];
        window.showSaveFilePicker = async () => ({
            async createWritable() {
                const chunks = [];
                return {
                    async write(data) {
                        chunks.push(data);
                    },
                    async close() {
                        window.__saved.push(chunks.join(''));
                    },
                };
            },
        });
        window.__toOpen = null;
        window.showOpenFilePicker = async () => {
            const file = new File([window.__toOpen], 'case.zavrek', { type: 'application/json' });
            return [{ kind: 'file', name: file.name, getFile: async () => file }];
        };
    });
    return opened;
}

// The control table as shown: its visible headers and each row's cells.
async function tableView(page) {
    await workspaceIdle(page);
    return page.evaluate(() => ({
        headers: [...document.getElementById('dataTableBody').closest('table').querySelectorAll('thead th')].map((cell) => cell.textContent.trim()),
        rows: [...document.querySelectorAll('#dataTableBody tr')].map((row) => [...row.cells].map((cell) => cell.textContent)),
    }));
}

const REFERENCE_KEY = 'zavrek_reference_case';
const tipOf = (page, idx) => page.locator(rateField(idx)).getAttribute('title');

describe('syringe', () => {
    test('a 10 mg/mL syringe shows each bolus in mL and each rate in mL/h; emptied, nothing of it shows', async () => {
        const { page, context, pageErrors } = await openPage();
        try {
            await typeInto(page, bolusField(0), '35');
            await typeInto(page, rateField(2), '1,5');
            await typeInto(page, rateField(4), '0');
            const before = await tableView(page);
            assert.equal(before.headers.length, 6);
            assert.equal(before.rows[2].length, 6);
            const beforeTip = await tipOf(page, 2);
            assert.doesNotMatch(beforeTip, /mL\/h/);

            await typeInto(page, '#syringeConcentration', '10');
            const shown = await tableView(page);
            assert.deepEqual(shown.headers.slice(6), ['Bolus (mL)', 'Débit (mL/h)']);
            // 70 kg at 1.5 mg/kg/h is 105 mg/h, 10.5 mL/h; 35 mg is 3.5 mL.
            const syringeCells = shown.rows.slice(0, 6).map((cells) => cells.slice(6));
            assert.deepEqual(syringeCells, [['3.5', '0'], ['-', '0'], ['-', '10.5'], ['-', '10.5'], ['-', '0'], ['-', '0']]);
            assert.deepEqual(shown.rows.map((cells) => cells.slice(0, 6)), before.rows, 'the mg and ng/mL columns stay as they were');
            assert.match(await tipOf(page, 2), /^.*5.*10 min.*10\.5 mL\/h$/);

            await typeInto(page, '#startClock', '8:00');
            await workspaceIdle(page);
            assert.match(await tipOf(page, 2), /10\.5 mL\/h, .*08:05.*08:10/);

            // The schedule strip under the pointer, over the interval 5–10 min
            // and near the bolus at 0 min.
            const hoverAt = async (value) => {
                const { x, y } = await page.evaluate((at) => {
                    const box = document.getElementById('scheduleStrip').getBoundingClientRect();
                    const pixel = Chart.getChart('pkChart').scales.x.getPixelForValue(at);
                    return { x: box.left + pixel, y: box.top + box.height / 2 };
                }, value);
                await page.mouse.move(x, y);
                return page.getAttribute('#scheduleStrip', 'title');
            };
            assert.match(await hoverAt(1.5), /10\.5 mL\/h/);
            assert.match(await hoverAt(0.05), /35 mg.*\(3\.5 mL\)/);

            await typeInto(page, '#syringeConcentration', '');
            const emptied = await tableView(page);
            assert.doesNotMatch(await hoverAt(1.5), /mL\/h/);
            assert.deepEqual(emptied, before);
            assert.equal(await tipOf(page, 2), beforeTip);
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });

    test('saved with the case, opened in a fresh page the same, and undone like any input', async () => {
        const first = await openPage();
        const second = await openPage();
        try {
            await typeInto(first.page, '#syringeVolume', '50');
            await typeInto(first.page, '#syringeConcentration', '2,5');
            await typeInto(first.page, '#startClock', '07:45');
            await typeInto(first.page, rateField(1), '10');
            const saved = await tableView(first.page);
            assert.deepEqual(saved.rows[1].slice(6), ['-', '280']);
            await first.page.keyboard.press('Control+s');
            await first.page.waitForFunction(() => window.__saved.length === 1);
            const document = JSON.parse(await first.page.evaluate(() => window.__saved[0]));
            assert.deepEqual(document.syringe, { mgPerMl: 2.5, volumeMl: 50 });
            assert.equal(document.startClock, '07:45');

            await second.page.evaluate((text) => {
                window.__toOpen = text;
            }, JSON.stringify(document));
            await second.page.keyboard.press('Control+o');
            await second.page.waitForFunction(() => document.getElementById('syringeConcentration').value === '2.5');
            assert.deepEqual(
                await second.page.evaluate(() => ['syringeConcentration', 'syringeVolume', 'startClock'].map((id) => document.getElementById(id).value)),
                ['2.5', '50', '07:45'],
            );
            assert.deepEqual(await tableView(second.page), saved);

            // Undo takes the syringe away again, then brings it back.
            await second.page.locator('#patientName').click();
            await second.page.keyboard.press('Control+z');
            await second.page.waitForFunction(() => document.getElementById('syringeConcentration').value === '');
            assert.equal((await tableView(second.page)).headers.length, 6);
            await second.page.keyboard.press('Control+y');
            await second.page.waitForFunction(() => document.getElementById('syringeConcentration').value === '2.5');
            assert.deepEqual(await tableView(second.page), saved);

            // A file written before there were syringes opens as it did.
            await second.page.evaluate((text) => {
                window.__toOpen = text;
            }, caseFileText({ entries: [{ point: 1, perfRate: 2 }] }));
            await second.page.keyboard.press('Control+o');
            await second.page.waitForFunction(() => document.getElementById('syringeConcentration').value === '');
            const plain = await tableView(second.page);
            assert.equal(plain.headers.length, 6);
            assert.deepEqual(plain.rows[1].slice(0, 3), ['5 min', '-', '2']);
            assert.deepEqual(first.pageErrors, []);
            assert.deepEqual(second.pageErrors, []);
        } finally {
            await first.context.close();
            await second.context.close();
        }
    });

    test('kept for the next start and with the pinned reference', async () => {
        const { page, context, pageErrors } = await openPage();
        try {
            await typeInto(page, '#syringeConcentration', '50');
            await typeInto(page, '#syringeVolume', '20');
            await typeInto(page, '#startClock', '21:30');
            await typeInto(page, bolusField(0), '10');
            const kept = await tableView(page);
            assert.deepEqual(kept.rows[0].slice(6), ['0.2', '0']);
            await page.click('#btnPinReference');
            const reference = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), REFERENCE_KEY));
            assert.deepEqual(reference.syringe, { mgPerMl: 50, volumeMl: 20 });
            assert.equal(reference.startClock, '21:30');

            await page.waitForTimeout(1500);
            await page.reload();
            await page.waitForFunction(() => document.querySelector('#timelineGrid [data-idx]') !== null);
            await withoutTransitions(page);
            assert.equal(await page.locator('#syringeConcentration').inputValue(), '');
            assert.equal((await tableView(page)).headers.length, 6);
            await page.click('#btnRestoreCase');
            await page.waitForFunction(() => document.getElementById('syringeConcentration').value === '50');
            assert.deepEqual(
                await page.evaluate(() => ['syringeConcentration', 'syringeVolume', 'startClock'].map((id) => document.getElementById(id).value)),
                ['50', '20', '21:30'],
            );
            assert.deepEqual(await tableView(page), kept);
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });
});
