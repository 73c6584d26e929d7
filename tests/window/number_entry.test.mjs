// Numbers typed into the real window as a French clinician types them: the
// web view must read decimal commas, drop non-digits from the resolution
// fields, and change no dose on a wheel turn or a click.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { clickElement, focusByClick, makeProfile, openZavrek, pressKeys, sleep, typeText, waitFor } from './harness.mjs';

const rate = (idx) => `#timelineGrid [data-field="perfRate"][data-idx="${idx}"]`;
const bolus = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;

const curves = (page) => page.evaluate('Chart.getChart("pkChart").data.datasets.map((d) => [...d.data])');
const tableRow = (page, i) => page.evaluate(`[...document.querySelectorAll('#dataTableBody tr')[${i}].cells].map((c) => c.textContent)`);
const valueOf = (page, selector) => page.evaluate(`document.querySelector(${JSON.stringify(selector)}).value`);

// The workspace answers input once its first simulation has filled the table.
async function openWorkspace(t) {
    const profile = await makeProfile(t);
    const opened = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await opened.page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    return opened;
}

// Clicks into a field, selects what it holds and types `text` key by key,
// then waits until the field shows `shown`: the web view takes its keys in
// its own time, each one running a whole recompute.
async function typeInField(window, page, selector, text, shown = text) {
    await focusByClick(window, page, selector);
    await pressKeys(window, 'ctrl+a');
    await typeText(window, text);
    await waitFor(`${selector} to show ${shown}`, async () => ((await valueOf(page, selector)) === shown ? true : undefined));
}

test('decimal commas in the grid, the weight and the calculator', async (t) => {
    const { window, page } = await openWorkspace(t);

    await typeInField(window, page, rate(2), '2,5');
    assert.equal(await valueOf(page, rate(2)), '2,5');
    assert.deepEqual((await tableRow(page, 2)).slice(0, 3), ['10 min', '-', '2.5']);
    const withComma = await curves(page);
    await typeInField(window, page, rate(2), '2.5');
    assert.deepEqual(await curves(page), withComma);
    await typeInField(window, page, rate(2), '25');
    assert.notDeepEqual(await curves(page), withComma);
    await typeInField(window, page, rate(2), '1,5,2');
    assert.equal((await tableRow(page, 3))[2], '1.5');

    await typeInField(window, page, bolus(0), '35');
    await typeInField(window, page, '#patientWeight', '72,5');
    const weightComma = await curves(page);
    assert.equal(await page.evaluate('document.getElementById("weightWarning").classList.contains("hidden")'), true);
    await typeInField(window, page, '#patientWeight', '72.5');
    assert.deepEqual(await curves(page), weightComma);

    await clickElement(window, page, '#btnOpenCalc');
    // A busy machine can take longer than any fixed pause to open it.
    await waitFor('the calculator to open', async () =>
        (await page.evaluate('document.getElementById("modalCalc").classList.contains("pointer-events-none")')) === false ? true : undefined,
    );
    assert.equal(await valueOf(page, '#calcWeight'), '72.5');
    await typeInField(window, page, '#calcMg', '1,5');
    assert.equal(await valueOf(page, '#calcMgKg'), '0.02');
});

test('digits only in the interval; wheel and arrows step nothing; 0 over a carried rate stops it', async (t) => {
    const { window, page } = await openWorkspace(t);

    await typeInField(window, page, rate(2), '2');
    await typeInField(window, page, '#timerInput', '3-', '3');
    assert.equal(await valueOf(page, '#timerInput'), '3');
    await pressKeys(window, 'Return');
    await waitFor('the 3-minute timeline', async () =>
        (await page.evaluate('Chart.getChart("pkChart").data.labels[1]')) === "3'" ? true : undefined,
    );

    await typeInField(window, page, rate(2), '2');
    const before = await curves(page);
    await clickElement(window, page, rate(2));
    await pressKeys(window, 'Up', 'Up', 'Down', 'Prior');
    await clickElement(window, page, rate(2), { button: 5, times: 3 });
    await clickElement(window, page, rate(2), { button: 4, times: 1 });
    await sleep(500);
    assert.equal(await valueOf(page, rate(2)), '2');
    assert.deepEqual(await curves(page), before);

    // A click into the carried 2 at 18 min, then 0: an explicit stop.
    await clickElement(window, page, rate(6));
    await typeText(window, '0');
    await waitFor('the stop to show', async () => ((await valueOf(page, rate(6))) === '0' ? true : undefined), { timeoutMs: 5000 });
    assert.deepEqual(
        await Promise.all([5, 6, 7].map(async (i) => (await tableRow(page, i))[2])),
        ['2', '0', '0'],
    );
});
