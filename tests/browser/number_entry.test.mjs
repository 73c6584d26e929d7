// Numbers as a French clinician types them, key by key: decimal commas in the
// grid, the weight and the calculator; the digits-only resolution fields; no
// dose changed by arrow keys, the wheel or a click; and exports that open as
// inert text whatever the patient's name.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';

import { startSuite } from './harness.mjs';
import { bolusField, chartState, gridState, rateField, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

function tableRows(page) {
    return page.$$eval('#dataTableBody tr', (rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
}

// The curves, table and grid a user sees after typing `entries` ([selector,
// text] pairs, key by key) into a fresh workspace.
async function workspaceAfter(entries) {
    let seen;
    await withWorkspace(suite, async (page) => {
        for (const [selector, text] of entries) {
            await typeInto(page, selector, text);
        }
        const chart = await chartState(page);
        seen = {
            datasets: chart.datasets.map((d) => d.data),
            rows: await tableRows(page),
            warning: await page.locator('#weightWarning').isVisible(),
        };
    });
    return seen;
}

describe('decimal commas typed with the keyboard', () => {
    test('a rate of 2,5 is 2.5, never 25; 1,5,2 is 1.5', async () => {
        const comma = await workspaceAfter([[rateField(2), '2,5']]);
        const point = await workspaceAfter([[rateField(2), '2.5']]);
        const tenfold = await workspaceAfter([[rateField(2), '25']]);
        assert.deepEqual(comma.datasets, point.datasets);
        assert.notDeepEqual(comma.datasets, tenfold.datasets);
        assert.deepEqual(comma.rows[2].slice(0, 3), ['10 min', '-', '2.5']);
        assert.deepEqual(comma.rows[60].slice(0, 3), ['300 min', '-', '2.5']);

        const twoCommas = await workspaceAfter([[rateField(2), '1,5,2']]);
        const oneAndHalf = await workspaceAfter([[rateField(2), '1.5']]);
        assert.deepEqual(twoCommas.datasets, oneAndHalf.datasets);
        assert.equal(twoCommas.rows[5][2], '1.5');
    });

    test('a bolus of 17,5 mg is 17.5 mg', async () => {
        const comma = await workspaceAfter([[bolusField(0), '17,5']]);
        const point = await workspaceAfter([[bolusField(0), '17.5']]);
        assert.deepEqual(comma.datasets, point.datasets);
        assert.deepEqual(comma.rows[0].slice(0, 3), ['0 min', '17.5', '0']);
        assert.ok(comma.datasets[0][0] > 0);
    });

    test('a weight of 72,5 kg is 72.5 kg, not 725 kg nor 72 kg', async () => {
        const schedule = [[bolusField(0), '35']];
        const comma = await workspaceAfter([['#patientWeight', '72,5'], ...schedule]);
        const point = await workspaceAfter([['#patientWeight', '72.5'], ...schedule]);
        const whole = await workspaceAfter([['#patientWeight', '72'], ...schedule]);
        assert.deepEqual(comma.datasets, point.datasets);
        assert.notDeepEqual(comma.datasets, whole.datasets);
        assert.equal(comma.warning, false, '72.5 kg lies inside 30-120 kg');
    });

    test('the calculator reads 1,5 mg as 1.5 mg and a copied weight of 72,5 as 72.5 kg', async () => {
        await withWorkspace(suite, async (page) => {
            await page.click('#btnOpenCalc');
            await typeInto(page, '#calcMg', '1,5');
            assert.equal(await page.inputValue('#calcMgKg'), '0.02');
            await typeInto(page, '#calcMgKg', '0,5');
            assert.equal(await page.inputValue('#calcMg'), '35.0');
            await typeInto(page, '#calcMgKgH', '0,3');
            assert.equal(await page.inputValue('#calcUgKgMin'), '5.0');
            assert.equal(await page.inputValue('#calcMgKg'), '0,5', 'the source keeps what was typed');
            await page.click('#btnCloseCalc');

            await typeInto(page, '#patientWeight', '72,5');
            await page.click('#btnOpenCalc');
            assert.equal(await page.inputValue('#calcWeight'), '72,5');
            await typeInto(page, '#calcMgKg', '0,5');
            assert.equal(await page.inputValue('#calcMg'), '36.3');
        });
    });
});

describe('resolution fields', () => {
    test('non-digits vanish as they are typed; the commit uses what is shown', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(1), '35');
            for (const [typed, shown] of [
                ['3-', '3'],
                ['4+', '4'],
                ['1e', '1'],
                ['2,5', '25'],
            ]) {
                await typeInto(page, '#timerInput', typed);
                assert.equal(await page.inputValue('#timerInput'), shown, typed);
            }
            await typeInto(page, '#timerInput', '3-');
            await page.press('#timerInput', 'Enter');
            const chart = await chartState(page);
            assert.deepEqual(chart.labels.slice(0, 3), ["0'", "3'", "6'"]);
            assert.equal(await page.textContent('#totalTimespanDisplay'), 'Durée totale : 180 min');
        });
    });

    test('typing the interval in force again keeps every dose', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(1), '35');
            await typeInto(page, rateField(2), '1');
            const before = await chartState(page);
            await typeInto(page, '#timerInput', '05');
            await page.press('#timerInput', 'Enter');
            await typeInto(page, '#timespanInput', '60');
            await page.keyboard.press('Tab');
            assert.equal(await page.inputValue('#timerInput'), '5');
            assert.deepEqual((await chartState(page)).datasets, before.datasets);
            assert.equal(await page.inputValue(bolusField(1)), '35');
        });
    });
});

describe('nothing but typing changes a dose', () => {
    test('arrow keys and the wheel over focused fields leave doses and weight alone', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, rateField(2), '2');
            await typeInto(page, bolusField(4), '10');
            const before = await chartState(page);
            for (const selector of [rateField(2), bolusField(4), '#patientWeight']) {
                await page.locator(selector).click();
                for (const key of ['ArrowUp', 'ArrowUp', 'ArrowDown', 'PageUp']) {
                    await page.keyboard.press(key);
                }
                const box = await page.locator(selector).boundingBox();
                await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
                for (let notch = 0; notch < 3; notch++) {
                    await page.mouse.wheel(0, 100);
                }
            }
            assert.equal(await page.inputValue(rateField(2)), '2');
            assert.equal(await page.inputValue(bolusField(4)), '10');
            assert.equal(await page.inputValue('#patientWeight'), '70');
            assert.deepEqual((await chartState(page)).datasets, before.datasets);
        });
    });

    test('0 typed over a carried rate, clicked or tabbed into, stops the infusion', async () => {
        for (const enter of ['click', 'tab']) {
            await withWorkspace(suite, async (page) => {
                await typeInto(page, rateField(2), '1');
                if (enter === 'click') {
                    await page.locator(rateField(6)).click();
                } else {
                    await page.locator(bolusField(6)).click();
                    await page.keyboard.press('Tab');
                }
                await page.keyboard.type('0');
                assert.equal(await page.inputValue(rateField(6)), '0', enter);
                const grid = await gridState(page);
                assert.deepEqual([grid[6].rate, grid[6].explicit], ['0', true], enter);
                assert.ok(grid.slice(7).every((c) => c.rate === ''), enter);
                const rows = await tableRows(page);
                assert.deepEqual(
                    rows.slice(5, 8).map((r) => r[2]),
                    ['1', '0', '0'],
                    enter,
                );
            });
        }
    });

    test('keys inside a focused field still move the caret and select', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, rateField(2), '12345');
            const field = page.locator(rateField(2));
            await field.click();
            await page.keyboard.press('End');
            await page.keyboard.press('Shift+ArrowLeft');
            await page.keyboard.type('9');
            assert.equal(await field.inputValue(), '12349', 'editing inside a focused number still works');
        });
    });
});

describe('exports that open as inert text', () => {
    async function exportByDownload(page, name) {
        await page.evaluate(() => {
            delete window.showSaveFilePicker;
        });
        await typeInto(page, '#patientName', name);
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#btnExportCSV')]);
        return { fileName: download.suggestedFilename(), text: (await readFile(await download.path())).toString('utf8') };
    }

    test('a formula-like name is written behind an apostrophe', async () => {
        await withWorkspace(suite, async (page) => {
            for (const [name, cell] of [
                ['=1+2', "'=1+2"],
                ['@SUM(A1)', "'@SUM(A1)"],
                ['-2+3,x', `"'-2+3,x"`],
                ['Dupont =1', 'Dupont =1'],
            ]) {
                const { text } = await exportByDownload(page, name);
                const lines = text.split('\n');
                assert.equal(lines[1], `Nom du patient:,${cell}`, name);
                assert.equal(lines[2], 'Poids du patient (kg):,70', name);
            }
        });
    });

    // The name field takes 200 characters: the letters typed past them are
    // not taken, and the longest name saves whole, its file name within 255
    // bytes.
    test('a 300-letter name typed is cut at 200 and saves, its file name within 255 bytes', async () => {
        await withWorkspace(suite, async (page) => {
            const name = 'é'.repeat(150) + 'b'.repeat(150);
            const { fileName, text } = await exportByDownload(page, name);
            assert.ok(Buffer.byteLength(fileName) <= 255, `${fileName.length} bytes`);
            assert.match(fileName, /^zavrek_e{150}b{50}_\d{4}(_\d{2}){5}\.csv$/);
            assert.ok(text.includes(`Nom du patient:,${name.slice(0, 200)}\n`));
        });
    });
});
