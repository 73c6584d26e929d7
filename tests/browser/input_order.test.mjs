// The desktop shell's script that keeps keys and clicks in the order they
// were made (src/gtk/input_order.js), in Chromium: the page is told what the
// window received, as the shell tells it, and then gets the real key presses
// and clicks in another order, as WebKitGTK's two queues deliver them when
// the page falls behind. Each key must land where it was typed.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './harness.mjs';

const SCRIPT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'src', 'gtk', 'input_order.js');
const PAGE = `<!doctype html><meta charset="utf-8">
<input id="a" value=""><input id="b" value="">
<button id="go" type="button">Go</button><output id="clicks">0</output>
<div id="far" style="height: 40px"></div>
<script>
  document.getElementById('go').addEventListener('click', () => {
    const out = document.getElementById('clicks');
    out.textContent = String(Number(out.textContent) + 1);
    // What the button saw of the field when it acted.
    out.dataset.sawA = document.getElementById('a').value;
  });
</script>`;

let browser;
before(async () => {
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
});

// Runs `run` on a fresh page of two fields and a button, the script loaded
// before the page's own, and closes it whatever happened.
async function withFixture(run) {
    const context = await browser.newContext();
    try {
        const page = await context.newPage();
        await page.addInitScript({ path: SCRIPT });
        await page.goto(`data:text/html,${encodeURIComponent(PAGE)}`);
        await run(page);
    } finally {
        await context.close();
    }
}

// What the window received, in order, as the shell tells the page.
async function made(page, ...kinds) {
    await page.evaluate((list) => list.forEach((kind) => window.zavrekInputOrder.made(kind)), kinds);
}

async function state(page) {
    return page.evaluate(() => ({
        a: document.getElementById('a').value,
        b: document.getElementById('b').value,
        focused: document.activeElement.id,
        clicks: document.getElementById('clicks').textContent,
        sawA: document.getElementById('clicks').dataset.sawA ?? null,
    }));
}

// The pointer moves onto `selector` (movements are made before the press
// they lead to), then the button goes down and up there.
async function pointAt(page, selector) {
    const box = await page.locator(selector).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
}

async function pressButton(page) {
    await page.mouse.down();
    await page.mouse.up();
}

// The timers the script carries out held things with have run.
async function settle(page) {
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 80)));
}

describe('keys and clicks in the order they were made', () => {
    test('a click on the next field that overtook two keys: the keys land in the field they were typed in, then the focus moves', async () => {
        await withFixture(async (page) => {
            await page.click('#a');
            // Two keys typed in A, then a press on B, which arrives first.
            await made(page, 'key', 'key');
            await pointAt(page, '#b');
            await made(page, 'press');
            await pressButton(page);
            assert.equal((await state(page)).focused, 'a', 'the press waits');
            await page.keyboard.press('1');
            await page.keyboard.press('2');
            await settle(page);
            assert.deepEqual(await state(page), { a: '12', b: '', focused: 'b', clicks: '0', sawA: null });
            // Keys made after the click go to B as ever.
            await made(page, 'key');
            await page.keyboard.press('5');
            assert.equal((await state(page)).b, '5');
        });
    });

    test('keys typed just after a click that arrive before it: typed into the field clicked, Backspace too', async () => {
        await withFixture(async (page) => {
            await page.click('#a');
            await page.keyboard.type('7');
            // A press on B, then three keys, which arrive first.
            await pointAt(page, '#b');
            await made(page, 'press', 'key', 'key', 'key');
            await page.keyboard.press('8');
            await page.keyboard.press('9');
            await page.keyboard.press('Backspace');
            assert.equal((await state(page)).a, '7', 'nothing of them in the field left');
            await pressButton(page);
            await settle(page);
            assert.deepEqual(await state(page), { a: '7', b: '8', focused: 'b', clicks: '0', sawA: null });
        });
    });

    test('a button clicked right after typing acts once the keys are in', async () => {
        await withFixture(async (page) => {
            await page.click('#a');
            await made(page, 'key', 'key');
            await pointAt(page, '#go');
            await made(page, 'press');
            await pressButton(page);
            assert.equal((await state(page)).clicks, '0', 'the click waits for the keys');
            await page.keyboard.press('4');
            await page.keyboard.press('2');
            await settle(page);
            const { clicks, sawA, a } = await state(page);
            assert.deepEqual({ clicks, sawA, a }, { clicks: '1', sawA: '42', a: '42' });
        });
    });

    test('a press that reaches no page (a scroll bar) holds nothing back for long', async () => {
        await withFixture(async (page) => {
            await page.click('#a');
            await made(page, 'press', 'key');
            await page.keyboard.press('3');
            assert.equal((await state(page)).a, '', 'held while the press may still come');
            // The next movement of the pointer, made a moment later, shows the
            // press will not come.
            await page.waitForTimeout(120);
            await page.mouse.move(5, 5);
            await page.mouse.move(20, 20);
            await settle(page);
            assert.equal((await state(page)).a, '3');
            // And without a movement, a second at most.
            await made(page, 'press', 'key');
            await page.keyboard.press('9');
            assert.equal((await state(page)).a, '3');
            await page.waitForFunction(() => document.getElementById('a').value === '39', undefined, { timeout: 3000 });
        });
    });

    test('without word from the window, keys and clicks act as they come', async () => {
        await withFixture(async (page) => {
            await page.click('#a');
            await page.keyboard.type('1,5');
            await page.click('#b');
            await page.keyboard.type('2');
            await page.click('#go');
            assert.deepEqual(await state(page), { a: '1,5', b: '2', focused: 'go', clicks: '1', sawA: '1,5' });
        });
    });
});
