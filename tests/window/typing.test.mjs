// A hurried clinician on a slow machine: keys typed at 60 ms each into one
// field, then a click into the next field at once, with one core kept busy
// by something else. Every character must land in the field it was typed
// into, on screen and in the case the program keeps, at 61 and at 501 points.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { test } from 'node:test';
import { closeWindow, exitOf, makeProfile, openZavrek, pressKeys, sleep, waitFor, xdotool } from './harness.mjs';

const bolus = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;
const rate = (idx) => `#timelineGrid [data-field="perfRate"][data-idx="${idx}"]`;

// A loop that keeps one core busy for as long as the test runs.
function busyCore(t) {
    const loop = spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' });
    t.after(() => loop.kill('SIGKILL'));
}

// Where each field sits on screen, measured once the page is at rest, so that
// a click needs nothing from the page and follows the last key at once. Every
// field must be in view, not under the header.
async function fieldCentres(page, selectors) {
    return page.evaluate(`(async () => {
        const centres = {};
        for (const selector of ${JSON.stringify(selectors)}) {
            const element = document.querySelector(selector);
            const box = element.getBoundingClientRect();
            // A click in a text's middle puts the caret there: the patient
            // fields are clicked after their text, as a user adding to it.
            const x = element.closest('#timelineGrid') ? box.left + box.width / 2 : box.right - 6;
            const centre = { x: Math.round(x), y: Math.round(box.top + box.height / 2) };
            if (document.elementFromPoint(centre.x, centre.y) !== element) throw new Error(selector + ' is not in view');
            centres[selector] = centre;
        }
        return centres;
    })()`);
}

// Clicks at a point of the window and types `text` at 60 ms a key (xdotool
// spends half its delay after the press, half after the release), in one
// xdotool command: nothing waits for the page between the last key and the
// next click.
async function clickAndType(window, { x, y }, text) {
    await xdotool('mousemove', '--window', window, String(x), String(y), 'click', '1', 'type', '--delay', '120', text);
}

async function settle(page) {
    // Two frames after the last event the page had queued.
    await page.evaluate('new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))', 30000);
    await sleep(300);
}

// At the window's first size the patient's fields and the grid are not in
// view together: the page is scrolled, calmly, between them, as a user
// scrolls; within each group every click follows the last key at once.
const phases = [
    { view: 'patient', steps: [
        { selector: '#patientName', text: 'Antoine Dupont' },
        { selector: '#patientWeight', text: '72,5' },
    ] },
    { view: 'grid', steps: [
        { selector: bolus(0), text: '12,5' },
        { selector: bolus(1), text: '5' },
        { selector: rate(1), text: '1,25' },
        { selector: rate(3), text: '0,5' },
        { selector: bolus(2), text: '7,75' },
    ] },
    { view: 'patient', steps: [{ selector: '#patientName', text: ' Jr' }] },
];

// Scrolls the page to the top (the patient's fields) or until the grid's
// first points are in view.
async function scrollTo(page, view) {
    await page.evaluate(`(() => {
        const grid = document.getElementById('timelineGrid').getBoundingClientRect();
        window.scrollTo(0, ${JSON.stringify(view)} === 'grid' ? window.scrollY + grid.bottom - innerHeight + 10 : 0);
        return true;
    })()`);
    await settle(page);
}

for (const points of [61, 501]) {
    test(`every key lands where it was typed, clicking on at once, one core busy, ${points} points`, async (t) => {
        const profile = await makeProfile(t);
        const first = await openZavrek(t, profile);
        const { window, page } = first;
        await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));

        // The timeline and an empty weight field are set up calmly first.
        if (points !== 61) {
            await page.evaluate(`(() => { const f = document.getElementById('timespanInput'); f.focus(); f.select(); return true; })()`);
            await xdotool('windowfocus', '--sync', window);
            await xdotool('type', '--delay', '30', String(points - 1));
            await pressKeys(window, 'Return');
            await waitFor(`${points} rows`, async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) === points ? true : undefined), { timeoutMs: 30000 });
        }
        await page.evaluate(`(() => { const f = document.getElementById('patientWeight'); f.focus(); f.select(); return true; })()`);
        await pressKeys(window, 'BackSpace');
        await waitFor('an empty weight', async () => ((await page.evaluate("document.getElementById('patientWeight').value")) === '' ? true : undefined));
        await page.evaluate('(document.activeElement.blur(), true)');
        busyCore(t);
        for (const { view, steps } of phases) {
            await scrollTo(page, view);
            const centres = await fieldCentres(page, [...new Set(steps.map((step) => step.selector))]);
            await xdotool('windowfocus', '--sync', window);
            for (const step of steps) {
                await clickAndType(window, centres[step.selector], step.text);
            }
        }
        // The last field is left by a click elsewhere, so nothing is still being typed.
        await xdotool('mousemove', '--window', window, '5', '5', 'click', '1');

        const expected = {
            '#patientName': 'Antoine Dupont Jr',
            '#patientWeight': '72,5',
            [bolus(0)]: '12.5',
            [bolus(1)]: '5',
            [rate(1)]: '1.25',
            [rate(3)]: '0.5',
            [bolus(2)]: '7.75',
        };
        const shown = () => page.evaluate(`Object.fromEntries(${JSON.stringify(Object.keys(expected))}.map((s) => [s, document.querySelector(s).value]))`, 30000);
        // The page may still be working through the keys: it is read once
        // what it shows has stopped changing.
        let last = await shown();
        await waitFor('the page to take every key', async () => {
            await settle(page);
            const now = await shown();
            const still = JSON.stringify(now) === JSON.stringify(last);
            last = now;
            return still || undefined;
        }, { timeoutMs: 60000, intervalMs: 700 });
        assert.deepEqual(await shown(), expected);

        // What the program keeps is what was typed, after a clean close.
        await closeWindow(window);
        assert.equal((await exitOf(first.app, 30000)).code, 0);
        const second = await openZavrek(t, profile);
        const kept = JSON.parse(await second.page.evaluate("localStorage.getItem('zavrek_working_case')"));
        assert.equal(kept.patientName, 'Antoine Dupont Jr');
        assert.equal(kept.weightText, '72,5');
        assert.equal(kept.count, points - 1);
        assert.deepEqual(kept.entries, [
            { point: 0, bolusMg: 12.5 },
            { point: 1, bolusMg: 5, perfRate: 1.25 },
            { point: 2, bolusMg: 7.75 },
            { point: 3, perfRate: 0.5 },
        ]);
    });
}
