// Zooming the chart of the real program with the real pointer: a bolus typed
// into the grid, then a rectangle dragged over the maintenance phase with X
// pointer events, as a clinician would. A picture of the zoomed chart, as the
// web view renders it, is left in the build folder for a look.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { BUILD_DIR, makeProfile, openZavrek, sleep, typeText, waitFor, xdotool } from './harness.mjs';

export const SCREENSHOT = path.join(BUILD_DIR, 'window-chart-zoom.png');

// The animation of an update lasts 1000 ms.
const SETTLED_MS = 1500;

// Window coordinates (the web view fills the window at a ratio of 1) of a
// time label and a concentration on the chart as drawn.
function pointOf(page, label, cp) {
    return page.evaluate(`(() => {
        const chart = Chart.getChart('pkChart');
        const canvas = chart.canvas.getBoundingClientRect();
        return {
            x: Math.round(canvas.left + chart.scales.x.getPixelForValue(chart.data.labels.indexOf(${JSON.stringify(label)}))),
            y: Math.round(canvas.top + chart.scales.y.getPixelForValue(${cp})),
        };
    })()`);
}

function drawnWindow(page) {
    return page.evaluate(`(() => {
        const chart = Chart.getChart('pkChart');
        const { x, y } = chart.scales;
        return {
            from: chart.data.labels[x.min],
            to: chart.data.labels[x.max],
            yMin: y.min,
            yMax: y.max,
            cpPerPixel: (y.max - y.min) / chart.chartArea.height,
            resetShown: !document.getElementById('btnResetZoom').classList.contains('hidden'),
        };
    })()`);
}

// How many pixels of the chart carry each curve's colour.
function curvePixels(page) {
    return page.evaluate(`(() => {
        const chart = Chart.getChart('pkChart');
        const { data } = chart.canvas.getContext('2d').getImageData(0, 0, chart.canvas.width, chart.canvas.height);
        const counts = {};
        for (const dataset of chart.data.datasets) {
            const hex = dataset.borderColor;
            const rgb = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
            let count = 0;
            for (let i = 0; i < data.length; i += 4) {
                if (Math.abs(data[i] - rgb[0]) + Math.abs(data[i + 1] - rgb[1]) + Math.abs(data[i + 2] - rgb[2]) < 24) count++;
            }
            counts[dataset.label] = count;
        }
        return counts;
    })()`);
}

test('a rectangle dragged with the pointer zooms into 20-120 min and 0-600 ng/mL, and shows the curves there', async (t) => {
    const profile = await makeProfile(t);
    const { window, page } = await openZavrek(t, profile);
    await waitFor('the chart', () => page.evaluate(`typeof Chart !== 'undefined' && Chart.getChart('pkChart') !== undefined`));

    // The grid starts just below the window's bottom edge: scrolled into
    // view, by as little as it takes, before the click.
    const field = await page.evaluate(`(async () => {
        const element = document.querySelector('#timelineGrid [data-field="bolusMg"][data-idx="0"]');
        element.scrollIntoView({ block: 'nearest' });
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const box = element.getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    })()`);
    await xdotool('mousemove', '--window', window, String(field.x), String(field.y));
    await xdotool('click', '1');
    // WebKit queues pointer and key events apart, so on a busy machine keys
    // typed at once can overtake the click's release, whose handler selects
    // the field's text; a person's pause between the two is enough.
    await sleep(300);
    await typeText(window, '35');
    await waitFor('the 35 mg bolus on the chart', async () => (await drawnWindow(page)).yMax === 4630);
    await sleep(SETTLED_MS);
    const opened = await drawnWindow(page);
    assert.equal(opened.resetShown, false);

    const from = await pointOf(page, "20'", 600);
    const to = await pointOf(page, "120'", 0);
    await xdotool('mousemove', '--window', window, String(from.x), String(from.y));
    await xdotool('mousedown', '1');
    for (let step = 1; step <= 8; step++) {
        const x = from.x + ((to.x - from.x) * step) / 8;
        const y = from.y + ((to.y - from.y) * step) / 8;
        await xdotool('mousemove', '--window', window, String(Math.round(x)), String(Math.round(y)));
        await sleep(20);
    }
    await xdotool('mouseup', '1');
    await sleep(SETTLED_MS);

    const zoomed = await drawnWindow(page);
    assert.equal(zoomed.from, "20'");
    assert.equal(zoomed.to, "120'");
    // The pointer places the corners to a pixel of the chart it was dragged on.
    assert.ok(Math.abs(zoomed.yMin) <= opened.cpPerPixel, `bottom ${zoomed.yMin}`);
    assert.ok(Math.abs(zoomed.yMax - 600) <= opened.cpPerPixel, `top ${zoomed.yMax}`);
    assert.equal(zoomed.resetShown, true);

    // Every curve is drawn in the zoomed window, over the bands.
    const pixels = await curvePixels(page);
    for (const [name, count] of Object.entries(pixels)) {
        assert.ok(count > 500, `${name}: ${count} pixels`);
    }

    const shot = await page.command('Page.snapshotRect', {
        ...(await page.evaluate(`(() => {
            const box = document.getElementById('pkChart').parentElement.getBoundingClientRect();
            return { x: Math.floor(box.left), y: Math.floor(box.top), width: Math.ceil(box.width), height: Math.ceil(box.height) };
        })()`)),
        coordinateSystem: 'Viewport',
    });
    await writeFile(SCREENSHOT, Buffer.from(shot.dataURL.replace(/^data:image\/png;base64,/, ''), 'base64'));
});
