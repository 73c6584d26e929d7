// The chart's tooltip as a user meets it: under the pointer and from the
// arrow keys once the chart has the focus, every curve's Cp with its unit and
// band, the reference's too, and the doses of that point.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, rateField, typeInto, withWorkspace } from './workspace.mjs';
import { MODELS, bandBounds, cpAt, dosesOf } from '../support/pkReference.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const TIMES = Array.from({ length: 61 }, (_, i) => i * 5);
const NAMES = { DOMINO: 'Domino (1982)', CLEMENTS: 'Clements (1981)', KAMP: 'Kamp (2020)' };
const BAND_NAMES = ['Inactive', 'Anti-hyperalgesic', 'Analgesia', 'Psychedelic', 'Emergence', 'Narcosis', 'Excessive'];

function readTooltip(page) {
    return page.evaluate(() => {
        const tip = Chart.getChart('pkChart').tooltip;
        return {
            shown: tip.opacity > 0 && tip.dataPoints.length > 0,
            index: tip.dataPoints[0]?.dataIndex,
            body: tip.body.map((part) => part.lines.join(' ')),
            footer: [...tip.footer],
        };
    });
}

function expectedLine(label, model, doses, t, mode) {
    const cp = cpAt(MODELS[model], doses, 70, t);
    const bounds = bandBounds(mode);
    const band = bounds.reduce((found, bound, i) => (cp >= bound ? i : found), 0);
    return `${label}: ${Math.round(cp)} ng/mL, ${BAND_NAMES[band]}`;
}

describe('the chart\'s tooltip', () => {
    test('under the pointer and by the arrow keys: each model and the reference with ng/mL and band, and the doses of the point', async () => {
        await withWorkspace(suite, async (page) => {
            await page.selectOption('#selectLang', 'en');
            await page.waitForFunction(() => document.documentElement.lang === 'en');
            await typeInto(page, bolusField(2), '35');
            await page.click('#btnPinReference');
            await typeInto(page, rateField(2), '1');
            await page.click('#btnRac');
            const pinned = dosesOf({ times: TIMES, entries: [{ time: 10, bolusMg: 35 }], weightKg: 70, unit: 'mg_kg_h' });
            const edited = dosesOf({ times: TIMES, entries: [{ time: 10, bolusMg: 35, perfRate: 1 }], weightKg: 70, unit: 'mg_kg_h' });
            // The reference was pinned in the other drug form, as its legend says; its
            // values are read against the bands in force, as the case's are.
            const expectedAt = (index) => [
                ...Object.keys(MODELS).map((key) => expectedLine(NAMES[key], key, edited, TIMES[index], 'RACEMIQUE')),
                ...Object.keys(MODELS).map((key) => expectedLine(`${NAMES[key]} – reference: esketamine`, key, pinned, TIMES[index], 'RACEMIQUE')),
            ];

            // The pointer over the bolus's point, away from the curves.
            await page.evaluate(() => document.getElementById('pkChart').scrollIntoView({ block: 'center' }));
            const at = await page.evaluate(() => {
                const chart = Chart.getChart('pkChart');
                const canvas = chart.canvas.getBoundingClientRect();
                const area = chart.chartArea;
                return { x: canvas.left + chart.scales.x.getPixelForValue(2), y: canvas.top + (area.top + area.bottom) / 2 };
            });
            await page.mouse.move(at.x, at.y);
            await page.waitForFunction(() => Chart.getChart('pkChart').tooltip.opacity > 0);
            const hovered = await readTooltip(page);
            assert.equal(hovered.index, 2);
            assert.deepEqual(hovered.body, expectedAt(2));
            assert.deepEqual(hovered.footer, ['Bolus of 35 mg at 10 min', '1 mg / kg / h, from 5 to 10 min']);
            await page.mouse.move(0, 0);

            // From the keyboard: Tab from the Y-scale choice onto the chart, then the arrows.
            await page.focus('#selectChartScale');
            await page.keyboard.press('Tab');
            assert.equal(await page.evaluate(() => document.activeElement.id), 'pkChart');
            await page.keyboard.press('ArrowRight');
            await page.keyboard.press('ArrowRight');
            await page.keyboard.press('ArrowRight');
            await page.keyboard.press('ArrowRight');
            const keyed = await readTooltip(page);
            assert.equal(keyed.shown, true);
            assert.equal(keyed.index, 3);
            assert.deepEqual(keyed.body, expectedAt(3));
            assert.deepEqual(keyed.footer, ['1 mg / kg / h, from 10 to 15 min']);
            // A screen reader hears what the tooltip shows.
            const spoken = await page.textContent('#chartPointText');
            for (const line of [...expectedAt(3), '1 mg / kg / h, from 10 to 15 min']) {
                assert.ok(spoken.includes(line), `spoken: ${line}`);
            }
            await page.keyboard.press('ArrowLeft');
            assert.equal((await readTooltip(page)).index, 2);
            await page.keyboard.press('End');
            const last = await readTooltip(page);
            assert.equal(last.index, 60);
            assert.deepEqual(last.body, expectedAt(60));
        });
    });
});
