// The curves keep a marker at every point, drawn by the page's own plug-in in
// one path per curve, and the pointer still finds a point: its tooltip shows
// and the point under it is drawn enlarged.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, rateField, setResolution, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

// One curve alone (Domino), settled, so that no other curve's markers mix in.
async function oneCurve(page) {
    for (const id of ['#chkClements', '#chkKamp']) {
        await page.click(id);
    }
    await settled(page);
}

async function settled(page) {
    await page.waitForFunction(() => !Chart.animator.running(Chart.getChart('pkChart')));
}

// Where the canvas differs with and without the plug-in's markers, and where
// the points are, in canvas pixels.
function markerPixels(page) {
    return page.evaluate(() => {
        const chart = Chart.getChart('pkChart');
        const canvas = chart.canvas;
        const ratio = chart.currentDevicePixelRatio;
        const read = () => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const dataset = chart.data.datasets[0];
        // Both pictures from the same kind of redraw.
        chart.update('none');
        const withMarkers = read();
        const radius = dataset.markerRadius;
        dataset.markerRadius = 0;
        chart.update('none');
        const without = read();
        dataset.markerRadius = radius;
        chart.update('none');
        const area = chart.chartArea;
        const points = chart
            .getDatasetMeta(0)
            .data.filter((p) => p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom)
            .map((p) => ({ x: p.x * ratio, y: p.y * ratio }));
        const changed = [];
        for (let i = 0; i < withMarkers.length; i += 4) {
            if (Math.abs(withMarkers[i] - without[i]) + Math.abs(withMarkers[i + 1] - without[i + 1]) + Math.abs(withMarkers[i + 2] - without[i + 2]) > 24) {
                const at = i / 4;
                changed.push({ x: at % canvas.width, y: Math.floor(at / canvas.width) });
            }
        }
        // The ring's outer edge, a pixel of smoothing, and the half pixel a
        // marker may be moved to lie on whole pixels.
        const border = chart.getDatasetMeta(0).data[0].options.borderWidth;
        return { points, changed, reach: (radius + border / 2 + 1.5) * ratio, total: chart.getDatasetMeta(0).data.length, radius };
    });
}

const CASES = [
    ['no dose, 61 points', async () => {}],
    [
        'a bolus and a rate, 61 points',
        async (page) => {
            await typeInto(page, bolusField(2), '60');
            await typeInto(page, rateField(10), '2');
        },
    ],
    [
        'a bolus, 501 points',
        async (page) => {
            await setResolution(page, 1, 500);
            await typeInto(page, bolusField(30), '80');
        },
    ],
];

describe('point markers', () => {
    for (const [name, prepare] of CASES) {
        test(`every point of the curve has its marker, and nothing else changes: ${name}`, async () => {
            await withWorkspace(suite, async (page) => {
                await oneCurve(page);
                await prepare(page);
                await settled(page);
                const { points, changed, reach, total, radius } = await markerPixels(page);
                assert.equal(radius, 3);
                assert.equal(points.length, total, 'every point lies in the plotting area');
                const near = (pixel, point) => Math.abs(pixel.x - point.x) <= reach && Math.abs(pixel.y - point.y) <= reach;
                const strays = changed.filter((pixel) => !points.some((point) => near(pixel, point)));
                assert.deepEqual(strays.slice(0, 5), [], 'the markers draw only around the points');
                const unmarked = points.filter((point) => !changed.some((pixel) => near(pixel, point)));
                assert.deepEqual(unmarked.slice(0, 5), [], 'each point has its marker');
            });
        });
    }

    test('the pointer on a point shows its tooltip and draws that point enlarged', async () => {
        await withWorkspace(suite, async (page) => {
            await oneCurve(page);
            await typeInto(page, bolusField(2), '60');
            await settled(page);
            const target = await page.evaluate(() => {
                // Typing scrolled the grid into view, the chart under the header.
                window.scrollTo(0, 0);
                const chart = Chart.getChart('pkChart');
                const point = chart.getDatasetMeta(0).data[8];
                const box = chart.canvas.getBoundingClientRect();
                return { x: box.left + point.x, y: box.top + point.y, cssX: point.x, cssY: point.y, ratio: chart.currentDevicePixelRatio };
            });
            const ringAt = (dy) =>
                page.evaluate(
                    ({ x, y, ratio }) => [...Chart.getChart('pkChart').canvas.getContext('2d').getImageData(Math.round(x * ratio), Math.round(y * ratio), 1, 1).data],
                    { x: target.cssX, y: target.cssY + dy, ratio: target.ratio },
                );
            const around = () =>
                page.evaluate(
                    ({ x, y, ratio }) => [...Chart.getChart('pkChart').canvas.getContext('2d').getImageData(Math.round(x * ratio) - 4, Math.round(y * ratio) - 4, 9, 9).data],
                    { x: target.cssX, y: target.cssY, ratio: target.ratio },
                );
            const before = await around();
            await page.mouse.move(target.x, target.y);
            await page.waitForFunction(() => Chart.getChart('pkChart').tooltip.getActiveElements().length > 0);
            const active = await page.evaluate(() => Chart.getChart('pkChart').tooltip.getActiveElements().map((e) => [e.datasetIndex, e.index]));
            assert.deepEqual(active, [[0, 8]]);
            assert.match(await page.evaluate(() => Chart.getChart('pkChart').tooltip.body.map((b) => b.lines.join(' ')).join()), /^Domino \(1982\)\s*: \d+ ng\/mL/);
            await settled(page);
            // The library draws the point under the pointer itself, at its
            // hover radius, where the plug-in drew the plain marker.
            assert.equal(await page.evaluate(() => Chart.getChart('pkChart').getDatasetMeta(0).data[8].options.radius), 4);
            const hovered = await around();
            const changed = hovered.filter((value, i) => i % 4 !== 3 && Math.abs(value - before[i]) > 24).length;
            assert.ok(changed > 0, 'the point under the pointer looks otherwise');
        });
    });
});
