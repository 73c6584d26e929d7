// The sticky header in the real window without a GPU, where the web view
// draws no backdrop blur: scrolled content must never show through it.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { makeProfile, openZavrek, sleep, waitFor, xdotool } from './harness.mjs';

const run = promisify(execFile);

// The header's box in the window, less its lower border and shadow, and less
// the strip at the right where the web view shows its scroll bar while the
// page moves.
const HEADER_BOX = `(() => {
    const box = document.querySelector('body > header').getBoundingClientRect();
    return { x: Math.round(box.x), y: Math.round(box.y), width: Math.round(box.width) - 16, height: Math.round(box.height) - 2 };
})()`;

async function onScreen(window, { x, y, width, height }) {
    const { stdout } = await run('import', ['-window', window, '-crop', `${width}x${height}+${x}+${y}`, '-depth', '8', 'rgb:-'], {
        encoding: 'buffer',
        maxBuffer: 64 << 20,
    });
    assert.equal(stdout.length, width * height * 3);
    return stdout;
}

function differentPixels(a, b) {
    let different = 0;
    for (let p = 0; p < a.length; p += 3) {
        if (Math.abs(a[p] - b[p]) + Math.abs(a[p + 1] - b[p + 1]) + Math.abs(a[p + 2] - b[p + 2]) > 6) different++;
    }
    return different;
}

test('scrolled without a GPU, no pixel of the page beneath shows through the header', async (t) => {
    const profile = await makeProfile(t);
    const { window, page } = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    // The program drew in software here, and told the page so.
    assert.equal(await page.evaluate("document.documentElement.getAttribute('data-rendering')"), 'software');

    const box = await page.evaluate(HEADER_BOX);
    // The mouse rests on the page below the header, as a user's does.
    await xdotool('mousemove', '--window', window, '--sync', String(box.x + 40), String(box.y + box.height + 300));
    await sleep(300);
    const still = await onScreen(window, box);

    // The wheel, notch by notch, brings the sidebar's labels and the
    // chart's legend under the header.
    for (const notches of [2, 3, 4]) {
        await xdotool('click', '--repeat', String(notches), '--delay', '60', '5');
        await waitFor('the page to scroll', async () => ((await page.evaluate('window.scrollY')) > 0 ? true : undefined));
        await sleep(400);
        const scrolled = await onScreen(window, box);
        const scrollY = await page.evaluate('window.scrollY');
        const different = differentPixels(still, scrolled);
        assert.equal(different, 0, `at ${scrollY} px scrolled, ${different} pixels of the header show what lies beneath it`);
    }
});
