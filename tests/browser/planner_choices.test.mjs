// The planner remembers, within a run, the model, range and maximum rate of
// the last plan applied; its maximum-rate label names the unit as a pump
// writes it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

async function openPlanner(page) {
    await page.focus('#patientWeight');
    await page.keyboard.press('Control+t');
    await page.waitForFunction(() => document.activeElement?.id === 'planTarget');
}

const choices = (page) => page.evaluate(() => ['planModel', 'planFrom', 'planTo', 'planMaxRate'].map((id) => document.getElementById(id).value));

describe('the planner', () => {
    test('opens again on the last plan\'s model, range and maximum rate', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                await openPlanner(page);
                assert.deepEqual(await choices(page), ['domino', '0', '300', '']);
                assert.equal(await page.textContent('#planMaxRateLabel'), 'Maximum rate (mg/kg/h), empty for none');
                await page.keyboard.type('150');
                await page.keyboard.press('Shift+Tab');
                await page.keyboard.type('K');
                // Past the target to the first point, then the last one, the
                // loading box and the maximum rate.
                await page.keyboard.press('Tab');
                for (const text of ['60', '120']) {
                    await page.keyboard.press('Tab');
                    await page.keyboard.press('Control+a');
                    await page.keyboard.type(text);
                }
                await page.keyboard.press('Tab');
                await page.keyboard.press('Tab');
                assert.equal(await page.evaluate(() => document.activeElement.id), 'planMaxRate');
                await page.keyboard.type('0,5');
                await page.keyboard.press('Enter');
                await page.waitForFunction(() => document.getElementById('targetPlanner').classList.contains('opacity-0'));

                await openPlanner(page);
                assert.deepEqual(await choices(page), ['kamp', '60', '120', '0,5']);
                await page.keyboard.press('Escape');

                // A shorter timeline has no 120 min: the range starts afresh.
                await typeInto(page, '#timespanInput', '20');
                await page.keyboard.press('Enter');
                await openPlanner(page);
                assert.deepEqual(await choices(page), ['kamp', '0', '100', '0,5']);
            },
            { locale: 'en-GB', storage: { zavrek_lang: 'en' } },
        );
    });

    // [unit, label]
    const labels = [
        ['mcg_kg_min', 'Maximum rate (µg/kg/min), empty for none'],
        ['mg_h', 'Maximum rate (mg/h), empty for none'],
    ];
    for (const [unit, label] of labels) {
        test(`in ${unit} the maximum rate reads "${label}"`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    await page.selectOption('#infusionUnitSelect', unit);
                    await openPlanner(page);
                    assert.equal(await page.textContent('#planMaxRateLabel'), label);
                },
                { locale: 'en-GB', storage: { zavrek_lang: 'en' } },
            );
        });
    }
});
