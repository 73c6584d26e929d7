// A change of the infusion unit while rates are entered asks first: convert
// the rates to the same doses in the new unit, or keep the numbers; Escape
// leaves everything as it was. Chosen and answered with keys only; the Cp
// checked against the models computed from their definition.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, chartState, gridState, rateField, seriesAt, typeInto, withWorkspace } from './workspace.mjs';
import { referenceCp } from '../support/doseReference.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const MINUTES = [10, 15, 30, 60, 300];

// The unit chosen from the keyboard, as a user does on the selector.
async function chooseUnit(page, key) {
    await page.focus('#infusionUnitSelect');
    await page.keyboard.press(key);
}

const dialogOpen = (page) => page.evaluate(() => !document.getElementById('unitChangeDialog').classList.contains('opacity-0'));

// Kamp from its definition, for the rates of the grid as they now read.
async function expectedKamp(page, unit, weightKg) {
    const rows = (await gridState(page)).map((column, i) => ({
        time: i * 5,
        bolusMg: column.bolus === '' ? 0 : Number(column.bolus),
        perfRate: column.explicit ? Number(column.rate) : null,
    }));
    const cp = referenceCp(rows, { model: 'kamp', unit, weightKg });
    return MINUTES.map((minute) => Math.round(cp[minute / 5]));
}

async function enterRates(page) {
    await typeInto(page, rateField(2), '0,57');
    await typeInto(page, rateField(6), '0');
    await typeInto(page, rateField(12), '1.2');
    await typeInto(page, bolusField(0), '35');
    await page.focus('#patientName');
}

describe('a unit change with rates entered', () => {
    // [key on the selector, unit chosen, keys that answer, unit after, rates shown at 10, 30, 60 min, same doses]
    const answers = [
        ['End', 'mg_h', ['Enter'], 'mg_h', ['39.9', '0', '84'], true],
        ['ArrowDown', 'mcg_kg_min', ['Enter'], 'mcg_kg_min', ['9.5', '0', '20'], true],
        ['End', 'mg_h', ['Shift+Tab', 'Enter'], 'mg_h', ['0.57', '0', '1.2'], false],
        ['ArrowDown', 'mcg_kg_min', ['Shift+Tab', 'Space'], 'mcg_kg_min', ['0.57', '0', '1.2'], false],
    ];
    for (const [key, chosen, keys, unit, rates, sameDoses] of answers) {
        test(`${chosen} answered with ${keys.join(', ')}: ${sameDoses ? 'the same doses in the new unit' : 'the numbers kept'}; one undo step`, async () => {
            await withWorkspace(suite, async (page) => {
                await enterRates(page);
                const before = await chartState(page);
                const undoBefore = await page.evaluate(() => document.getElementById('btnUndo').disabled);
                await chooseUnit(page, key);

                assert.equal(await dialogOpen(page), true, 'the question is asked');
                assert.equal(await page.inputValue('#infusionUnitSelect'), 'mg_kg_h', 'nothing changes before the answer');
                assert.deepEqual(await chartState(page), before);
                assert.equal(await page.evaluate(() => document.activeElement.id), 'btnUnitConvert');

                for (const answer of keys) {
                    await page.keyboard.press(answer);
                }
                assert.equal(await dialogOpen(page), false);
                assert.equal(await page.inputValue('#infusionUnitSelect'), unit);
                assert.deepEqual(await Promise.all([2, 6, 12].map((i) => page.inputValue(rateField(i)))), rates);
                const chart = await chartState(page);
                assert.deepEqual(seriesAt(chart, 'Kamp (2020)', MINUTES), await expectedKamp(page, unit, 70));
                if (sameDoses) {
                    assert.deepEqual(seriesAt(chart, 'Kamp (2020)', MINUTES), seriesAt(before, 'Kamp (2020)', MINUTES));
                } else {
                    assert.notDeepEqual(seriesAt(chart, 'Kamp (2020)', MINUTES), seriesAt(before, 'Kamp (2020)', MINUTES));
                }

                await page.keyboard.press('Control+z');
                assert.equal(await page.inputValue('#infusionUnitSelect'), 'mg_kg_h');
                assert.deepEqual(await Promise.all([2, 6, 12].map((i) => page.inputValue(rateField(i)))), ['0.57', '0', '1.2']);
                assert.deepEqual(await chartState(page), before);
                assert.equal(await page.evaluate(() => document.getElementById('btnUndo').disabled), undoBefore);
            });
        });
    }

    test('Escape leaves the unit, the rates and the history as they were', async () => {
        await withWorkspace(suite, async (page) => {
            await enterRates(page);
            const before = await chartState(page);
            await chooseUnit(page, 'End');
            assert.equal(await dialogOpen(page), true);
            // The question comes first: Ctrl+Z changes nothing behind it.
            await page.keyboard.press('Control+z');
            assert.equal(await page.inputValue(bolusField(0)), '35');
            await page.keyboard.press('Escape');
            assert.equal(await dialogOpen(page), false);
            assert.equal(await page.inputValue('#infusionUnitSelect'), 'mg_kg_h');
            assert.equal(await page.inputValue(rateField(2)), '0.57');
            assert.deepEqual(await chartState(page), before);
            assert.equal(await page.evaluate(() => document.activeElement.id), 'infusionUnitSelect');
            // One undo takes away the last entry typed, not a unit change.
            await page.keyboard.press('Control+z');
            assert.equal(await page.inputValue(bolusField(0)), '');
            assert.equal(await page.inputValue(rateField(2)), '0.57');
        });
    });

    test('the dialog names both units and the same dose, in the language in force', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                await typeInto(page, '#patientWeight', '80');
                await typeInto(page, rateField(1), '0.5');
                await chooseUnit(page, 'End');
                assert.equal(await page.textContent('#unitChangeText'), 'Rates are entered in mg / kg / h. Changing to mg / h (fixed dose) (weight 80 kg):');
                assert.equal(
                    await page.textContent('#unitChangeExample'),
                    'Converted, 0.5 mg / kg / h becomes 40 mg / h (fixed dose): the same dose. Kept, the numbers stay and the dose changes.',
                );
            },
            { locale: 'en-GB' },
        );
    });
});

describe('a unit change with no rate entered', () => {
    test('changes the unit at once, without a question', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '35');
            await chooseUnit(page, 'End');
            assert.equal(await dialogOpen(page), false);
            assert.equal(await page.inputValue('#infusionUnitSelect'), 'mg_h');
            await typeInto(page, rateField(2), '35');
            assert.deepEqual(seriesAt(await chartState(page), 'Kamp (2020)', MINUTES), await expectedKamp(page, 'mg_h', 70));
        });
    });
});
