// What a resolution change and a reset do to the doses, and what they say:
// a new timeline keeps every entry that has a point on it and names the
// others; Reset clears at once and offers Undo for ten seconds. No notice
// moves what is under the pointer.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite, waitForApp } from './harness.mjs';
import { bolusField, chartState, gridState, rateField, seriesAt, typeInto, withWorkspace } from './workspace.mjs';
import { referenceCp } from '../support/doseReference.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

async function commit(page, selector, text) {
    await typeInto(page, selector, text);
    await page.keyboard.press('Enter');
}

const noticeShown = (page) => page.locator('#undoNotice').isVisible();

// The entries the grid shows, as { minute: [bolus, rate] } for the points holding one.
async function entries(page) {
    const grid = await gridState(page);
    return Object.fromEntries(
        grid.filter((column) => column.bolus !== '' || column.explicit).map((column) => [column.head, [column.bolus, column.explicit ? column.rate : '']]),
    );
}

async function enterDoses(page) {
    await typeInto(page, bolusField(2), '35');
    await typeInto(page, rateField(4), '0,5');
    await typeInto(page, bolusField(7), '10');
    await typeInto(page, rateField(12), '0');
    await page.focus('#patientName');
}

describe('a new resolution keeps the doses that fit', () => {
    test('5 to 1 minute: the bolus at 10 min and the rate at 20 min stay where they were, and the Cp follows the model', async () => {
        await withWorkspace(suite, async (page) => {
            await enterDoses(page);
            await commit(page, '#timerInput', '1');
            assert.deepEqual(await entries(page), { '10 min': ['35', ''], '20 min': ['', '0.5'], '35 min': ['10', ''], '60 min': ['', '0'] });
            assert.equal(await noticeShown(page), false, 'nothing was dropped');
            const rows = Array.from({ length: 61 }, (_, i) => ({ time: i, bolusMg: { 10: 35, 35: 10 }[i] ?? 0, perfRate: { 20: 0.5, 60: 0 }[i] ?? null }));
            const cp = referenceCp(rows, { model: 'kamp', unit: 'mg_kg_h', weightKg: 70 });
            assert.deepEqual(seriesAt(await chartState(page), 'Kamp (2020)', [10, 19, 20, 21, 35, 59, 60]), [10, 19, 20, 21, 35, 59, 60].map((m) => Math.round(cp[m])));
            // One step: one undo gives the 5-minute timeline back with its doses.
            await page.keyboard.press('Control+z');
            assert.equal(await page.inputValue('#timerInput'), '5');
            assert.deepEqual(await entries(page), { '10 min': ['35', ''], '20 min': ['', '0.5'], '35 min': ['10', ''], '60 min': ['', '0'] });
        });
    });

    // [interval typed, count typed, entries kept, notice]
    const dropping = [
        ['7', '60', { '35 min': ['10', ''] }, '3 saisies n’avaient pas de point sur la nouvelle chronologie : 10 min, 20 min, 60 min'],
        ['10', '60', { '10 min': ['35', ''], '20 min': ['', '0.5'], '60 min': ['', '0'] }, '1 saisie n’avait pas de point sur la nouvelle chronologie : 35 min'],
        ['5', '8', { '10 min': ['35', ''], '20 min': ['', '0.5'], '35 min': ['10', ''] }, '1 saisie n’avait pas de point sur la nouvelle chronologie : 60 min'],
    ];
    for (const [interval, count, kept, notice] of dropping) {
        test(`every ${interval} min, ${count} intervals: the entries without a point are named, and Undo brings them back`, async () => {
            await withWorkspace(suite, async (page) => {
                await enterDoses(page);
                const doses = await entries(page);
                const chart = await chartState(page);
                if (interval !== '5') {
                    await commit(page, '#timerInput', interval);
                }
                if (count !== '60') {
                    await commit(page, '#timespanInput', count);
                }
                assert.deepEqual(await entries(page), kept);
                assert.equal(await noticeShown(page), true);
                assert.equal(await page.textContent('#undoNoticeText'), notice);
                // The notice's own Undo, from the keyboard.
                await page.focus('#btnNoticeUndo');
                await page.keyboard.press('Enter');
                assert.equal(await noticeShown(page), false);
                assert.deepEqual(await entries(page), doses);
                assert.deepEqual(await chartState(page), chart);
                assert.deepEqual([await page.inputValue('#timerInput'), await page.inputValue('#timespanInput')], ['5', '60']);
            });
        });
    }

    test('the notice goes with the next change, and its Undo can then take nothing else away', async () => {
        await withWorkspace(suite, async (page) => {
            await enterDoses(page);
            await commit(page, '#timerInput', '7');
            assert.equal(await noticeShown(page), true);
            await typeInto(page, bolusField(1), '5');
            assert.equal(await noticeShown(page), false);
        });
    });
});

describe('reset', () => {
    test('clears at once, says "Doses cleared" with Undo for ten seconds', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                await enterDoses(page);
                const doses = await entries(page);
                await page.focus('#btnRaz');
                await page.keyboard.press('Enter');
                assert.deepEqual(await entries(page), {});
                assert.equal(await noticeShown(page), true);
                assert.equal(await page.textContent('#undoNoticeText'), 'Doses cleared');
                assert.equal(await page.textContent('#btnNoticeUndo'), 'Undo');
                await page.focus('#btnNoticeUndo');
                await page.keyboard.press('Space');
                assert.deepEqual(await entries(page), doses);
                assert.equal(await noticeShown(page), false);

                await page.focus('#btnRaz');
                await page.keyboard.press('Enter');
                const shown = Date.now();
                await page.waitForTimeout(8000);
                assert.equal(await noticeShown(page), true, 'still offered after eight seconds');
                await page.locator('#undoNotice').waitFor({ state: 'hidden', timeout: 6000 });
                assert.ok(Date.now() - shown < 14000);
            },
            { locale: 'en-GB' },
        );
    });

    test('a reset of a case without doses says nothing', async () => {
        await withWorkspace(suite, async (page) => {
            await page.focus('#btnRaz');
            await page.keyboard.press('Enter');
            assert.equal(await noticeShown(page), false);
        });
    });
});

describe('notices move nothing under the pointer', () => {
    const FIELDS = ['#patientName', '#patientWeight', '#infusionUnitSelect', '#timerInput', bolusField(0), rateField(0), bolusField(1), rateField(1)];
    const boxes = (page) => page.evaluate((selectors) => selectors.map((selector) => document.querySelector(selector).getBoundingClientRect().toJSON()), FIELDS);

    test('a save notice, a reset notice, a refused file and a plan\'s notice leave every field where it was', async () => {
        const { page, context, pageErrors } = await suite.open();
        try {
            // No save picker: the case goes to the downloads, and says so.
            await context.addInitScript(() => {
                delete window.showSaveFilePicker;
                delete Window.prototype.showSaveFilePicker;
            });
            await page.reload();
            await waitForApp(page);
            await typeInto(page, bolusField(0), '35');
            await page.focus('#patientName');
            const before = await boxes(page);
            await page.keyboard.press('Control+s');
            await page.locator('#saveNotice').waitFor({ state: 'visible' });
            assert.deepEqual(await boxes(page), before, 'save notice');
            await page.focus('#btnRaz');
            await page.keyboard.press('Enter');
            assert.equal(await noticeShown(page), true);
            assert.deepEqual(await boxes(page), before, 'reset notice');
            await page.locator('#caseFileInput').setInputFiles({ name: 'broken.zavrek', mimeType: 'application/json', buffer: Buffer.from('{') });
            await page.locator('#caseNotice').waitFor({ state: 'visible' });
            assert.deepEqual(await boxes(page), before, 'refused file');
            // A plan whose maximum rate cannot reach the target says so. The
            // list of targets above the grid is the case's own content, not a
            // notice: a first plan that holds shows it.
            const plan = async (target, maxRate) => {
                await page.keyboard.press('Control+t');
                await page.waitForFunction(() => document.activeElement?.id === 'planTarget');
                await page.keyboard.type(target);
                for (let i = 0; i < 4; i++) {
                    await page.keyboard.press('Tab');
                }
                await page.keyboard.press('Control+a');
                await page.keyboard.type(maxRate);
                await page.keyboard.press('Enter');
                await page.waitForFunction(() => document.getElementById('targetPlanner').classList.contains('opacity-0'));
            };
            await plan('100', '');
            assert.equal(await page.locator('#planNotice').isVisible(), false);
            const withTargets = await boxes(page);
            await plan('300', '0,1');
            await page.locator('#planNotice').waitFor({ state: 'visible' });
            assert.deepEqual(await boxes(page), withTargets, 'plan notice');
            assert.deepEqual(pageErrors, []);
        } finally {
            await context.close();
        }
    });
});
