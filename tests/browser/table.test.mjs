// The concentration control table, read as a user reads it: open the section,
// type doses in the grid, flip models, units and languages, and look at the
// rows.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSuite } from './harness.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

function readRows(page) {
    return page.$$eval('#dataTableBody tr', (rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
}

function readHeaders(page) {
    return page.$$eval('#dataTableBody', ([body]) =>
        [...body.closest('table').querySelectorAll('thead th')].map((th) => th.textContent),
    );
}

async function openSection(page) {
    await page.click('summary:has([data-i18n="table.summary_title"])');
    await page.waitForSelector('#dataTableBody tr', { state: 'visible' });
}

function gridField(page, idx, field) {
    return page.locator(`#timelineGrid [data-idx="${idx}"][data-field="${field}"]`);
}

async function commitResolution(page, id, value) {
    await page.fill(`#${id}`, value);
    await page.press(`#${id}`, 'Enter');
}

describe('control table', () => {
    test('closed at start, yet rendered; opening shows the empty schedule', async () => {
        const { page, context, pageErrors } = await suite.open();
        try {
            assert.equal(await page.locator('#dataTableBody').isVisible(), false);
            assert.equal((await readRows(page)).length, 61);
            await openSection(page);
            const rows = await readRows(page);
            assert.equal(rows.length, 61);
            rows.forEach((row, i) => assert.deepEqual(row, [`${i * 5} min`, '-', '0', '0', '0', '0']));
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });

    test('a bolus shows on its row only; a rate carries forward until replaced', async () => {
        const { page, context } = await suite.open();
        try {
            await openSection(page);
            await gridField(page, 0, 'bolusMg').fill('35');
            let rows = await readRows(page);
            // Worked values of a 35 mg bolus at 70 kg.
            assert.deepEqual(rows[0], ['0 min', '35', '0', '4209', '294', '1556']);
            assert.deepEqual(rows[1], ['5 min', '-', '0', '416', '254', '584']);
            assert.deepEqual(rows[60], ['300 min', '-', '0', '16', '25', '20']);

            await gridField(page, 2, 'perfRate').fill('1');
            await gridField(page, 6, 'perfRate').fill('0');
            await gridField(page, 8, 'perfRate').fill('2.25');
            await gridField(page, 9, 'bolusMg').fill('-5');
            rows = await readRows(page);
            const rates = rows.map((row) => row[2]);
            assert.deepEqual(rates.slice(0, 10), ['0', '0', '1', '1', '1', '1', '0', '0', '2.25', '2.25']);
            assert.ok(rates.slice(8).every((rate) => rate === '2.25'));
            assert.deepEqual(
                rows.map((row) => row[1]).slice(0, 11),
                ['35', '-', '-', '-', '-', '-', '-', '-', '-', '-5', '-'],
            );
        } finally {
            await context.close();
        }
    });

    test('a model switched off shows "-" in its column; column and header stay', async () => {
        const { page, context } = await suite.open();
        try {
            await openSection(page);
            await gridField(page, 0, 'bolusMg').fill('35');
            await page.click('#chkClements');
            const rows = await readRows(page);
            assert.ok(rows.every((row) => row.length === 6 && row[4] === '-'));
            assert.deepEqual(rows[0], ['0 min', '35', '0', '4209', '-', '1556']);
            assert.equal((await readHeaders(page)).length, 6);
            for (const id of ['#chkDomino', '#chkKamp']) {
                await page.click(id);
            }
            assert.deepEqual((await readRows(page))[0], ['0 min', '35', '0', '-', '-', '-']);
        } finally {
            await context.close();
        }
    });

    test('the unit changes the Cp columns but not the rate column', async () => {
        const { page, context } = await suite.open();
        try {
            await openSection(page);
            await gridField(page, 2, 'perfRate').fill('1');
            const before = await readRows(page);
            assert.deepEqual(before[2], ['10 min', '-', '1', '174', '46', '162']);
            await page.selectOption('#infusionUnitSelect', 'mg_h');
            // Asked what the entered rate means in the new unit: its number kept.
            await page.click('#btnUnitKeep');
            const after = await readRows(page);
            assert.deepEqual(
                after.map((row) => row[2]),
                before.map((row) => row[2]),
            );
            assert.notDeepEqual(after[2].slice(3), before[2].slice(3));
            // 1 mg/h at 70 kg is a seventieth of 1 mg/kg/h.
            assert.ok(Number(after[2][3]) < Number(before[2][3]) / 10);
        } finally {
            await context.close();
        }
    });

    test('501 rows for 500 intervals; a new interval rebuilds the rows', async () => {
        const { page, context } = await suite.open();
        try {
            await openSection(page);
            await commitResolution(page, 'timerInput', '1');
            await commitResolution(page, 'timespanInput', '500');
            let rows = await readRows(page);
            assert.equal(rows.length, 501);
            assert.deepEqual(rows[500], ['500 min', '-', '0', '0', '0', '0']);
            await commitResolution(page, 'timespanInput', '2');
            rows = await readRows(page);
            assert.deepEqual(
                rows.map((row) => row[0]),
                ['0 min', '1 min', '2 min'],
            );
        } finally {
            await context.close();
        }
    });

    test('alternating backgrounds, model colours and bold cells', async () => {
        const { page, context } = await suite.open();
        try {
            await openSection(page);
            const looks = await page.$$eval('#dataTableBody tr', (rows) => {
                const root = getComputedStyle(document.documentElement);
                const probe = document.createElement('div');
                document.body.appendChild(probe);
                const resolve = (role) => {
                    probe.style.backgroundColor = root.getPropertyValue(role);
                    return getComputedStyle(probe).backgroundColor;
                };
                const alt = [resolve('--row-alt-1'), resolve('--row-alt-2')];
                probe.remove();
                return {
                    alt,
                    backgrounds: rows.slice(0, 4).map((row) => getComputedStyle(row).backgroundColor),
                    cells: [...rows[0].cells].map((cell) => {
                        const style = getComputedStyle(cell);
                        return [style.color, Number(style.fontWeight) >= 700];
                    }),
                    text2: getComputedStyle(rows[0].cells[1]).color,
                };
            });
            assert.notEqual(looks.alt[0], looks.alt[1]);
            assert.deepEqual(looks.backgrounds, [looks.alt[0], looks.alt[1], looks.alt[0], looks.alt[1]]);
            assert.equal(looks.cells[0][1], true, 'time cell bold');
            assert.equal(looks.cells[1][1], false, 'bolus cell plain');
            assert.equal(looks.cells[2][1], false, 'rate cell plain');
            assert.deepEqual(looks.cells.slice(3), [
                ['rgb(83, 234, 253)', true],
                ['rgb(94, 233, 181)', true],
                ['rgb(218, 178, 255)', true],
            ]);
        } finally {
            await context.close();
        }
    });

    const headersByLang = [
        ['en', ['Time', 'Bolus (mg)', 'Active Infusion', 'Domino (ng/mL)', 'Clements (ng/mL)', 'Kamp (ng/mL)']],
        ['cn', ['时间', '负荷剂量 (mg)', '有效输注', 'Domino (ng/mL)', 'Clements (ng/mL)', 'Kamp (ng/mL)']],
        ['fr', ['Temps', 'Bolus (mg)', 'Perf. Active', 'Domino (ng/mL)', 'Clements (ng/mL)', 'Kamp (ng/mL)']],
    ];
    test('headers follow the language; cells and doses do not change', async () => {
        const { page, context } = await suite.open();
        try {
            await openSection(page);
            await gridField(page, 0, 'bolusMg').fill('35');
            const rowsBefore = await readRows(page);
            for (const [lang, headers] of headersByLang) {
                await page.selectOption('#selectLang', lang);
                await page.waitForFunction((l) => document.documentElement.lang === l, lang);
                assert.deepEqual(await readHeaders(page), headers);
                assert.deepEqual(await readRows(page), rowsBefore);
            }
        } finally {
            await context.close();
        }
    });
});
