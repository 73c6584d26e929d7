// The chart keeps the label widths it has measured instead of letting Chart.js
// measure half of the X labels again on every update. That is only worth
// having if the chart looks exactly as it would with the library left alone:
// the same layout after every update and the same settled pixels, here
// checked against a page where the library keeps its own cache policy.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite, waitForApp } from './harness.mjs';
import { bolusField, rateField, setResolution } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

// Runs before any page script: marks the library's own label measuring as
// already handled, so the workspace leaves it as the library ships it.
function keepLibraryMeasuring() {
    let chartClass;
    Object.defineProperty(window, 'Chart', {
        configurable: true,
        get: () => chartClass,
        set(value) {
            chartClass = value;
            value.Scale.prototype._computeLabelSizes.reusesMeasurements = true;
        },
    });
}

async function openWorkspace({ libraryMeasuring }) {
    const context = await suite.browser.newContext({ locale: 'fr-FR', viewport: { width: 1280, height: 800 } });
    if (libraryMeasuring) {
        await context.addInitScript(keepLibraryMeasuring);
    }
    const page = await context.newPage();
    await page.goto(suite.url);
    await waitForApp(page);
    // Every update's layout, recorded from here on.
    await page.evaluate(() => {
        const chart = Chart.getChart('pkChart');
        const scaleLayout = (scale) => ({
            box: [scale.left, scale.top, scale.right, scale.bottom],
            rotation: scale.labelRotation,
            ticks: scale.ticks.map((tick) => tick.label),
            labelSizes: scale._labelSizes,
        });
        window.layouts = [];
        const update = chart.update;
        chart.update = function (...args) {
            const result = update.apply(this, args);
            window.layouts.push(
                JSON.stringify({ area: chart.chartArea, x: scaleLayout(chart.scales.x), y: scaleLayout(chart.scales.y) }),
            );
            return result;
        };
    });
    return { context, page };
}

const STEPS = [
    ['a rate at 10 min', (page) => page.fill(rateField(2), '3')],
    ['a bolus of 200 mg', (page) => page.fill(bolusField(3), '200')],
    ['501 points', (page) => setResolution(page, 1, 500)],
    [
        'rates typed at 10 min of 501 points',
        async (page) => {
            for (const digit of ['1', '7', '4', '9']) {
                await page.fill(rateField(10), digit);
            }
        },
    ],
    ['a bolus of 5000 mg', (page) => page.fill(bolusField(40), '5000')],
    [
        'an interval of 1000 min',
        async (page) => {
            await setResolution(page, 1000, 60);
            await page.fill(rateField(5), '2');
        },
    ],
    ['a narrower window', (page) => page.setViewportSize({ width: 900, height: 700 })],
];

// The animation lasts 1000 ms; after it the canvas holds the settled chart.
const SETTLED_MS = 1300;

async function record(libraryMeasuring) {
    const { context, page } = await openWorkspace({ libraryMeasuring });
    try {
        const steps = [];
        for (const [name, act] of STEPS) {
            await act(page);
            await page.waitForTimeout(SETTLED_MS);
            steps.push(
                await page.evaluate((stepName) => {
                    const layouts = window.layouts;
                    window.layouts = [];
                    return { name: stepName, layouts, pixels: document.getElementById('pkChart').toDataURL() };
                }, name),
            );
        }
        return steps;
    } finally {
        await context.close();
    }
}

describe('label measurements kept between updates', () => {
    test('every update lays the chart out as the library alone does, and the settled chart is the same', async () => {
        const library = await record(true);
        const kept = await record(false);
        for (let i = 0; i < STEPS.length; i++) {
            assert.ok(library[i].layouts.length > 0, `${library[i].name}: the chart was updated`);
            assert.deepEqual(kept[i].layouts, library[i].layouts, `${library[i].name}: layouts`);
            assert.ok(kept[i].pixels === library[i].pixels, `${library[i].name}: settled pixels`);
        }
    });

    test('a keystroke at 501 points measures no time label again', async () => {
        const { context, page } = await openWorkspace({ libraryMeasuring: false });
        try {
            await setResolution(page, 1, 500);
            await page.fill(rateField(10), '1');
            const measured = await page.evaluate(() => {
                const field = document.querySelector('#timelineGrid [data-field="perfRate"][data-idx="10"]');
                const measure = CanvasRenderingContext2D.prototype.measureText;
                const texts = [];
                CanvasRenderingContext2D.prototype.measureText = function (text) {
                    texts.push(text);
                    return measure.call(this, text);
                };
                try {
                    field.focus();
                    field.value = '2';
                    field.dispatchEvent(new Event('input', { bubbles: true }));
                } finally {
                    CanvasRenderingContext2D.prototype.measureText = measure;
                }
                return texts;
            });
            assert.deepEqual(measured.filter((text) => String(text).endsWith("'")), []);
        } finally {
            await context.close();
        }
    });
});
