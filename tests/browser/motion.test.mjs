// The desktop's wish for less motion (prefers-reduced-motion): a change of
// dose or mode reaches the chart in one frame, nothing eases or fades, and
// the page follows the setting while it runs. Without the wish, the chart
// animates as before: the same readings tell the two apart.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite, workspaceIdle } from './harness.mjs';
import { bolusField, typeInto } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

// Frames read after the chart first changed; on a loaded machine frames come
// late, so the count of frames and the time both have to pass.
const FRAMES_AFTER = 30;
const MS_AFTER = 1500;

// Runs `act` and reads the chart at every frame from then on: whether its
// curves or bands changed yet, whether an animation is running, and whether
// every point is drawn where its value puts it. Gives the frames from the
// first changed one on.
async function framesAround(page, act) {
    await workspaceIdle(page);
    await page.evaluate(
        ([framesAfter, msAfter]) => {
            const chart = Chart.getChart('pkChart');
            const snapshot = () =>
                JSON.stringify([
                    chart.data.datasets.map((dataset) => dataset.data),
                    Object.values(chart.options.plugins.annotation.annotations).map((band) => [band.yMin, band.yMax]),
                ]);
            const settled = () =>
                chart.data.datasets.every((dataset, i) =>
                    chart.getDatasetMeta(i).data.every((point, j) => Math.abs(point.y - chart.scales.y.getPixelForValue(dataset.data[j])) < 0.5),
                );
            const start = snapshot();
            const frames = [];
            let changedAt = null;
            window.motionFrames = null;
            const tick = (now) => {
                const changed = snapshot() !== start;
                if (changed && changedAt === null) {
                    changedAt = now;
                }
                if (changedAt !== null) {
                    frames.push({ running: Chart.animator.running(chart), settled: settled() });
                }
                if (changedAt !== null && frames.length >= framesAfter && now - changedAt >= msAfter) {
                    window.motionFrames = frames;
                } else {
                    requestAnimationFrame(tick);
                }
            };
            requestAnimationFrame(tick);
        },
        [FRAMES_AFTER, MS_AFTER],
    );
    await act();
    await page.waitForFunction(() => window.motionFrames !== null, undefined, { timeout: 60000 });
    return page.evaluate(() => window.motionFrames);
}

const inOneFrame = (frames) => frames.every((frame) => !frame.running && frame.settled);
const animated = (frames) => frames.some((frame) => frame.running && !frame.settled);

// Two boluses typed (keystrokes redraw at once in any case), the second then
// taken back by Undo: a change of dose by the path that animates. The chart
// draws new curves from the axis up, so the curves left must not be flat.
async function undoABolus(page) {
    await typeInto(page, bolusField(2), '35');
    await typeInto(page, bolusField(6), '20');
    await page.keyboard.press('Tab');
    await workspaceIdle(page);
    await page.waitForTimeout(1200);
    return framesAround(page, () => page.keyboard.press('Control+z'));
}

async function withABolus(page) {
    await typeInto(page, bolusField(2), '35');
    await workspaceIdle(page);
    await page.waitForTimeout(1200);
}

const switchMode = (page, id = '#btnRac') => framesAround(page, () => page.click(id));

describe('reduced motion asked for from the start', () => {
    test('an undone dose and a change of drug form reach the chart in one frame', async () => {
        const { page, context, pageErrors } = await suite.open({ media: { reducedMotion: 'reduce' } });
        try {
            assert.equal(inOneFrame(await undoABolus(page)), true, 'undo');
            assert.equal(inOneFrame(await switchMode(page)), true, 'drug form');
            assert.equal(await page.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches), true);
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });

    test('dialogs and controls neither fade nor ease', async () => {
        const { page, context } = await suite.open({ media: { reducedMotion: 'reduce' } });
        try {
            const durations = await page.evaluate(() =>
                ['#modalCalc', '#modalHelp', '#btnEsk', '#btnPrint'].map((selector) => getComputedStyle(document.querySelector(selector)).transitionDuration),
            );
            assert.deepEqual(durations, ['0s', '0s', '0s', '0s']);
            await page.click('#btnOpenCalc');
            assert.deepEqual(
                await page.evaluate(() => [getComputedStyle(document.getElementById('modalCalc')).opacity, document.getAnimations().length]),
                ['1', 0],
            );
        } finally {
            await context.close();
        }
    });
});

describe('without the wish', () => {
    test('the same changes animate, and dialogs fade', async () => {
        const { page, context } = await suite.open();
        try {
            assert.equal(animated(await undoABolus(page)), true, 'undo');
            assert.equal(animated(await switchMode(page)), true, 'drug form');
            assert.equal(await page.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches), false);
            assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('modalCalc')).transitionDuration), '0.2s');
        } finally {
            await context.close();
        }
    });
});

describe('the setting changed while the program runs', () => {
    test('the chart follows it both ways', async () => {
        const { page, context } = await suite.open();
        try {
            await withABolus(page);
            await page.emulateMedia({ reducedMotion: 'reduce' });
            assert.equal(inOneFrame(await switchMode(page)), true, 'turned on');
            assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('modalCalc')).transitionDuration), '0s');
            await page.emulateMedia({ reducedMotion: 'no-preference' });
            assert.equal(animated(await switchMode(page, '#btnEsk')), true, 'turned off');
        } finally {
            await context.close();
        }
    });

    test('turned on in the middle of an animation, the curves jump to where they were going', async () => {
        const { page, context } = await suite.open();
        try {
            await withABolus(page);
            // The page's own listener came first, at start: by the time this
            // one hears the change, the chart must be still and in place.
            await page.evaluate(() => {
                window.atChange = null;
                matchMedia('(prefers-reduced-motion: reduce)').addEventListener('change', () => {
                    const chart = Chart.getChart('pkChart');
                    const settled = chart.data.datasets.every((dataset, i) =>
                        chart.getDatasetMeta(i).data.every((point, j) => Math.abs(point.y - chart.scales.y.getPixelForValue(dataset.data[j])) < 0.5),
                    );
                    window.atChange = { running: Chart.animator.running(chart), settled };
                });
            });
            await page.click('#btnRac');
            await page.waitForFunction(() => Chart.animator.running(Chart.getChart('pkChart')));
            await page.emulateMedia({ reducedMotion: 'reduce' });
            await page.waitForFunction(() => window.atChange !== null, undefined, { timeout: 30000 });
            assert.deepEqual(await page.evaluate(() => window.atChange), { running: false, settled: true });
            assert.equal(inOneFrame(await switchMode(page, '#btnEsk')), true);
        } finally {
            await context.close();
        }
    });
});
