// axe-core on the unit question, "Add an infusion" and the notice with Undo,
// in every theme: nothing found.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import AxeBuilder from '@axe-core/playwright';

import { startSuite } from './harness.mjs';
import { bolusField, rateField, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];

async function findings(page, within) {
    const results = await new AxeBuilder({ page }).include(within).withTags(TAGS).analyze();
    return results.violations.flatMap((violation) => violation.nodes.map((node) => `${violation.id}: ${node.target.join(' ')}`));
}

const shown = (page, id) => page.waitForFunction((modal) => getComputedStyle(document.getElementById(modal)).opacity === '1', id);

describe('the new dialogs and notices to assistive technology', () => {
    for (const theme of ['dark', 'light', 'monokai', 'contrast']) {
        test(`${theme}: the unit question, Add an infusion with its preview and refusal, the notice with Undo`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    await typeInto(page, rateField(2), '1');
                    await page.focus('#infusionUnitSelect');
                    await page.keyboard.press('End');
                    await shown(page, 'unitChangeDialog');
                    assert.deepEqual(await findings(page, '#unitChangeDialog'), []);
                    await page.keyboard.press('Escape');

                    await page.keyboard.press('Control+i');
                    await shown(page, 'infusionDialog');
                    await page.keyboard.type('42');
                    await page.keyboard.press('Tab');
                    await page.keyboard.type('1');
                    await page.keyboard.press('Enter');
                    assert.deepEqual(await findings(page, '#infusionDialog'), []);
                    await page.keyboard.press('Escape');

                    await typeInto(page, bolusField(1), '35');
                    await page.focus('#btnRaz');
                    await page.keyboard.press('Enter');
                    await page.locator('#undoNotice').waitFor({ state: 'visible' });
                    assert.deepEqual(await findings(page, '#noticeArea'), []);
                },
                { storage: { zavrek_theme: theme } },
            );
        });
    }
});
