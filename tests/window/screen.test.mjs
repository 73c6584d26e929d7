// What the page draws must be what the window shows: a frame drawn in
// software passes through the program's heap and the X server's shared memory
// on its way to the screen, and memory reused from frame to frame must never
// show an older frame.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { focusByClick, makeProfile, openZavrek, sleep, typeText, waitFor } from './harness.mjs';

const run = promisify(execFile);

// The rows of the chart the window shows (a field scrolled into view may have
// put the page's sticky header over the chart's top), and what the page drew
// there: RGBA bytes, one canvas pixel per screen pixel, the web view filling
// the window.
const CHART = `(() => {
    const canvas = document.getElementById('pkChart');
    const box = canvas.getBoundingClientRect();
    const x = Math.round(box.x);
    const shown = (y) => [x + 2, x + canvas.width - 2].every((px) => document.elementFromPoint(px, y) === canvas);
    let y = Math.max(0, Math.round(box.y));
    while (y < innerHeight && !shown(y)) y++;
    // The header's shadow falls a little way below it.
    if (y > Math.max(0, Math.round(box.y))) y += 32;
    const top = y - Math.round(box.y);
    const height = Math.min(canvas.height, innerHeight - Math.round(box.y)) - top;
    const { data } = canvas.getContext('2d').getImageData(0, top, canvas.width, Math.max(height, 1));
    return { x, y, width: canvas.width, height, rgba: Array.from(data) };
})()`;

// The same rectangle as the X server shows it: RGB bytes.
async function onScreen(window, { x, y, width, height }) {
    const { stdout } = await run('import', ['-window', window, '-crop', `${width}x${height}+${x}+${y}`, '-depth', '8', 'rgb:-'], {
        encoding: 'buffer',
        maxBuffer: 64 << 20,
    });
    assert.equal(stdout.length, width * height * 3, `the whole chart was read: ${x},${y} ${width}x${height}`);
    return stdout;
}

// Opaque pixels of the drawing (curves, bands, grid, axes; not the edges
// blended with the panel behind), and how many of them the screen shows in
// another colour.
function compare(chart, screen) {
    let opaque = 0;
    let different = 0;
    for (let p = 0; p < chart.width * chart.height; p++) {
        if (chart.rgba[p * 4 + 3] !== 255) continue;
        opaque++;
        let distance = 0;
        for (let c = 0; c < 3; c++) distance += Math.abs(chart.rgba[p * 4 + c] - screen[p * 3 + c]);
        if (distance > 12) different++;
    }
    return { opaque, different };
}

test('after each dose the window shows the curves the chart drew, not an earlier frame', async (t) => {
    const profile = await makeProfile(t);
    const { window, page } = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    assert.equal(await page.evaluate('devicePixelRatio'), 1);

    const field = '#timelineGrid [data-field="bolusMg"][data-idx="0"]';
    let previous;
    for (const dose of ['35', '0', '70']) {
        // Scrolled only as far as the field needs, so the chart stays in view.
        await focusByClick(window, page, field, { block: 'nearest' });
        await typeText(window, dose);
        await waitFor('the animation to end', async () => (await page.evaluate(`!Chart.animator.running(Chart.getChart('pkChart'))`)) || undefined);
        const chart = await page.evaluate(CHART);
        assert.ok(chart.height > 100, `${chart.height} rows of the chart in view`);
        // The last frame reaches the screen a moment after it is drawn.
        let last;
        await waitFor(`the ${dose} mg curves on screen`, async () => {
            const shot = await onScreen(window, chart);
            last = compare(chart, shot);
            return last.different === 0 || undefined;
        }).catch((error) => {
            throw new Error(last ? `${error.message}: ${last.different} of ${last.opaque} drawn pixels differ on screen` : error.message);
        });
        assert.ok(last.opaque > (chart.width * chart.height) / 2, 'the bands fill the plot');
        // Each dose drew something else, so the screen changed with it.
        if (previous) assert.notDeepEqual(chart.rgba, previous);
        previous = chart.rgba;
    }
});

// Every picture the page paints while `during` runs, as the inspector's
// timeline records them (a rendering frame may paint several rectangles),
// once the timeline is enabled.
async function paintsDuring(page, during) {
    let paints = 0;
    const count = (record) => {
        if (record.type === 'Paint') paints++;
        (record.children || []).forEach(count);
    };
    const stopListening = page.onEvent((event) => {
        if (event.method === 'Timeline.eventRecorded') count(event.params.record);
    });
    try {
        await page.command('Timeline.start', {});
        await during();
        await page.command('Timeline.stop', {});
    } finally {
        stopListening();
    }
    return paints;
}

test('without a GPU the page scrolls with a scrollbar beside it, and a key under a resting pointer starts no second of redrawing', async (t) => {
    const profile = await makeProfile(t);
    const { window, page } = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    // The page is taller than the window: its scrollbar takes its own strip.
    assert.ok(await page.evaluate('document.documentElement.scrollHeight > innerHeight'));
    assert.ok(
        await page.evaluate('document.documentElement.clientWidth < innerWidth'),
        'the scrollbar stands beside the page instead of over it',
    );

    // The pointer stays on the field it clicked while the keys come. A
    // scrollbar drawn over the page was shown again by every change of the
    // layout beneath a resting pointer and faded over the next second, each
    // of its frames sending the whole window to the X server: 174 paints in
    // the second after a key.
    await focusByClick(window, page, '#timelineGrid [data-field="perfRate"][data-idx="3"]', { block: 'nearest' });
    await sleep(1500);
    await page.command('Timeline.enable', {});
    for (const key of ['4', '7']) {
        const paints = await paintsDuring(page, async () => {
            await typeText(window, key);
            await sleep(1000);
        });
        assert.ok(paints <= 12, `${paints} paints in the second after the key ${key}`);
    }
    assert.equal(await page.evaluate(`document.querySelector('#timelineGrid [data-field="perfRate"][data-idx="3"]').value`), '47');
});
