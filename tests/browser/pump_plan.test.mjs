// A plan a nurse can set, as a clinician makes it in Chromium: a 10 mg/mL
// syringe typed in the patient panel, Ctrl+T, 150 ng/mL with the rate
// changed at most every 15 minutes, Enter. The grid then holds one rate per
// 15 minutes, each a whole 0.1 mL/h of the syringe, the bolus a whole 0.1 mL,
// Cp at each step's end on target as far as the pump's step allows (computed
// from the model's definition), and the notice says how far the curve strays
// and how often the rate changes.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSuite, workspaceIdle } from './harness.mjs';
import { gridState, typeInto, withWorkspace } from './workspace.mjs';
import { bolusPeak, referenceCp, referenceCpAt } from '../support/doseReference.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

async function planWithSteps(page, { target, stepMinutes }) {
    await page.click('#patientWeight');
    await page.keyboard.press('Control+t');
    await page.waitForFunction(() => document.activeElement.id === 'planTarget');
    await page.keyboard.type(target);
    await page.click('#planStepMinutes');
    await page.keyboard.press('Control+a');
    await page.keyboard.type(stepMinutes);
    await page.keyboard.press('Enter');
}

const isTenths = (value) => Math.abs(value * 10 - Math.round(value * 10)) < 1e-6;

describe('plans a pump can follow', () => {
    test('10 mg/mL, 150 ng/mL, rate changes every 15 min: whole 0.1 mL/h steps on target', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, '#syringeConcentration', '10');
            await planWithSteps(page, { target: '150', stepMinutes: '15' });
            await page.waitForFunction(() => document.getElementById('targetPlanner').classList.contains('opacity-0'));
            await workspaceIdle(page);
            const grid = await gridState(page);
            const rows = grid.map(({ bolus, rate }, point) => ({ time: point * 5, bolusMg: bolus === '' ? 0 : Number(bolus), perfRate: rate === '' ? null : Number(rate) }));
            const explicit = grid.map(({ explicit }, point) => (explicit ? point : null)).filter((point) => point !== null);
            assert.deepEqual(explicit, Array.from({ length: 20 }, (_, i) => 1 + 3 * i), 'one rate entered per 15 minutes');
            assert.ok(isTenths(rows[0].bolusMg / 10), `bolus ${rows[0].bolusMg} mg`);
            for (const point of explicit) {
                assert.ok(isTenths((rows[point].perfRate * 70) / 10), `rate ${rows[point].perfRate} mg/kg/h at ${point}`);
            }

            const options = { model: 'domino', unit: 'mg_kg_h', weightKg: 70 };
            const cp = referenceCp(rows, options);
            assert.ok(Math.abs(cp[0] - 150) <= bolusPeak(0.5, options) + 1e-9);
            // Half of 0.1 mL/h (0.5 mg/h) over 15 minutes from nothing.
            const halfStep = referenceCp([{ time: 0, bolusMg: 0, perfRate: 0.5 / 70 }, { time: 15, bolusMg: 0, perfRate: null }], options)[1];
            for (let end = 3; end <= 60; end += 3) {
                assert.ok(Math.abs(cp[end] - 150) <= Math.max(1.5, halfStep + 1e-9), `Cp ${cp[end]} at ${end * 5} min`);
            }

            // The table's mL/h column: the rate in force ÷ 10 mg/mL.
            const mlPerHour = await page.$$eval('#dataTableBody tr', (trs) => trs.map((tr) => tr.cells[7].textContent));
            rows.forEach((row, point) => {
                const inForce = rows.slice(0, point + 1).reverse().find((r) => r.perfRate !== null)?.perfRate ?? 0;
                assert.equal(Number(mlPerHour[point]), Math.round(((inForce * 70) / 10) * 100) / 100, `mL/h at ${point}`);
            });

            // The notice: the continuous curve's largest distance and the number of changes.
            const notice = await page.locator('#planNoticeText').textContent();
            const match = notice.match(/écart maximal à la cible ([\d.]+) ng\/mL \(([\d.]+) %\), (\d+) changements de débit/);
            assert.ok(match, notice);
            let largest = 0;
            for (let t = 0; t <= 300; t += 0.05) {
                largest = Math.max(largest, Math.abs(referenceCpAt(rows, options, t) - 150));
            }
            assert.ok(Math.abs(Number(match[1]) - largest) <= Math.max(0.5, largest / 100), `${match[1]} against ${largest}`);
            assert.ok(Math.abs(Number(match[2]) - (Number(match[1]) / 150) * 100) <= 0.1);
            let changes = 0;
            let inForce = 0;
            for (const point of explicit) {
                changes += rows[point].perfRate !== inForce ? 1 : 0;
                inForce = rows[point].perfRate;
            }
            assert.equal(Number(match[3]), changes);
        });
    });

    test('a step that is not a whole number of intervals is refused in the dialog', async () => {
        await withWorkspace(suite, async (page) => {
            await planWithSteps(page, { target: '150', stepMinutes: '12' });
            await page.locator('#planError').waitFor({ state: 'visible' });
            assert.match(await page.locator('#planError').textContent(), /5 min/);
            assert.ok((await gridState(page)).every(({ bolus, rate }) => bolus === '' && rate === ''));
        });
    });
});
