// In the real window, by key presses: a change of the infusion unit while
// rates are entered asks first (convert, keep the numbers, Escape), each
// answer one Ctrl+Z away; a new resolution keeps the doses that have a point
// and names the others, with Undo; Reset offers Undo; "Add an infusion"
// writes a prescription, checked against the model's definition.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { clickElement, focusByClick, makeProfile, openZavrek, pressKeys, typeText, waitFor } from './harness.mjs';
import { referenceCp } from '../support/doseReference.mjs';

const valueOf = (page, selector) => page.evaluate(`document.querySelector(${JSON.stringify(selector)}).value`);
const activeId = (page) => page.evaluate('document.activeElement.id');
const rateField = (idx) => `#timelineGrid [data-field="perfRate"][data-idx="${idx}"]`;
const bolusField = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;
const dialogOpen = async (page) => (await page.evaluate('document.getElementById("unitChangeDialog").classList.contains("opacity-0")')) === false;
const noticeText = (page) => page.evaluate('document.getElementById("undoNotice").classList.contains("hidden") ? null : document.getElementById("undoNoticeText").textContent');
const kampAt = (page, minutes) =>
    page.evaluate(`(() => {
        const chart = Chart.getChart('pkChart');
        const data = chart.data.datasets.find((d) => d.label === 'Kamp (2020)').data;
        return ${JSON.stringify(minutes)}.map((m) => data[chart.data.labels.indexOf(m + "'")]);
    })()`);
const gridRows = (page, interval) =>
    page.evaluate(`[...document.querySelectorAll('#timelineGrid .tl-col')].map((column, i) => {
        const bolus = column.querySelector('[data-field="bolusMg"]').value;
        const rate = column.querySelector('[data-field="perfRate"]');
        return { time: i * ${interval}, bolusMg: bolus === '' ? 0 : Number(bolus), perfRate: rate.classList.contains('is-explicit') ? Number(rate.value) : null };
    })`);

async function openWorkspace(t) {
    const profile = await makeProfile(t);
    const opened = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await opened.page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    return opened;
}

async function typeIn(window, page, selector, text) {
    await focusByClick(window, page, selector, { block: 'nearest' });
    await pressKeys(window, 'ctrl+a');
    await typeText(window, text);
    await waitFor(`${text} in ${selector}`, async () => ((await valueOf(page, selector)) === text ? true : undefined));
}

// From the weight field, Tab reaches the unit selector; a key there chooses.
async function chooseUnit(window, page, key) {
    await focusByClick(window, page, '#patientWeight', { block: 'nearest' });
    await pressKeys(window, 'Tab');
    await waitFor('the unit selector', async () => ((await activeId(page)) === 'infusionUnitSelect' ? true : undefined));
    await pressKeys(window, key);
}

const MINUTES = [10, 15, 30, 60, 300];

test('the unit selector asks before the rates change: convert, keep the numbers, Escape; each answer one Ctrl+Z', async (t) => {
    const { window, page } = await openWorkspace(t);
    await typeIn(window, page, rateField(2), '0,57');
    await typeIn(window, page, rateField(12), '1.2');
    await typeIn(window, page, bolusField(0), '35');
    const before = await kampAt(page, MINUTES);
    assert.deepEqual(before, MINUTES.map((m) => Math.round(referenceCp(rowsOf({ 0: [35, null], 2: [0, 0.57], 12: [0, 1.2] }), { model: 'kamp', unit: 'mg_kg_h', weightKg: 70 })[m / 5])));

    // Escape: nothing changes.
    await chooseUnit(window, page, 'End');
    await waitFor('the question', async () => ((await dialogOpen(page)) && (await activeId(page)) === 'btnUnitConvert' ? true : undefined));
    assert.equal(await valueOf(page, '#infusionUnitSelect'), 'mg_kg_h');
    await pressKeys(window, 'Escape');
    await waitFor('the question closed', async () => (!(await dialogOpen(page)) ? true : undefined));
    assert.equal(await valueOf(page, '#infusionUnitSelect'), 'mg_kg_h');
    assert.deepEqual(await kampAt(page, MINUTES), before);

    // Convert (the default, Return): the same doses in mg/h.
    await chooseUnit(window, page, 'End');
    await waitFor('the question', async () => ((await dialogOpen(page)) && (await activeId(page)) === 'btnUnitConvert' ? true : undefined));
    await pressKeys(window, 'Return');
    await waitFor('the rates converted', async () => ((await valueOf(page, rateField(2))) === '39.9' ? true : undefined));
    assert.equal(await valueOf(page, '#infusionUnitSelect'), 'mg_h');
    assert.equal(await valueOf(page, rateField(12)), '84');
    assert.deepEqual(await kampAt(page, MINUTES), before, 'the same doses');
    await pressKeys(window, 'ctrl+z');
    await waitFor('the conversion undone', async () => ((await valueOf(page, rateField(2))) === '0.57' ? true : undefined));
    assert.equal(await valueOf(page, '#infusionUnitSelect'), 'mg_kg_h');

    // Keep the numbers (Shift+Tab, Return): 0.57 mg/h, seventy times less.
    await chooseUnit(window, page, 'End');
    await waitFor('the question', async () => ((await dialogOpen(page)) && (await activeId(page)) === 'btnUnitConvert' ? true : undefined));
    await pressKeys(window, 'shift+Tab');
    await waitFor('Keep the numbers', async () => ((await activeId(page)) === 'btnUnitKeep' ? true : undefined));
    await pressKeys(window, 'Return');
    await waitFor('the unit changed', async () => ((await valueOf(page, '#infusionUnitSelect')) === 'mg_h' ? true : undefined));
    assert.equal(await valueOf(page, rateField(2)), '0.57');
    assert.deepEqual(await kampAt(page, MINUTES), MINUTES.map((m) => Math.round(referenceCp(rowsOf({ 0: [35, null], 2: [0, 0.57], 12: [0, 1.2] }), { model: 'kamp', unit: 'mg_h', weightKg: 70 })[m / 5])));
    await pressKeys(window, 'ctrl+z');
    await waitFor('the unit back', async () => ((await valueOf(page, '#infusionUnitSelect')) === 'mg_kg_h' ? true : undefined));
    assert.deepEqual(await kampAt(page, MINUTES), before);
});

test('a new resolution keeps what fits and names the rest, with Undo; Reset offers Undo', async (t) => {
    const { window, page } = await openWorkspace(t);
    await typeIn(window, page, bolusField(2), '35');
    await typeIn(window, page, rateField(4), '0,5');
    await typeIn(window, page, bolusField(7), '10');

    // 5 to 1 minute: the bolus at 10 min and the rate at 20 min stay.
    await typeIn(window, page, '#timerInput', '1');
    await pressKeys(window, 'Return');
    await waitFor('the 1-minute timeline', async () => ((await page.evaluate("document.querySelectorAll('#timelineGrid .tl-col').length")) === 61 && (await valueOf(page, bolusField(10))) === '35' ? true : undefined));
    assert.equal(await valueOf(page, rateField(20)), '0.5');
    assert.equal(await valueOf(page, bolusField(35)), '10');
    const cp = referenceCp(await gridRows(page, 1), { model: 'kamp', unit: 'mg_kg_h', weightKg: 70 });
    assert.deepEqual(await kampAt(page, [10, 20, 35, 60]), [10, 20, 35, 60].map((m) => Math.round(cp[m])));
    assert.equal(await noticeText(page), null, 'nothing dropped');
    await pressKeys(window, 'ctrl+z');
    await waitFor('the 5-minute timeline back', async () => ((await valueOf(page, '#timerInput')) === '5' && (await valueOf(page, bolusField(2))) === '35' ? true : undefined));

    // 5 to 7 minutes: 10 and 20 min have no point; the notice names them.
    await typeIn(window, page, '#timerInput', '7');
    await pressKeys(window, 'Return');
    await waitFor('the notice', async () => ((await noticeText(page)) !== null ? true : undefined));
    assert.equal(await noticeText(page), '2 entries had no point on the new timeline: 10 min, 20 min');
    assert.equal(await valueOf(page, bolusField(5)), '10', 'the bolus at 35 min stays');
    // WebKit gives a clicked button no focus: the click alone undoes.
    await clickElement(window, page, '#btnNoticeUndo', { block: 'nearest' });
    await waitFor('the doses back', async () => ((await valueOf(page, '#timerInput')) === '5' && (await valueOf(page, bolusField(2))) === '35' ? true : undefined));
    assert.equal(await valueOf(page, rateField(4)), '0.5');
    assert.equal(await noticeText(page), null);

    // Reset, then its notice's Undo from the keyboard.
    await page.evaluate("document.getElementById('btnRaz').focus()");
    await pressKeys(window, 'Return');
    await waitFor('the reset notice', async () => ((await noticeText(page)) === 'Doses cleared' ? true : undefined));
    assert.equal(await valueOf(page, bolusField(2)), '');
    await page.evaluate("document.getElementById('btnNoticeUndo').focus()");
    await pressKeys(window, 'space');
    await waitFor('the doses back after the reset', async () => ((await valueOf(page, bolusField(2))) === '35' ? true : undefined));
    assert.equal(await valueOf(page, bolusField(7)), '10');
});

// Rows of the default timeline with { point: [bolus, rate] } entered.
function rowsOf(entries) {
    return Array.from({ length: 61 }, (_, i) => ({ time: i * 5, bolusMg: entries[i]?.[0] ?? 0, perfRate: entries[i]?.[1] ?? null }));
}

test('Add an infusion by keys: 0.5 mg/kg over 40 min from 15 min with a bolus, in mg/h; one Ctrl+Z', async (t) => {
    const { window, page } = await openWorkspace(t);
    await chooseUnit(window, page, 'End');
    await waitFor('mg/h without a question', async () => ((await valueOf(page, '#infusionUnitSelect')) === 'mg_h' ? true : undefined));
    assert.equal(await dialogOpen(page), false);
    await focusByClick(window, page, rateField(3), { block: 'nearest' });
    await pressKeys(window, 'ctrl+i');
    await waitFor('the dialog at 15 min', async () => ((await activeId(page)) === 'infDuration' ? true : undefined));
    assert.equal(await valueOf(page, '#infStart'), '15');
    await typeText(window, '40');
    await pressKeys(window, 'Tab');
    await typeText(window, '0,5');
    await pressKeys(window, 'Tab', 'Tab');
    await typeText(window, '35');
    await waitFor('the preview', async () => ((await page.evaluate('document.getElementById("infPreview").textContent')).includes('35 mg (0.5 mg/kg) at 15 min') ? true : undefined));
    assert.equal(
        await page.evaluate('document.getElementById("infPreview").textContent'),
        '52.5 mg / h (fixed dose) from 15 min, ending at 55 min: 35 mg in all (0.5 mg/kg). Plus a bolus of 35 mg (0.5 mg/kg) at 15 min.',
    );
    await pressKeys(window, 'Return');
    await waitFor('the infusion in the grid', async () => ((await valueOf(page, rateField(4))) === '52.5' ? true : undefined));
    assert.equal(await valueOf(page, bolusField(3)), '35');
    assert.equal(await valueOf(page, rateField(12)), '0');
    const rows = await gridRows(page, 5);
    assert.deepEqual(rows.filter((row) => row.bolusMg !== 0 || row.perfRate !== null), [
        { time: 15, bolusMg: 35, perfRate: null },
        { time: 20, bolusMg: 0, perfRate: 52.5 },
        { time: 60, bolusMg: 0, perfRate: 0 },
    ]);
    // The prescription from the models' definition: 35 mg at 15 min, 0.5 mg/kg from 15 to 55 min.
    const minutes = [15, 20, 55, 60, 120];
    const prescribed = (m) => {
        const model = { refDose: 0.5, terms: [[1332, 0.24658], [155, 0.03845], [69, 0.00409]] };
        let cp = 0;
        for (const [coef, k] of model.terms) {
            if (m >= 15) cp += (35 / 70 / model.refDose) * coef * Math.exp(-k * (m - 15));
            const end = Math.min(m, 55);
            if (end > 15) cp += ((0.5 / 40) / model.refDose) * (coef / k) * (Math.exp(-k * (m - end)) - Math.exp(-k * (m - 15)));
        }
        return Math.round(cp);
    };
    assert.deepEqual(await kampAt(page, minutes), minutes.map(prescribed));
    assert.equal(await page.evaluate('Number(document.querySelector(\'#caseSummary td[data-scenario="current"][data-metric="doseMg"]\').dataset.value)'), 70);
    await pressKeys(window, 'ctrl+z');
    await waitFor('the infusion undone', async () => ((await valueOf(page, rateField(4))) === '' && (await valueOf(page, bolusField(3))) === '' ? true : undefined));
    assert.equal(await valueOf(page, '#infusionUnitSelect'), 'mg_h');
});
