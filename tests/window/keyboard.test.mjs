// The real window driven by keys alone once a field has the focus: walking
// and filling the grid, a column pasted from the X clipboard, and the
// calculator dialog's focus cycle and Escape.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { test } from 'node:test';
import { clickElement, focusReaches, focusedElement, makeProfile, openZavrek, pressKeys, sleep, typeText, waitFor } from './harness.mjs';

const rate = (idx) => `#timelineGrid [data-field="perfRate"][data-idx="${idx}"]`;
const bolus = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;

const tableColumn = (page, column) =>
    page.evaluate(`[...document.querySelectorAll('#dataTableBody tr')].map((row) => row.cells[${column}].textContent)`);


async function openWorkspace(t) {
    const profile = await makeProfile(t);
    const opened = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await opened.page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    return opened;
}

// Owns the X clipboard with `text` until the test ends, as a spreadsheet
// does after a copy.
async function copyToClipboard(t, text) {
    const owner = spawn('xclip', ['-selection', 'clipboard', '-quiet'], { stdio: ['pipe', 'ignore', 'ignore'] });
    t.after(() => {
        if (owner.exitCode === null && owner.signalCode === null) owner.kill('SIGTERM');
    });
    owner.stdin.end(text);
    await waitFor('the clipboard to hold the column', () =>
        new Promise((resolve) => {
            const reader = spawn('xclip', ['-selection', 'clipboard', '-o'], { stdio: ['ignore', 'pipe', 'ignore'] });
            let out = '';
            reader.stdout.on('data', (chunk) => (out += chunk));
            reader.once('exit', () => resolve(out === text ? true : undefined));
        }),
    );
}

test('walking and filling the grid by keys', async (t) => {
    const { window, page } = await openWorkspace(t);

    // The web view takes the click in its own time: keys typed before it has
    // would land elsewhere.
    await clickElement(window, page, bolus(0));
    await focusReaches(page, 'bolusMg:0');
    await typeText(window, '10');
    await pressKeys(window, 'Return');
    await focusReaches(page, 'bolusMg:1');
    await typeText(window, '20');
    await pressKeys(window, 'Right');
    await focusReaches(page, 'bolusMg:2');
    await pressKeys(window, 'Down');
    await focusReaches(page, 'perfRate:2');
    await typeText(window, '1,5');
    // Inside "1,5" Left moves the caret; only at the start does it leave.
    await pressKeys(window, 'Left', 'Left', 'Left');
    await sleep(300);
    assert.equal(await focusedElement(page), 'perfRate:2');
    await pressKeys(window, 'Left');
    await focusReaches(page, 'perfRate:1');

    await pressKeys(window, 'ctrl+End');
    await focusReaches(page, 'perfRate:60');
    assert.equal(
        await page.evaluate(`(() => {
            const grid = document.getElementById('timelineGrid');
            const box = grid.getBoundingClientRect();
            const field = document.activeElement.getBoundingClientRect();
            return grid.scrollLeft > 0 && field.left >= box.left - 1 && field.right <= box.right + 1;
        })()`),
        true,
    );
    await pressKeys(window, 'ctrl+Home');
    await focusReaches(page, 'perfRate:0');
    await pressKeys(window, 'Up');
    await focusReaches(page, 'bolusMg:0');

    let shown;
    await waitFor('the doses in the table', async () => {
        const [boluses, rates] = await Promise.all([tableColumn(page, 1), tableColumn(page, 2)]);
        shown = [boluses.slice(0, 3).join(), rates.slice(0, 4).join()];
        return shown.join(' ') === '10,20,- 0,0,1.5,1.5' ? true : undefined;
    }).catch((error) => {
        throw new Error(`${error.message}: ${shown}`);
    });
});

test('a column of ten values with decimal commas pasted from the clipboard', async (t) => {
    const { window, page } = await openWorkspace(t);
    const ten = ['0,5', '1', '1,5', '2', '2,25', '3', '0', '4,75', '5', '0,1'];
    await copyToClipboard(t, `${ten.join('\n')}\n`);

    await clickElement(window, page, rate(3));
    await focusReaches(page, 'perfRate:3');
    await pressKeys(window, 'ctrl+v');
    const expected = ['0', '0.5', '1', '1.5', '2', '2.25', '3', '0', '4.75', '5', '0.1', '0.1'];
    await waitFor('the pasted rates in the table', async () => ((await tableColumn(page, 2)).slice(2, 14).join() === expected.join() ? true : undefined));
    assert.equal(await page.evaluate(`document.querySelector(${JSON.stringify(rate(3))}).value`), '0,5');
    assert.equal(await page.evaluate(`document.querySelector(${JSON.stringify(rate(12))}).value`), '0.1');
});

test('the calculator dialog: focus inside, Tab cycles, Escape closes and returns focus', async (t) => {
    const { window, page } = await openWorkspace(t);
    const state = () => page.evaluate(`[document.getElementById('modalCalc').inert, document.getElementById('modalCalc').getAttribute('aria-hidden')]`);
    assert.deepEqual(await state(), [true, 'true']);

    await clickElement(window, page, '#btnOpenCalc');
    await focusReaches(page, 'calcWeight');
    assert.deepEqual(await state(), [false, null]);
    for (const next of ['calcMg', 'calcMgKg', 'calcMgKgH', 'calcUgKgMin', 'btnCloseCalc', 'calcWeight']) {
        await pressKeys(window, 'Tab');
        await focusReaches(page, next);
    }
    await pressKeys(window, 'shift+Tab');
    await focusReaches(page, 'btnCloseCalc');
    await pressKeys(window, 'shift+Tab');
    await focusReaches(page, 'calcUgKgMin');
    await typeText(window, '5');
    await waitFor('the conversion', async () => ((await page.evaluate("document.getElementById('calcMgKgH').value")) === '0.30' ? true : undefined));

    await pressKeys(window, 'Escape');
    await focusReaches(page, 'btnOpenCalc');
    assert.deepEqual(await state(), [true, 'true']);
});
