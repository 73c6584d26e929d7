// The comparison with a reference as a user reads it: the reference's rows
// say which drug form it was pinned in, and the model's and the case's
// columns stay in view while the figures scroll sideways.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

describe('the comparison table', () => {
    test('the reference rows name its drug form; the first columns stay while the figures scroll', async () => {
        await withWorkspace(suite, async (page) => {
            await page.setViewportSize({ width: 1100, height: 800 });
            await typeInto(page, bolusField(0), '35');
            await page.click('#btnPinReference');
            await page.click('#btnRac');
            for (const table of ['#caseSummary', '#caseBandTimes']) {
                const scenarios = await page.$$eval(`${table} tbody tr[data-scenario="reference"] td.summary-scenario`, (cells) => cells.map((cell) => cell.textContent));
                assert.ok(scenarios.length >= 3, `${table}: reference rows`);
                for (const text of scenarios) {
                    assert.equal(text, 'Référence (eskétamine)', table);
                }
            }
            // Pinned again in the other form, the rows say so at once.
            await page.click('#btnPinReference');
            const again = await page.$$eval('#caseSummary tbody tr[data-scenario="reference"] td.summary-scenario', (cells) => cells.map((cell) => cell.textContent));
            assert.deepEqual(new Set(again), new Set(['Référence (racémique)']));
            await page.click('#btnEsk');
            await page.click('#btnPinReference');
            await page.click('#btnRac');
            const region = page.locator('[aria-labelledby="caseBandTimes"], [aria-labelledby="bandTimesTitle"]');
            await region.focus();
            const place = () =>
                page.evaluate(() => {
                    const scroller = document.getElementById('caseBandTimes').parentElement;
                    const row = document.querySelector('#caseBandTimes tbody tr[data-scenario="reference"]');
                    const left = scroller.getBoundingClientRect().left;
                    return {
                        scrolled: scroller.scrollLeft,
                        wide: scroller.scrollWidth > scroller.clientWidth,
                        label: row.cells[0].getBoundingClientRect().left - left,
                        scenario: row.cells[1].getBoundingClientRect().left - left,
                        figure: row.cells[3].getBoundingClientRect().left - left,
                    };
                });
            const before = await place();
            assert.equal(before.wide, true, 'the band times are wider than the window');
            for (let i = 0; i < 12; i++) {
                await page.keyboard.press('ArrowRight');
            }
            await page.waitForFunction(() => document.getElementById('caseBandTimes').parentElement.scrollLeft > 0);
            await page.waitForTimeout(500);
            const afterScroll = await place();
            assert.ok(Math.abs(before.figure - afterScroll.figure - afterScroll.scrolled) < 1, 'the figures moved with the scroll');
            assert.ok(Math.abs(afterScroll.label - before.label) < 1, 'the model column stays');
            assert.ok(Math.abs(afterScroll.scenario - before.scenario) < 1, 'the case column stays');
            // What stays is drawn over what passes beneath it.
            const hit = await page.evaluate(() => {
                const row = document.querySelector('#caseBandTimes tbody tr[data-scenario="reference"]');
                const box = row.cells[1].getBoundingClientRect();
                return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === row.cells[1];
            });
            assert.equal(hit, true);
        });
    });
});
