// Impossible, negative and high doses typed into the real window, and a case
// file of impossible doses chosen in the native dialog: no impossible number
// reaches the chart or the table, and nothing typed is changed.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { chooseInDialog, focusByClick, makeProfile, openZavrek, pressKeys, typeText, waitFor, windowsOf } from './harness.mjs';
import { caseDocument } from '../support/pageContract.mjs';

const rate = (idx) => `#timelineGrid [data-field="perfRate"][data-idx="${idx}"]`;
const bolus = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;

async function typeInField(window, page, selector, text) {
    await focusByClick(window, page, selector);
    await pressKeys(window, 'ctrl+a');
    await typeText(window, text);
    await waitFor(`${selector} to hold ${text}`, async () => ((await page.evaluate(`document.querySelector(${JSON.stringify(selector)}).value`)) === text ? true : undefined));
}

const marks = (page, selectors) =>
    page.evaluate(`${JSON.stringify(selectors)}.map((s) => {
        const field = document.querySelector(s);
        return [field.value, field.getAttribute('aria-invalid'), [...field.classList].filter((c) => c.startsWith('dose-')).join(' ')];
    })`);

test('1e308, 99999 and -5 typed into bolus and rate fields, 420 mg at 70 kg', async (t) => {
    const profile = await makeProfile(t);
    const { window, page } = await openZavrek(t, profile, { env: { LANG: 'en_US.UTF-8' } });
    await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));

    await typeInField(window, page, bolus(0), '1e308');
    await typeInField(window, page, rate(1), '99999');
    await typeInField(window, page, bolus(2), '-5');
    await typeInField(window, page, rate(3), '-5');
    await typeInField(window, page, bolus(4), '420');
    await typeInField(window, page, '#patientName', 'Lit 3');

    assert.deepEqual(await marks(page, [bolus(0), rate(1), bolus(2), rate(3), bolus(4)]), [
        ['1e+308', 'true', 'dose-impossible'],
        ['99999', 'true', 'dose-impossible'],
        ['-5', 'true', 'dose-negative'],
        ['-5', 'true', 'dose-negative'],
        ['420', null, 'dose-high'],
    ]);
    const notice = await page.evaluate("[...document.querySelectorAll('#doseNotice p')].map((p) => p.textContent)");
    assert.deepEqual(notice, [
        'Bolus at 0 min: 1e+308 is not a possible dose; nothing is given.',
        'Infusion rate at 5 min: 99999 is not a possible dose; nothing is given.',
        'Bolus at 10 min: a negative value gives nothing.',
        'Infusion rate at 15 min: a negative value gives nothing.',
        'Bolus at 20 min: 6 mg/kg, a high bolus.',
    ]);
    // Only the 420 mg bolus is given; the table reads what the schedule ran.
    const table = await page.evaluate("[...document.querySelectorAll('#dataTableBody tr')].slice(0, 6).map((r) => [...r.cells].slice(0, 3).map((c) => c.textContent))");
    assert.deepEqual(table, [
        ['0 min', '-', '0'],
        ['5 min', '-', '0'],
        ['10 min', '-5', '0'],
        ['15 min', '-', '-5'],
        ['20 min', '420', '-5'],
        ['25 min', '-', '-5'],
    ]);
    const curves = await page.evaluate('Chart.getChart("pkChart").data.datasets.map((d) => [...d.data])');
    for (const data of curves) {
        assert.ok(data.every(Number.isFinite));
        assert.deepEqual(data.slice(0, 4), [0, 0, 0, 0]);
        assert.ok(data[4] > 0);
    }
});

test('a case file of 1e308 doses chosen with Ctrl+O is refused', async (t) => {
    const profile = await makeProfile(t);
    const file = path.join(profile.root, 'huge.zavrek');
    await writeFile(
        file,
        JSON.stringify(caseDocument({
            patientName: 'X',
            entries: [{ point: 0, bolusMg: 1e308 }, { point: 1, perfRate: 1e308 }],
        })),
    );
    const { app, window, page } = await openZavrek(t, profile, { env: { LANG: 'en_US.UTF-8' } });
    await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    await typeInField(window, page, bolus(1), '20');
    await pressKeys(window, 'ctrl+o');
    const dialog = await waitFor('the open dialog', async () => (await windowsOf(app.pid)).find((id) => id !== window));
    await chooseInDialog(app.pid, dialog, file);
    await waitFor('the refusal', async () => ((await page.evaluate("!document.getElementById('caseNotice').classList.contains('hidden')")) ? true : undefined));
    assert.match(await page.evaluate("document.getElementById('caseNoticeText').textContent"), /holds values Zavrek does not accept/);
    assert.equal(await page.evaluate(`document.querySelector(${JSON.stringify(bolus(1))}).value`), '20');
    assert.equal(await page.evaluate("document.getElementById('patientName').value"), '');
});
