// Plan to a target as a user meets it in Chromium: Ctrl+T, the figures typed
// key by key (decimal commas included), Enter; then the grid, the curves, the
// dashed target line and the schedule strip; one Undo; refusals; the notices
// of what a plan cannot hold; and the target kept in a case file.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSuite } from './harness.mjs';
import { bolusField, chartState, gridState, rateField, typeInto, withWorkspace } from './workspace.mjs';
import { referenceCp } from '../support/doseReference.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

async function plannerShown(page) {
    await page.waitForFunction(() => document.getElementById('targetPlanner').getAnimations().length === 0);
    return page.evaluate(() => getComputedStyle(document.getElementById('targetPlanner')).opacity === '1');
}

// Ctrl+T from the weight field, then each field by Tab, typed over: the
// target, the model (by its first letter), the first and last point, the
// loading box, the maximum rate; Enter applies.
async function planByKeys(page, { target, model = null, from = null, to = null, loading = true, maxRate = '' }) {
    await page.click('#patientWeight');
    await page.keyboard.press('Control+t');
    assert.equal(await plannerShown(page), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'planTarget');
    await page.keyboard.type(target);
    if (model) {
        await page.keyboard.press('Shift+Tab');
        await page.keyboard.type(model);
        await page.keyboard.press('Tab');
    }
    for (const [value, id] of [
        [from, 'planFrom'],
        [to, 'planTo'],
    ]) {
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), id);
        if (value !== null) {
            await page.keyboard.press('Control+a');
            await page.keyboard.type(value);
        }
    }
    await page.keyboard.press('Tab');
    if (!loading) {
        await page.keyboard.press('Space');
    }
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'planMaxRate');
    await page.keyboard.type(maxRate);
    await page.keyboard.press('Enter');
}

// The grid as rows of numbers, read off the fields.
async function gridRows(page, interval) {
    return (await gridState(page)).map(({ bolus, rate }, point) => ({
        time: point * interval,
        bolusMg: bolus === '' ? 0 : Number(bolus),
        perfRate: rate === '' ? null : Number(rate),
    }));
}

// How many pixels of the strip hold some colour.
function stripInk(page) {
    return page.evaluate(() => {
        const canvas = document.getElementById('scheduleStrip');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let ink = 0;
        for (let i = 3; i < data.length; i += 4) {
            ink += data[i] > 0 ? 1 : 0;
        }
        return ink;
    });
}

describe('plan to a target', () => {
    test('Ctrl+T, 150 over 0 to 120 min, Enter: the grid holds Domino on target, drawn as a line and a strip; one Undo takes it all back', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, '#patientWeight', '72,5');
            const emptyInk = await stripInk(page);
            await planByKeys(page, { target: '150', to: '120' });
            assert.equal(await plannerShown(page), false);
            assert.equal(await page.evaluate(() => document.activeElement.id), 'patientWeight', 'the focus goes back');

            const rows = await gridRows(page, 5);
            assert.ok(rows[0].bolusMg > 0);
            assert.match(String(rows[0].bolusMg), /^\d+(\.\d)?$/);
            for (let point = 1; point <= 24; point++) {
                assert.match(String(rows[point].perfRate), /^\d+(\.\d{1,2})?$/, `rate at ${point}`);
            }
            assert.equal(rows[25].perfRate, 0, 'the infusion stops after the range');
            const cp = referenceCp(rows, { model: 'domino', unit: 'mg_kg_h', weightKg: 72.5 });
            for (let point = 1; point <= 24; point++) {
                assert.ok(Math.abs(cp[point] - 150) <= 1.5, `Cp ${cp[point]} at ${point * 5} min`);
            }
            const chart = await chartState(page);
            chart.datasets[0].data.slice(1, 25).forEach((value, i) => assert.ok(Math.abs(value - 150) <= 2, `curve ${value} at ${(i + 1) * 5} min`));

            const drawn = await page.evaluate(() => Chart.getChart('pkChart').config.options.plugins.targetLines.segments);
            assert.deepEqual(drawn, [{ color: '#ff9933', value: 150, from: 0, to: 24 }]);
            assert.equal((await page.locator('#targetList').textContent()).replace('×', ''), 'Domino (1982) : 150 ng/mL de 0 à 120 min');
            // Said in the chart's text alternative too.
            assert.match(await page.getAttribute('#pkChart', 'aria-label'), /Ligne pointillée : cible de 150 ng\/mL pour Domino \(1982\) de 0 à 120 min\.$/);
            assert.ok((await stripInk(page)) > emptyInk + 1000, 'the strip draws the steps and the bolus');
            assert.equal(await page.locator('#planNotice').isVisible(), false, 'a plan that holds says nothing');

            await page.keyboard.press('Control+z');
            assert.deepEqual((await gridState(page)).slice(0, 26).map(({ bolus, rate }) => bolus + rate), Array(26).fill(''));
            assert.equal(await page.locator('#planTargets').isVisible(), false);
            assert.deepEqual(await page.evaluate(() => Chart.getChart('pkChart').config.options.plugins.targetLines.segments), []);
            assert.doesNotMatch(await page.getAttribute('#pkChart', 'aria-label'), /cible/);
            assert.equal(await page.locator('#btnUndo').isDisabled(), false, 'the weight typed before is a step of its own');
            assert.equal(await page.inputValue('#patientWeight'), '72,5');

            // Redone, then gone with Reset, line and list with the doses.
            await page.keyboard.press('Control+Shift+z');
            assert.equal(await page.locator('#targetList li').count(), 1);
            await page.click('#btnRaz');
            assert.equal(await page.locator('#planTargets').isVisible(), false);
            assert.deepEqual(await page.evaluate(() => Chart.getChart('pkChart').config.options.plugins.targetLines.segments), []);
            assert.equal(await stripInk(page), emptyInk);
        });
    });

    test('a page closed by mistake offers the planned case back, targets included', async () => {
        await withWorkspace(suite, async (page) => {
            await planByKeys(page, { target: '150', model: 'C', to: '60' });
            const grid = await gridState(page);
            await page.reload();
            await page.waitForFunction(() => !document.getElementById('restoreBar').classList.contains('hidden'));
            assert.equal(await page.locator('#planTargets').isVisible(), false);
            await page.click('#btnRestoreCase');
            assert.deepEqual(await gridState(page), grid);
            assert.equal((await page.locator('#targetList').textContent()).replace('×', ''), 'Clements (1981) : 150 ng/mL de 0 à 60 min');
        });
    });

    test('refused in the dialog, with the reason in the language in force; nothing changes', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                await typeInto(page, bolusField(2), '20');
                const before = await gridState(page);
                const refusals = [
                    [{ target: 'abc' }, 'target'],
                    [{ target: '0' }, 'target'],
                    [{ target: '-150' }, 'target'],
                    [{ target: '150', from: '7' }, 'range'],
                    [{ target: '150', from: '120', to: '60' }, 'range'],
                    [{ target: '150', to: '305' }, 'range'],
                    [{ target: '150', maxRate: '0' }, 'max'],
                ];
                const messages = await page.evaluate(async () => (await (await fetch('locales/en.json')).json()).plan);
                for (const [fields, reason] of refusals) {
                    await planByKeys(page, fields);
                    assert.equal(await plannerShown(page), true, `${reason}: the dialog stays`);
                    const expected = messages[`error_${reason}`].replace('{interval}', '5').replace('{total}', '300');
                    assert.equal(await page.locator('#planError').textContent(), expected);
                    await page.keyboard.press('Escape');
                    assert.equal(await plannerShown(page), false);
                }
                await typeInto(page, '#patientWeight', '-70');
                await planByKeys(page, { target: '150' });
                assert.equal(await page.locator('#planError').textContent(), messages.error_weight);
                await page.click('#btnCancelPlan');
                await typeInto(page, '#patientWeight', '70');
                assert.deepEqual(await gridState(page), before);
                assert.equal(await page.locator('#planTargets').isVisible(), false);
            },
            { locale: 'en-GB' },
        );
    });

    test('the notices: above the target after an earlier bolus, below it under a maximum rate', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '100');
            await planByKeys(page, { target: '100', from: '5', to: '120', loading: false });
            const rows = await gridRows(page, 5);
            assert.equal(rows[0].bolusMg, 100);
            assert.equal(rows[1].perfRate, null, "the rate at the first point acts before it and stays");
            assert.equal(rows[2].perfRate, 0);
            const above = await page.locator('#planNoticeText').textContent();
            assert.match(above, /^Domino \(1982\) : la Cp reste au-dessus de 100 ng\/mL de 5 à (\d+) min/);
            const until = Number(above.match(/à (\d+) min/)[1]);
            const cp = referenceCp(rows, { model: 'domino', unit: 'mg_kg_h', weightKg: 70 });
            assert.ok(cp[until / 5] > 101 && Math.abs(cp[until / 5 + 1] - 100) <= 1, `Cp ${cp[until / 5]} then ${cp[until / 5 + 1]}`);

            await page.click('#btnClosePlanNotice');
            assert.equal(await page.locator('#planNotice').isVisible(), false);
            await planByKeys(page, { target: '300', model: 'K', from: '150', to: '300', loading: false, maxRate: '0,5' });
            const below = await page.locator('#planNoticeText').textContent();
            assert.match(below, /^Kamp \(2020\) : la Cp reste en dessous de 300 ng\/mL de 155 à (\d+) min, car le débit maximal/);
            const reached = Number(below.match(/à (\d+) min/)[1]) / 5;
            const planned = await gridRows(page, 5);
            const kamp = referenceCp(planned, { model: 'kamp', unit: 'mg_kg_h', weightKg: 70 });
            assert.ok(planned.slice(31, reached + 1).every((row) => row.perfRate === 0.5), 'held at the maximum');
            assert.ok(kamp[reached] < 297 && Math.abs(kamp[reached + 1] - 300) <= 3, `Cp ${kamp[reached]} then ${kamp[reached + 1]}`);
            assert.equal(await page.locator('#targetList li').count(), 2);
        });
    });

    test('a case with its targets saved and opened again shows them again', async () => {
        const first = await suite.open();
        const second = await suite.open();
        try {
            await first.page.evaluate(() => delete window.showSaveFilePicker);
            await second.page.evaluate(() => delete window.showOpenFilePicker);
            await planByKeys(first.page, { target: '72,5', model: 'C', to: '60' });
            await planByKeys(first.page, { target: '200', model: 'K', from: '120', to: '180' });
            const grid = await gridState(first.page);
            const [download] = await Promise.all([first.page.waitForEvent('download'), first.page.click('#btnSaveCase')]);
            const [chooser] = await Promise.all([second.page.waitForEvent('filechooser'), second.page.click('#btnOpenCase')]);
            await chooser.setFiles(await download.path());
            await second.page.waitForFunction(() => document.getElementById('targetList').children.length === 2);
            assert.deepEqual(await gridState(second.page), grid);
            assert.deepEqual(await second.page.locator('#targetList li').allTextContents(), [
                'Clements (1981) : 72.5 ng/mL de 0 à 60 min×',
                'Kamp (2020) : 200 ng/mL de 120 à 180 min×',
            ]);
            // Removing one is a step of its own: the line goes, Undo brings it back.
            await second.page.click('#targetList li:first-child button');
            assert.deepEqual(await second.page.evaluate(() => Chart.getChart('pkChart').config.options.plugins.targetLines.segments.map((s) => s.value)), [200]);
            await second.page.keyboard.press('Control+z');
            assert.equal(await second.page.locator('#targetList li').count(), 2);
            assert.deepEqual(first.pageErrors, []);
            assert.deepEqual(second.pageErrors, []);
        } finally {
            await first.context.close();
            await second.context.close();
        }
    });

    test('the strip follows the zoom and each keystroke at once; the print shows the strip and the target line', async () => {
        await withWorkspace(suite, async (page) => {
            await planByKeys(page, { target: '150', to: '120' });
            // What shows once the next frame is on screen.
            const strip = () =>
                page.evaluate(async () => {
                    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
                    return document.getElementById('scheduleStrip').toDataURL();
                });
            const planned = await strip();
            await page.focus('#pkChart');
            await page.keyboard.press('+');
            const zoomed = await strip();
            assert.notEqual(zoomed, planned, 'zoomed in, the steps are drawn wider');
            await page.keyboard.press('0');
            assert.equal(await strip(), planned, 'back to the whole timeline');

            await typeInto(page, bolusField(30), '20');
            const typed = await strip();
            await page.waitForTimeout(150);
            assert.notEqual(typed, planned, 'the new bolus shows');
            assert.equal(await strip(), typed, 'at once: nothing moves afterwards');

            // Domino hidden: its colour on paper can only be the target line.
            await page.click('#chkDomino');
            await page.evaluate(() => {
                window.print = () => {};
            });
            await page.keyboard.press('Control+p');
            const printed = await page.evaluate(() => {
                const ink = (canvas, [r, g, b]) => {
                    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
                    const rows = [];
                    for (let i = 0; i < data.length; i += 4) {
                        if (Math.abs(data[i] - r) < 8 && Math.abs(data[i + 1] - g) < 8 && Math.abs(data[i + 2] - b) < 8) {
                            rows.push(Math.floor(i / 4 / canvas.width));
                        }
                    }
                    return { count: rows.length, top: Math.min(...rows), bottom: Math.max(...rows) };
                };
                const chart = document.querySelector('#printReport .pr-chart');
                const strip = document.querySelector('#printReport .pr-strip');
                return {
                    order: [...document.querySelector('#printReport .pr-figure').children].map((node) => node.className),
                    line: ink(chart, [0xff, 0x99, 0x33]),
                    steps: ink(strip, [0x00, 0xb8, 0xdb]),
                    boluses: ink(strip, [0xfe, 0x9a, 0x00]),
                };
            });
            // The strip right under the chart, on its time axis.
            assert.deepEqual(printed.order, ['pr-chart', 'pr-strip']);
            assert.ok(printed.line.count > 500, `target line: ${printed.line.count} pixels`);
            assert.ok(printed.line.bottom - printed.line.top <= 8, 'one horizontal line');
            assert.ok(printed.steps.count > 500 && printed.boluses.count > 100, JSON.stringify(printed));
        });
    });
});
