// Plan to a target in the real window, by key presses: Ctrl+T, a target and
// a range typed, Enter; the grid then holds the plan that keeps Domino on
// target (checked against the models' definitions), the strip draws it, one
// Ctrl+Z takes it away; Ctrl+T does nothing over another dialog.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { clickElement, focusByClick, makeProfile, openZavrek, pressKeys, typeText, waitFor } from './harness.mjs';
import { referenceCp } from '../support/doseReference.mjs';

const valueOf = (page, selector) => page.evaluate(`document.querySelector(${JSON.stringify(selector)}).value`);
const activeId = (page) => page.evaluate('document.activeElement.id');
const plannerOpen = async (page) => (await page.evaluate('document.getElementById("targetPlanner").classList.contains("pointer-events-none")')) === false;
const gridValues = (page) =>
    page.evaluate(`[...document.querySelectorAll('#timelineGrid .tl-col')].map((column) => [
        column.querySelector('[data-field="bolusMg"]').value,
        column.querySelector('[data-field="perfRate"]').value,
    ])`);
const stripInk = (page) =>
    page.evaluate(`(() => {
        const canvas = document.getElementById('scheduleStrip');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let ink = 0;
        for (let i = 3; i < data.length; i += 4) ink += data[i] > 0 ? 1 : 0;
        return ink;
    })()`);

async function openWorkspace(t) {
    const profile = await makeProfile(t);
    const opened = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await opened.page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    return opened;
}

test('Ctrl+T, 150 ng/mL over 0 to 120 min, Enter: the plan is in the grid and under the chart; Ctrl+Z takes it back', async (t) => {
    const { window, page } = await openWorkspace(t);
    await focusByClick(window, page, '#patientWeight');
    await pressKeys(window, 'ctrl+a');
    await typeText(window, '72,5');
    await waitFor('the weight', async () => ((await valueOf(page, '#patientWeight')) === '72,5' ? true : undefined));
    const emptyInk = await stripInk(page);

    await pressKeys(window, 'ctrl+t');
    await waitFor('the planner to open with the target field', async () => ((await plannerOpen(page)) && (await activeId(page)) === 'planTarget' ? true : undefined));
    await typeText(window, '150');
    await pressKeys(window, 'Tab', 'Tab', 'ctrl+a');
    await typeText(window, '120');
    await waitFor('the last point typed', async () => ((await valueOf(page, '#planTo')) === '120' ? true : undefined));
    await pressKeys(window, 'Return');
    await waitFor('the plan in the grid', async () => ((await gridValues(page))[0][0] !== '' ? true : undefined));
    assert.equal(await plannerOpen(page), false);
    assert.equal(await activeId(page), 'patientWeight', 'the focus is back where it was');

    const rows = (await gridValues(page)).map(([bolus, rate], point) => ({
        time: point * 5,
        bolusMg: bolus === '' ? 0 : Number(bolus),
        perfRate: rate === '' ? null : Number(rate),
    }));
    assert.equal(rows[25].perfRate, 0, 'the infusion stops after 120 min');
    const cp = referenceCp(rows, { model: 'domino', unit: 'mg_kg_h', weightKg: 72.5 });
    for (let point = 1; point <= 24; point++) {
        assert.ok(Math.abs(cp[point] - 150) <= 1.5, `Cp ${cp[point]} at ${point * 5} min`);
    }
    assert.ok((await stripInk(page)) > emptyInk + 1000, 'the strip draws the plan');
    assert.match(await page.evaluate('document.getElementById("targetList").textContent'), /^Domino \(1982\) ?: 150 ng\/mL \D+ 0 \D+ 120 min×$/);

    await pressKeys(window, 'ctrl+z');
    await waitFor('the plan undone', async () => ((await gridValues(page)).slice(0, 26).every(([bolus, rate]) => bolus === '' && rate === '') ? true : undefined));
    assert.equal(await page.evaluate('document.getElementById("planTargets").classList.contains("hidden")'), true);
    assert.equal(await valueOf(page, '#patientWeight'), '72,5', 'one step: the weight stays');

    // Over the calculator, Ctrl+T leaves the planner closed.
    await clickElement(window, page, '#btnOpenCalc');
    await waitFor('the calculator', async () => ((await page.evaluate('document.getElementById("modalCalc").classList.contains("pointer-events-none")')) === false ? true : undefined));
    await pressKeys(window, 'ctrl+t');
    await typeText(window, '5');
    await waitFor('a key typed in the calculator', async () => ((await valueOf(page, '#calcWeight')).endsWith('5') ? true : undefined));
    assert.equal(await plannerOpen(page), false);
});
