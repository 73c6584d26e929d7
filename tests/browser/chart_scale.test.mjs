// The chart's Y scale as a user chooses it beside the chart: the whole case,
// fitted to what lies away from each bolus's instant, or logarithmic; zoom
// and the double-click back in each; the choice remembered at the next start
// and used by the printed report.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, rateField, typeInto, withWorkspace } from './workspace.mjs';
import { MODELS, cpAt, dosesOf } from '../support/pkReference.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const SETTLED_MS = 1300;
const TIMES = Array.from({ length: 61 }, (_, i) => i * 5);

// The axis as drawn and the band names shown.
function drawnAxis(page) {
    return page.evaluate(() => {
        const chart = Chart.getChart('pkChart');
        const { y } = chart.scales;
        const boxes = chart.options.plugins.annotation.annotations;
        return {
            type: y.type,
            min: y.min,
            max: y.max,
            zeroAtFloor: y.getPixelForValue(0) === chart.chartArea.bottom,
            named: Object.entries(boxes)
                .filter(([key, box]) => key.startsWith('zone_') && box.label.display)
                .map(([key]) => key),
            peaks: Object.entries(boxes)
                .filter(([key]) => key.startsWith('peak_'))
                .map(([, mark]) => mark.content),
        };
    });
}

// The axis rule over the rounded values of every model at these times.
function ruleOver(doses, times) {
    let peak = 0;
    for (const model of Object.values(MODELS)) {
        for (const t of times) {
            peak = Math.max(peak, Math.round(cpAt(model, doses, 70, t)));
        }
    }
    return peak > 0 ? Math.ceil(peak * 1.1) : 50;
}

async function plotPoint(page, index, cp) {
    return page.evaluate(
        ([i, value]) => {
            const chart = Chart.getChart('pkChart');
            const canvas = chart.canvas.getBoundingClientRect();
            return { x: canvas.left + chart.scales.x.getPixelForValue(i), y: canvas.top + chart.scales.y.getPixelForValue(value) };
        },
        [index, cp],
    );
}

describe('the chart\'s Y scale', () => {
    test('35 mg and 0.25 mg/kg/h: whole, fit with the plateau\'s bands named and the peak written, log from 1 ng/mL', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '35');
            await typeInto(page, rateField(0), '0,25');
            const doses = dosesOf({ times: TIMES, entries: [{ time: 0, bolusMg: 35, perfRate: 0.25 }], weightKg: 70, unit: 'mg_kg_h' });
            assert.equal(await page.inputValue('#selectChartScale'), 'whole');
            const whole = await drawnAxis(page);
            assert.deepEqual([whole.type, whole.min, whole.max], ['linear', 0, ruleOver(doses, TIMES)]);

            await page.selectOption('#selectChartScale', 'fit');
            await page.waitForTimeout(SETTLED_MS);
            const fit = await drawnAxis(page);
            assert.deepEqual([fit.type, fit.min, fit.max], ['linear', 0, ruleOver(doses, TIMES.slice(1))]);
            assert.ok(fit.max < whole.max / 4, `the plateau fills the chart: ${fit.max}`);
            for (const band of ['zone_2', 'zone_3']) {
                assert.ok(fit.named.includes(band), `${band} named in ${fit.named}`);
            }
            assert.deepEqual(fit.peaks, [`${Math.round(cpAt(MODELS.DOMINO, doses, 70, 0))} ng/mL`]);

            await page.selectOption('#selectChartScale', 'log');
            await page.waitForTimeout(SETTLED_MS);
            const log = await drawnAxis(page);
            assert.deepEqual([log.type, log.min, log.max], ['logarithmic', 1, whole.max]);
            assert.ok(log.named.includes('zone_0') && log.named.includes('zone_3'), `bands named on the log axis: ${log.named}`);
            assert.deepEqual(log.peaks, []);
        });
    });

    test('on a log axis zero values lie on the floor; a zoom and the double-click back keep the choice', async () => {
        await withWorkspace(suite, async (page) => {
            // Nothing before 5 min: the first two points are 0.
            await typeInto(page, rateField(2), '1');
            await typeInto(page, bolusField(12), '20');
            const doses = dosesOf({ times: TIMES, entries: [{ time: 10, perfRate: 1 }, { time: 60, bolusMg: 20 }], weightKg: 70, unit: 'mg_kg_h' });
            for (const scale of ['log', 'fit']) {
                await page.selectOption('#selectChartScale', scale);
                await page.waitForTimeout(SETTLED_MS);
                const chosen = await drawnAxis(page);
                if (scale === 'log') {
                    assert.equal(chosen.zeroAtFloor, true);
                } else {
                    assert.equal(chosen.max, ruleOver(doses, TIMES.filter((t) => t !== 60)));
                }
                const from = await plotPoint(page, 20, chosen.max * 0.9);
                const to = await plotPoint(page, 40, scale === 'log' ? 20 : chosen.max * 0.2);
                await page.mouse.move(from.x, from.y);
                await page.mouse.down();
                await page.mouse.move(to.x, to.y, { steps: 8 });
                await page.mouse.up();
                await page.waitForTimeout(SETTLED_MS);
                const zoomed = await drawnAxis(page);
                assert.ok(zoomed.max < chosen.max && zoomed.min > chosen.min, `${scale}: zoomed to ${zoomed.min}–${zoomed.max}`);
                assert.equal(zoomed.type, chosen.type);
                const middle = await plotPoint(page, 30, zoomed.min + (zoomed.max - zoomed.min) / 2);
                await page.mouse.dblclick(middle.x, middle.y);
                await page.waitForTimeout(SETTLED_MS);
                const back = await drawnAxis(page);
                assert.deepEqual([back.type, back.min, back.max], [chosen.type, chosen.min, chosen.max], `${scale}: back to the choice in force`);
            }
        });
    });

    test('the choice is remembered like the theme, and the printed chart uses it', async () => {
        const { page, context, pageErrors } = await suite.open();
        try {
            await typeInto(page, bolusField(0), '35');
            await typeInto(page, rateField(0), '0,25');
            await page.selectOption('#selectChartScale', 'log');
            await page.reload();
            await page.waitForFunction(() => Chart.getChart('pkChart') && Chart.getChart('pkChart').scales.y.type === 'logarithmic');
            assert.equal(await page.inputValue('#selectChartScale'), 'log');
            await page.evaluate(() => {
                window.print = () => {};
                window.__drawn = [];
                const Base = window.Chart;
                window.Chart = class extends Base {
                    constructor(context, config) {
                        super(context, config);
                        window.__drawn.push({ type: this.scales.y.type, min: this.scales.y.min, max: this.scales.y.max });
                    }
                };
            });
            await page.keyboard.press('Control+p');
            const [printed] = await page.evaluate(() => window.__drawn);
            const shown = await drawnAxis(page);
            assert.deepEqual(printed, { type: 'logarithmic', min: 1, max: shown.max });
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });
});
