// Zooming into the chart as a user does: a rectangle dragged with the mouse,
// Ctrl + wheel, Shift + drag, the keyboard, a double-click and the reset
// button; and the zone names, drawn only where their band holds them.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, chartState, rateField, setResolution, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

// The update animation lasts 1000 ms; after it the chart has settled.
const SETTLED_MS = 1300;
const settle = (page) => page.waitForTimeout(SETTLED_MS);

// What the chart draws: the time labels at both ends, the Cp range, the
// size of one pixel in ng/mL, and the plotting area in page coordinates.
async function drawnWindow(page) {
    return page.evaluate(() => {
        const chart = Chart.getChart('pkChart');
        const { x, y } = chart.scales;
        const canvas = chart.canvas.getBoundingClientRect();
        const area = chart.chartArea;
        return {
            from: chart.data.labels[x.min],
            to: chart.data.labels[x.max],
            yMin: y.min,
            yMax: y.max,
            cpPerPixel: (y.max - y.min) / area.height,
            area: {
                left: canvas.left + area.left,
                right: canvas.left + area.right,
                top: canvas.top + area.top,
                bottom: canvas.top + area.bottom,
            },
        };
    });
}

// Page coordinates of a time label and a concentration on the chart as drawn.
async function pointOf(page, label, cp) {
    return page.evaluate(
        ([timeLabel, value]) => {
            const chart = Chart.getChart('pkChart');
            const canvas = chart.canvas.getBoundingClientRect();
            return {
                x: canvas.left + chart.scales.x.getPixelForValue(chart.data.labels.indexOf(timeLabel)),
                y: canvas.top + chart.scales.y.getPixelForValue(value),
            };
        },
        [label, cp],
    );
}

async function dragMouse(page, from, to, { shift = false } = {}) {
    if (shift) {
        await page.keyboard.down('Shift');
    }
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 5 });
    await page.mouse.move(to.x, to.y, { steps: 5 });
    await page.mouse.up();
    if (shift) {
        await page.keyboard.up('Shift');
    }
}

// The zone names the chart draws, each as the box of its text, with the part
// of its band that shows, both in canvas pixels.
async function drawnLabels(page) {
    return page.evaluate(() => {
        const chart = Chart.getChart('pkChart');
        const area = chart.chartArea;
        const state = Chart.registry.getPlugin('annotation')._getState(chart);
        return state.elements.map((band) => {
            const label = band.label;
            const pad = label.options.padding;
            const padding = typeof pad === 'number' ? { top: pad, right: pad, bottom: pad, left: pad } : pad;
            return {
                id: band.options.id,
                text: label.options.content,
                drawn: label.options.display,
                text_box: {
                    top: label.y + padding.top,
                    bottom: label.y2 - padding.bottom,
                    left: label.x + padding.left,
                    right: label.x2 - padding.right,
                },
                band: {
                    top: Math.max(area.top, band.y),
                    bottom: Math.min(area.bottom, band.y2),
                    left: Math.max(area.left, band.x),
                    right: Math.min(area.right, band.x2),
                },
            };
        });
    });
}

function assertLabelsReadable(labels) {
    const drawn = labels.filter((label) => label.drawn);
    for (const { id, text_box: box, band } of drawn) {
        assert.ok(box.top >= band.top && box.bottom <= band.bottom, `${id}: text ${box.top}-${box.bottom} within band ${band.top}-${band.bottom}`);
        assert.ok(box.left >= band.left && box.right <= band.right, `${id}: text within the band's width`);
    }
    for (let i = 0; i < drawn.length; i++) {
        for (let j = i + 1; j < drawn.length; j++) {
            const [a, b] = [drawn[i].text_box, drawn[j].text_box];
            const apart = a.bottom <= b.top || b.bottom <= a.top || a.right <= b.left || b.right <= a.left;
            assert.ok(apart, `${drawn[i].id} and ${drawn[j].id} overlap`);
        }
    }
    return drawn.map((label) => label.id);
}

async function resetButtonShown(page) {
    return page.locator('#btnResetZoom').isVisible();
}

async function withBolus(page) {
    await typeInto(page, bolusField(0), '35');
    await settle(page);
}

// The maintenance window of the issue: 20 to 120 min, 0 to 600 ng/mL.
// Gives the Cp of one pixel on the chart the rectangle was drawn on: the
// pointer cannot place the corners any closer than that.
async function dragMaintenanceWindow(page) {
    const { cpPerPixel } = await drawnWindow(page);
    await dragMouse(page, await pointOf(page, "20'", 600), await pointOf(page, "120'", 0));
    await settle(page);
    return cpPerPixel;
}

function assertMaintenanceWindow(seen, cpPerPixel) {
    assert.equal(seen.from, "20'");
    assert.equal(seen.to, "120'");
    assert.ok(Math.abs(seen.yMin - 0) <= cpPerPixel, `bottom ${seen.yMin}`);
    assert.ok(Math.abs(seen.yMax - 600) <= cpPerPixel, `top ${seen.yMax}`);
}

describe('zone names', () => {
    test('after a 35 mg bolus the slivers lose their names, and no name overlaps another or leaves its band', async () => {
        await withWorkspace(suite, async (page) => {
            await withBolus(page);
            assert.equal((await chartState(page)).drawnYMax, 4630);
            const drawn = assertLabelsReadable(await drawnLabels(page));
            assert.deepEqual(drawn, ['zone_5', 'zone_6']);
        });
    });

    test('zoomed into the maintenance phase, every band tall enough there shows its name', async () => {
        await withWorkspace(suite, async (page) => {
            await withBolus(page);
            await dragMaintenanceWindow(page);
            const drawn = assertLabelsReadable(await drawnLabels(page));
            // 0-10 ng/mL stays a few pixels high at this scale.
            assert.deepEqual(drawn, ['zone_1', 'zone_2', 'zone_3', 'zone_4', 'zone_5']);
        });
    });

    test('in racemic mode and in English the names fit as well', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                await typeInto(page, bolusField(0), '70');
                await page.click('#btnRac');
                await settle(page);
                const labels = await drawnLabels(page);
                const drawn = assertLabelsReadable(labels);
                assert.ok(drawn.includes('zone_6'), 'the tall top band keeps its name');
                assert.ok(!drawn.includes('zone_0'), 'the inactive sliver does not');
                assert.equal(labels.find((label) => label.id === 'zone_6').text, 'Excessive');
            },
            { locale: 'en-US' },
        );
    });
});

describe('zooming', () => {
    test('a dragged rectangle gives its window, a typed rate keeps it, a double-click returns to the rule', async () => {
        await withWorkspace(suite, async (page) => {
            await withBolus(page);
            assert.equal(await resetButtonShown(page), false);

            const pixel = await dragMaintenanceWindow(page);
            const zoomed = await drawnWindow(page);
            assertMaintenanceWindow(zoomed, pixel);
            assert.equal(await resetButtonShown(page), true);

            const before = await chartState(page);
            await typeInto(page, rateField(6), '2');
            await settle(page);
            const after = await chartState(page);
            assert.notDeepEqual(after.datasets, before.datasets, 'the rate was simulated');
            const kept = await drawnWindow(page);
            assert.deepEqual([kept.from, kept.to, kept.yMin, kept.yMax], [zoomed.from, zoomed.to, zoomed.yMin, zoomed.yMax]);
            assert.equal(after.zones.zone_6.yMax, 4630, 'the bands still follow the rule');

            const middle = await pointOf(page, "70'", 300);
            await page.mouse.dblclick(middle.x, middle.y);
            await settle(page);
            const reset = await drawnWindow(page);
            assert.deepEqual([reset.from, reset.to, reset.yMin, reset.yMax], ["0'", "300'", 0, 4630]);
            assert.equal(await resetButtonShown(page), false);
        });
    });

    test('zoomed bands stay inside the plotting area', async () => {
        await withWorkspace(suite, async (page) => {
            await withBolus(page);
            await dragMaintenanceWindow(page);
            // Narcosis (500-1000 ng/mL) reaches far above the 600 ng/mL top.
            const pixels = await page.evaluate(() => {
                const chart = Chart.getChart('pkChart');
                const ctx = chart.canvas.getContext('2d');
                const ratio = chart.currentDevicePixelRatio;
                // Half-way between two time lines, clear of the grid.
                const x = Math.round(((chart.scales.x.getPixelForValue(4) + chart.scales.x.getPixelForValue(5)) / 2) * ratio);
                const read = (y) => [...ctx.getImageData(x, Math.round(y * ratio), 1, 1).data.slice(0, 3)];
                return { inside: read(chart.chartArea.top + 4), above: read(chart.chartArea.top - 4) };
            });
            assert.deepEqual(pixels.inside, [0x08, 0x6d, 0x9f], 'narcosis fills the top of the area');
            assert.notDeepEqual(pixels.above, [0x08, 0x6d, 0x9f], 'and nothing above it');
        });
    });

    test('the reset button returns to the rule, and so do a mode change, a resolution change and RAZ', async () => {
        const resets = [
            ['the reset button', (page) => page.click('#btnResetZoom')],
            ['a mode change', (page) => page.click('#btnRac')],
            ['a resolution change', (page) => setResolution(page, 5, 80)],
            ['RAZ', (page) => page.click('#btnRaz')],
        ];
        await withWorkspace(suite, async (page) => {
            for (const [name, act] of resets) {
                await withBolus(page);
                await dragMaintenanceWindow(page);
                assert.equal(await resetButtonShown(page), true, `${name}: zoomed first`);
                await act(page);
                await settle(page);
                const seen = await drawnWindow(page);
                const state = await chartState(page);
                assert.equal(seen.from, "0'", name);
                assert.equal(seen.to, state.labels.at(-1), name);
                assert.deepEqual([seen.yMin, seen.yMax], [0, state.yMax], name);
                assert.equal(await resetButtonShown(page), false, name);
            }
        });
    });

    test('Ctrl + wheel zooms around the pointer, Shift + drag pans', async () => {
        await withWorkspace(suite, async (page) => {
            await withBolus(page);
            const pointer = await pointOf(page, "150'", 2000);
            await page.mouse.move(pointer.x, pointer.y);
            await page.keyboard.down('Control');
            await page.mouse.wheel(0, -100);
            await page.mouse.wheel(0, -100);
            await page.keyboard.up('Control');
            await settle(page);
            const wheeled = await drawnWindow(page);
            assert.ok(wheeled.yMax - wheeled.yMin < 4630 * 0.9, `narrower: ${wheeled.yMin}-${wheeled.yMax}`);
            const underPointer = await page.evaluate((y) => {
                const chart = Chart.getChart('pkChart');
                return chart.scales.y.getValueForPixel(y - chart.canvas.getBoundingClientRect().top);
            }, pointer.y);
            assert.ok(Math.abs(underPointer - 2000) <= 2 * wheeled.cpPerPixel, `2000 ng/mL stays under the pointer: ${underPointer}`);
            assert.equal(await resetButtonShown(page), true);

            // The curves follow the pointer: dragged 30 pixels down, the window
            // moves 30 pixels' worth up the Cp axis (there is room for that
            // below the rule's maximum) and keeps its height.
            const start = { x: pointer.x, y: pointer.y };
            await dragMouse(page, start, { x: start.x, y: start.y + 30 }, { shift: true });
            await settle(page);
            const panned = await drawnWindow(page);
            assert.ok(Math.abs(panned.yMax - panned.yMin - (wheeled.yMax - wheeled.yMin)) < 1e-6, 'same height');
            assert.ok(
                Math.abs(panned.yMin - wheeled.yMin - 30 * wheeled.cpPerPixel) <= wheeled.cpPerPixel,
                `moved by 30 px: ${wheeled.yMin} -> ${panned.yMin}`,
            );
            assert.deepEqual([panned.from, panned.to], [wheeled.from, wheeled.to], 'a vertical pan keeps the time window');
        });
    });

    test('a Shift + drag on the chart as it opens neither zooms nor shows the button', async () => {
        await withWorkspace(suite, async (page) => {
            await withBolus(page);
            await dragMouse(page, await pointOf(page, "20'", 600), await pointOf(page, "120'", 0), { shift: true });
            await settle(page);
            const seen = await drawnWindow(page);
            assert.deepEqual([seen.from, seen.to, seen.yMin, seen.yMax], ["0'", "300'", 0, 4630]);
            assert.equal(await resetButtonShown(page), false);
        });
    });

    test('with the chart focused, + and - zoom around the centre and 0 resets', async () => {
        await withWorkspace(suite, async (page) => {
            await withBolus(page);
            const centre = await pointOf(page, "150'", 2315);
            await page.mouse.click(centre.x, centre.y);
            assert.equal(await page.evaluate(() => document.activeElement.id), 'pkChart');
            const opened = await drawnWindow(page);

            await page.keyboard.press('+');
            await settle(page);
            const zoomedIn = await drawnWindow(page);
            assert.ok(zoomedIn.yMax - zoomedIn.yMin < opened.yMax - opened.yMin, 'narrower Cp range');
            assert.ok(Math.abs((zoomedIn.yMin + zoomedIn.yMax) / 2 - 2315) < 1, 'around the centre');
            assert.deepEqual([zoomedIn.from, zoomedIn.to], ["30'", "270'"]);
            assert.equal(await resetButtonShown(page), true);

            await page.keyboard.press('-');
            await settle(page);
            const zoomedOut = await drawnWindow(page);
            assert.deepEqual([zoomedOut.from, zoomedOut.to, zoomedOut.yMin, zoomedOut.yMax], ["0'", "300'", 0, 4630]);
            assert.equal(await resetButtonShown(page), false, 'back to the whole chart');

            await page.keyboard.press('+');
            await page.keyboard.press('+');
            await settle(page);
            assert.equal(await resetButtonShown(page), true);
            await page.keyboard.press('0');
            await settle(page);
            const reset = await drawnWindow(page);
            assert.deepEqual([reset.from, reset.to, reset.yMin, reset.yMax], ["0'", "300'", 0, 4630]);
            assert.equal(await resetButtonShown(page), false);
        });
    });

    test('the keys do nothing to the chart while a grid field has the focus', async () => {
        await withWorkspace(suite, async (page) => {
            await withBolus(page);
            await page.focus(rateField(3));
            await page.keyboard.press('+');
            await settle(page);
            const seen = await drawnWindow(page);
            assert.deepEqual([seen.from, seen.to, seen.yMin, seen.yMax], ["0'", "300'", 0, 4630]);
        });
    });

    test('the reset button speaks the language in force', async () => {
        for (const [locale, text] of [
            ['fr-FR', 'Réinitialiser le zoom'],
            ['en-US', 'Reset zoom'],
        ]) {
            await withWorkspace(
                suite,
                async (page) => {
                    await withBolus(page);
                    await dragMaintenanceWindow(page);
                    assert.equal((await page.locator('#btnResetZoom').textContent()).trim(), text);
                },
                { locale },
            );
        }
    });
});
