// "Add an infusion" by key presses: 0.5 mg/kg over 40 min at 70 kg, from
// 0 and from 15 min, in each rate unit, with a bolus; the entries written,
// the curves and the ketamine given checked against the prescription
// computed from the models' definition; refusals, the confirmation that
// names what is replaced, and one Undo.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, chartState, gridState, rateField, seriesAt, typeInto, withWorkspace } from './workspace.mjs';
import { MODELS, cpAt, referenceDose } from '../support/pkReference.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const dialogOpen = (page) => page.evaluate(() => !document.getElementById('infusionDialog').classList.contains('opacity-0'));
const activeId = (page) => page.evaluate(() => document.activeElement.id);

async function entries(page) {
    return (await gridState(page)).flatMap((column, i) => (column.bolus !== '' || column.explicit ? [[i * 5, column.bolus, column.explicit ? column.rate : '']] : []));
}

async function doseGiven(page) {
    return page.$eval('#caseSummary td[data-scenario="current"][data-metric="doseMg"]', (cell) => Number(cell.dataset.value));
}

// Opens the dialog: from the toolbar for 0 min, with Ctrl+I from the grid's
// field at the start otherwise.
async function openAt(page, start) {
    if (start === 0) {
        await page.click('#btnAddInfusion');
    } else {
        await page.focus(rateField(start / 5));
        await page.keyboard.press('Control+i');
    }
    await page.waitForFunction(() => document.activeElement?.id === 'infDuration');
}

// The duration field has the focus; the rest is typed field after field.
async function typePrescription(page, { duration, dose, doseKindKey, bolus, bolusKindKey }) {
    await page.keyboard.type(duration);
    await page.keyboard.press('Tab');
    await page.keyboard.type(dose);
    await page.keyboard.press('Tab');
    if (doseKindKey) {
        await page.keyboard.press(doseKindKey);
    }
    await page.keyboard.press('Tab');
    await page.keyboard.type(bolus);
    await page.keyboard.press('Tab');
    if (bolusKindKey) {
        await page.keyboard.press(bolusKindKey);
    }
    await page.keyboard.press('Shift+Tab');
}

const MINUTES = [0, 5, 15, 20, 40, 55, 60, 65, 120, 300];

describe('0.5 mg/kg over 40 min at 70 kg, with a bolus of 0.5 mg/kg', () => {
    // [unit in force, rate written, start]
    const cases = [
        ['mg_kg_h', '0.75', 0],
        ['mg_h', '52.5', 0],
        ['mcg_kg_min', '12.5', 0],
        ['mg_kg_h', '0.75', 15],
        ['mg_h', '52.5', 15],
        ['mcg_kg_min', '12.5', 15],
    ];
    for (const [unit, rate, start] of cases) {
        test(`in ${unit} from ${start} min: ${rate} at ${start + 5} min and a stop at ${start + 45} min`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    await page.selectOption('#infusionUnitSelect', unit);
                    await openAt(page, start);
                    assert.equal(await page.inputValue('#infStart'), String(start));
                    await typePrescription(page, { duration: '40', dose: '0,5', bolus: '0,5', bolusKindKey: 'End' });
                    const unitName = { mg_kg_h: 'mg / kg / h', mg_h: 'mg / h (fixed dose)', mcg_kg_min: 'µg / kg / min' }[unit];
                    assert.equal(
                        await page.textContent('#infPreview'),
                        `${rate} ${unitName} from ${start} min, ending at ${start + 40} min: 35 mg in all (0.5 mg/kg). Plus a bolus of 35 mg (0.5 mg/kg) at ${start} min.`,
                    );
                    await page.keyboard.press('Enter');
                    assert.equal(await dialogOpen(page), false);
                    assert.deepEqual(await entries(page), [
                        [start, '35', ''],
                        [start + 5, '', rate],
                        [start + 45, '', '0'],
                    ]);

                    // The prescription itself, from the models' definition.
                    const prescribed = { boluses: [{ time: start, mg: 35 }], infusions: [{ from: start, to: start + 40, mgKgMin: 0.5 / 40 }] };
                    const chart = await chartState(page);
                    for (const [name, key] of [['Domino (1982)', 'DOMINO'], ['Clements (1981)', 'CLEMENTS'], ['Kamp (2020)', 'KAMP']]) {
                        assert.deepEqual(
                            seriesAt(chart, name, MINUTES),
                            MINUTES.map((t) => Math.round(cpAt(MODELS[key], prescribed, 70, t))),
                            name,
                        );
                    }
                    assert.ok(Math.abs((await doseGiven(page)) - referenceDose(prescribed, 70).doseMg) < 1e-9, 'the ketamine given');

                    await page.keyboard.press('Control+z');
                    assert.deepEqual(await entries(page), [], 'one undo step');
                },
                { locale: 'en-GB', storage: { zavrek_lang: 'en' } },
            );
        });
    }
});

describe('the other ways to prescribe', () => {
    // [dose typed, kind key from mg/kg, bolus, bolus kind key, entries]
    const cases = [
        ['35', 'Home', '', null, [[5, '', '0.75'], [45, '', '0']]],
        ['0,75', 'ArrowDown', '35', null, [[0, '35', ''], [5, '', '0.75'], [45, '', '0']]],
        ['12.5', 'ArrowDown ArrowDown', '', null, [[5, '', '0.75'], [45, '', '0']]],
        ['52,5', 'End', '', null, [[5, '', '0.75'], [45, '', '0']]],
    ];
    for (const [dose, keys, bolus, bolusKey, written] of cases) {
        test(`${dose} chosen with ${keys}`, async () => {
            await withWorkspace(suite, async (page) => {
                await openAt(page, 0);
                await page.keyboard.type('40');
                await page.keyboard.press('Tab');
                await page.keyboard.type(dose);
                await page.keyboard.press('Tab');
                for (const key of keys.split(' ')) {
                    await page.keyboard.press(key);
                }
                await page.keyboard.press('Tab');
                await page.keyboard.type(bolus);
                if (bolusKey) {
                    await page.keyboard.press(bolusKey);
                }
                await page.keyboard.press('Enter');
                assert.deepEqual(await entries(page), written);
            });
        });
    }
});

describe('refusals and replacements', () => {
    test('a duration of no whole number of intervals is refused with the nearest ones; a start off the timeline too', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                await openAt(page, 0);
                await typePrescription(page, { duration: '42,5', dose: '0,5', bolus: '' });
                await page.keyboard.press('Enter');
                assert.equal(await dialogOpen(page), true);
                assert.equal(await page.textContent('#infError'), 'Infusion refused: the duration must be a whole number of 5-minute intervals: 40 or 45 min.');
                assert.equal(await page.isVisible('#infPreview'), false);
                await typeInto(page, '#infStart', '290');
                await typeInto(page, '#infDuration', '40');
                await page.keyboard.press('Enter');
                assert.equal(await page.textContent('#infError'), 'Infusion refused: it would end at 330 min, after the timeline ends at 300 min.');
                await page.keyboard.press('Escape');
                assert.equal(await dialogOpen(page), false);
                assert.deepEqual(await entries(page), []);
            },
            { locale: 'en-GB', storage: { zavrek_lang: 'en' } },
        );
    });

    test('entries in the range are named and replaced only on a second Apply', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                await typeInto(page, rateField(4), '2');
                await typeInto(page, bolusField(3), '10');
                await typeInto(page, rateField(20), '1');
                await page.focus(bolusField(3));
                await page.keyboard.press('Control+i');
                await page.waitForFunction(() => document.activeElement?.id === 'infDuration');
                assert.equal(await page.inputValue('#infStart'), '15');
                await typePrescription(page, { duration: '20', dose: '0,5', bolus: '5' });
                await page.keyboard.press('Enter');
                assert.equal(await page.textContent('#infError'), 'This infusion replaces the bolus at 15 min, the rate at 20 min. Apply again to confirm.');
                assert.deepEqual(await entries(page), [[15, '10', ''], [20, '', '2'], [100, '', '1']], 'nothing written yet');
                await page.keyboard.press('Enter');
                assert.equal(await dialogOpen(page), false);
                // 0.5 mg/kg over 20 min is 1.5 mg/kg/h from 15 to 35 min; the 2 mg/kg/h
                // that ran before goes on from 35 min.
                assert.deepEqual(await entries(page), [[15, '5', ''], [20, '', '1.5'], [40, '', '2'], [100, '', '1']]);
                await page.keyboard.press('Control+z');
                assert.deepEqual(await entries(page), [[15, '10', ''], [20, '', '2'], [100, '', '1']]);
            },
            { locale: 'en-GB', storage: { zavrek_lang: 'en' } },
        );
    });

    test('a grid field\'s context menu opens it at the field\'s time', async () => {
        await withWorkspace(suite, async (page) => {
            await page.focus(rateField(6));
            await page.keyboard.press('Shift+F10');
            await page.waitForFunction(() => document.activeElement?.id === 'infDuration');
            assert.equal(await page.inputValue('#infStart'), '30');
            await page.keyboard.press('Escape');
            assert.equal(await activeId(page), '');
        });
    });
});
