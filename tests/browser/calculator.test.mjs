// The dose calculator as a user meets it: open it from the header, type doses,
// close it by the button or the dimmed area, reopen it.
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

// Shown: fully opaque and taking clicks; hidden: transparent and letting them
// through. Waits out the fade.
async function dialogShown(page) {
    await page.waitForFunction(() => document.getElementById('modalCalc').getAnimations().length === 0);
    return page.evaluate(() => {
        const style = getComputedStyle(document.getElementById('modalCalc'));
        return style.opacity === '1' && style.pointerEvents !== 'none';
    });
}

async function openCalculator(page) {
    await page.click('#btnOpenCalc');
    assert.equal(await dialogShown(page), true);
}

// Types as a user does: one keystroke at a time, each an input event.
async function typeInto(page, id, text) {
    await page.fill(`#${id}`, '');
    await page.type(`#${id}`, text);
}

function fieldValues(page) {
    return page.evaluate(() =>
        Object.fromEntries(
            ['calcWeight', 'calcMg', 'calcMgKg', 'calcMgKgH', 'calcUgKgMin'].map((id) => [
                id,
                document.getElementById(id).value,
            ]),
        ),
    );
}

describe('dose calculator', () => {
    test('hidden at start; opening copies the patient weight, or 70 when it is empty', async () => {
        const { page, context, pageErrors } = await suite.open();
        try {
            assert.equal(await dialogShown(page), false);
            await openCalculator(page);
            assert.equal((await fieldValues(page)).calcWeight, '70');
            await page.click('#btnCloseCalc');
            assert.equal(await dialogShown(page), false);

            for (const [patientWeight, expected] of [
                ['80', '80'],
                ['', '70'],
                ['72.5', '72.5'],
            ]) {
                await page.fill('#patientWeight', patientWeight);
                await openCalculator(page);
                assert.equal((await fieldValues(page)).calcWeight, expected, `patient weight ${patientWeight}`);
                await page.click('#btnCloseCalc');
            }
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });

    const conversions = [
        // source, typed, weight, target, written
        ['calcMg', '35', '70', 'calcMgKg', '0.50'],
        ['calcMg', '10', '70', 'calcMgKg', '0.14'],
        ['calcMg', '50', '80', 'calcMgKg', '0.63'],
        ['calcMgKg', '0.5', '70', 'calcMg', '35.0'],
        ['calcMgKg', '0.5', '72.5', 'calcMg', '36.3'],
        ['calcMgKgH', '0.3', '70', 'calcUgKgMin', '5.0'],
        ['calcMgKgH', '0.3', '200', 'calcUgKgMin', '5.0'],
        ['calcMgKgH', '1', '70', 'calcUgKgMin', '16.7'],
        ['calcUgKgMin', '5', '70', 'calcMgKgH', '0.30'],
        ['calcUgKgMin', '1.25', '70', 'calcMgKgH', '0.07'],
        ['calcMg', '35', '', 'calcMgKg', '0.50'],
        ['calcMg', '35', '0', 'calcMgKg', '0.50'],
        ['calcMg', '35', '-70', 'calcMgKg', '-0.50'],
    ];
    test('conversions as typed, the source keeping its text', async () => {
        const { page, context } = await suite.open();
        try {
            await openCalculator(page);
            for (const [source, typed, weight, target, written] of conversions) {
                await page.fill('#calcWeight', weight);
                await typeInto(page, source, typed);
                const values = await fieldValues(page);
                const label = `${typed} in ${source} at weight "${weight}"`;
                assert.equal(values[target], written, label);
                assert.equal(values[source], typed, label);
            }
        } finally {
            await context.close();
        }
    });

    test('clearing a source empties its partner', async () => {
        const { page, context } = await suite.open();
        try {
            await openCalculator(page);
            for (const [source, target] of [
                ['calcMg', 'calcMgKg'],
                ['calcMgKg', 'calcMg'],
                ['calcMgKgH', 'calcUgKgMin'],
                ['calcUgKgMin', 'calcMgKgH'],
            ]) {
                await typeInto(page, source, '12');
                assert.notEqual((await fieldValues(page))[target], '');
                await page.focus(`#${source}`);
                await page.keyboard.press('Backspace');
                await page.keyboard.press('Backspace');
                assert.equal((await fieldValues(page))[target], '', `${source} cleared`);
            }
        } finally {
            await context.close();
        }
    });

    test('closing keeps the fields; a new weight counts only at the next bolus edit', async () => {
        const { page, context } = await suite.open();
        try {
            await openCalculator(page);
            await typeInto(page, 'calcMg', '35');
            await typeInto(page, 'calcMgKgH', '1');
            await page.click('#btnCloseCalc');
            await page.fill('#patientWeight', '80');
            await openCalculator(page);
            let values = await fieldValues(page);
            assert.deepEqual(values, {
                calcWeight: '80',
                calcMg: '35',
                calcMgKg: '0.50',
                calcMgKgH: '1',
                calcUgKgMin: '16.7',
            });
            // Editing the weight alone converts nothing.
            await typeInto(page, 'calcWeight', '100');
            assert.equal((await fieldValues(page)).calcMgKg, '0.50');
            await page.fill('#calcWeight', '80');
            await page.focus('#calcMg');
            await page.keyboard.press('End');
            await page.keyboard.press('Backspace');
            await page.keyboard.type('5');
            values = await fieldValues(page);
            assert.equal(values.calcMg, '35');
            assert.equal(values.calcMgKg, '0.44');
        } finally {
            await context.close();
        }
    });

    test('the dimmed area and Escape close, the box and other keys do not', async () => {
        const { page, context } = await suite.open();
        try {
            await openCalculator(page);
            const box = await page.locator('#modalCalc > *').first().boundingBox();
            // Empty space inside the box, near its bottom-left corner.
            await page.mouse.click(box.x + 4, box.y + box.height - 4);
            assert.equal(await dialogShown(page), true);
            await page.keyboard.press('Enter');
            assert.equal(await dialogShown(page), true);
            await page.keyboard.press('Escape');
            assert.equal(await dialogShown(page), false);
            await openCalculator(page);
            // The overlay, well outside the box.
            await page.mouse.click(5, 795);
            assert.equal(await dialogShown(page), false);
            // Hidden, it lets clicks reach the page beneath.
            await page.click('#btnOpenCalc');
            assert.equal(await dialogShown(page), true);
        } finally {
            await context.close();
        }
    });

    const captionsByLang = [
        ['en', 'Calculator & Dose Conversions', 'Total dose (mg)', 'Rate (µg/kg/min)'],
        ['cn', '计算器与剂量转换', '总剂量 (mg)', '速率 (µg/kg/min)'],
        ['fr', 'Calculateur & Conversions de Doses', 'Dose totale (mg)', 'Débit (µg/kg/min)'],
    ];
    test('fields survive language changes and a reset; captions change language', async () => {
        const { page, context } = await suite.open();
        try {
            await openCalculator(page);
            await typeInto(page, 'calcMg', '35');
            await typeInto(page, 'calcUgKgMin', '5');
            await page.click('#btnCloseCalc');
            const before = await fieldValues(page);
            await page.click('#btnRaz');
            for (const [lang, title, mgCaption, rateCaption] of captionsByLang) {
                await page.selectOption('#selectLang', lang);
                await page.waitForFunction((l) => document.documentElement.lang === l, lang);
                await openCalculator(page);
                assert.deepEqual(await fieldValues(page), before, lang);
                const texts = await page.evaluate(() => ({
                    title: document.querySelector('[data-i18n="calculator.title"]').textContent,
                    mgCaption: document.querySelector('label[for="calcMg"]').textContent,
                    rateCaption: document.querySelector('label[for="calcUgKgMin"]').textContent,
                    placeholder: document.getElementById('calcMg').placeholder,
                }));
                assert.deepEqual(texts, { title, mgCaption, rateCaption, placeholder: 'ex: 35' });
                await page.click('#btnCloseCalc');
            }
        } finally {
            await context.close();
        }
    });

    test('the calculator leaves the simulation alone', async () => {
        const { page, context } = await suite.open();
        try {
            const tableBefore = await page.$$eval('#dataTableBody tr', (rows) => rows.map((r) => r.textContent));
            await openCalculator(page);
            await typeInto(page, 'calcMg', '350');
            await typeInto(page, 'calcMgKgH', '10');
            await page.click('#btnCloseCalc');
            const tableAfter = await page.$$eval('#dataTableBody tr', (rows) => rows.map((r) => r.textContent));
            assert.deepEqual(tableAfter, tableBefore);
            assert.equal(await page.inputValue('#patientWeight'), '70');
        } finally {
            await context.close();
        }
    });
});
