// The workspace without a mouse: walking the timeline grid by keys, pasting a
// column from a spreadsheet, and the calculator dialog's focus cycle.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, chartState, gridState, rateField, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

// Which grid field has the focus, as [data-field, data-idx], or the id of
// whatever else has it.
function focused(page) {
    return page.evaluate(() => {
        const active = document.activeElement;
        if (active && active.hasAttribute('data-idx')) {
            return [active.getAttribute('data-field'), Number(active.getAttribute('data-idx'))];
        }
        return active ? active.id || active.tagName.toLowerCase() : null;
    });
}

// The focused field lies inside the grid's visible part (scroll offsets are
// whole pixels, the layout is not: a pixel of slack).
function focusedFieldInView(page) {
    return page.evaluate(() => {
        const grid = document.getElementById('timelineGrid').getBoundingClientRect();
        const field = document.activeElement.getBoundingClientRect();
        return field.left >= grid.left - 1 && field.right <= grid.right + 1;
    });
}

function tableRows(page) {
    return page.evaluate(() => [...document.querySelectorAll('#dataTableBody tr')].map((row) => [...row.cells].map((cell) => cell.textContent)));
}

describe('walking the grid', () => {
    test('Enter, arrows and Ctrl+Home/End move between points and fields; arrows still move the caret inside a number', async () => {
        await withWorkspace(suite, async (page) => {
            await page.locator(bolusField(0)).click();
            await page.keyboard.type('10');
            await page.keyboard.press('Enter');
            assert.deepEqual(await focused(page), ['bolusMg', 1]);
            await page.keyboard.type('20');
            // The caret stands at the end of "20": Right goes on to the next point.
            await page.keyboard.press('ArrowRight');
            assert.deepEqual(await focused(page), ['bolusMg', 2]);
            await page.keyboard.press('ArrowDown');
            assert.deepEqual(await focused(page), ['perfRate', 2]);
            await page.keyboard.type('15');
            // Inside "15" Left first walks the caret to the start, then leaves.
            await page.keyboard.press('ArrowLeft');
            await page.keyboard.press('ArrowLeft');
            assert.deepEqual(await focused(page), ['perfRate', 2]);
            await page.keyboard.type('9');
            assert.equal(await page.inputValue(rateField(2)), '915');
            await page.keyboard.press('ArrowLeft');
            await page.keyboard.press('ArrowLeft');
            assert.deepEqual(await focused(page), ['perfRate', 1]);
            await page.keyboard.press('ArrowUp');
            assert.deepEqual(await focused(page), ['bolusMg', 1]);

            await page.keyboard.press('Control+End');
            assert.deepEqual(await focused(page), ['bolusMg', 60]);
            assert.equal(await focusedFieldInView(page), true);
            assert.ok((await page.evaluate(() => document.getElementById('timelineGrid').scrollLeft)) > 0);
            // At the last point Right and Enter stay put.
            await page.keyboard.press('ArrowRight');
            await page.keyboard.press('Enter');
            assert.deepEqual(await focused(page), ['bolusMg', 60]);
            await page.keyboard.press('Control+Home');
            assert.deepEqual(await focused(page), ['bolusMg', 0]);
            assert.equal(await focusedFieldInView(page), true);

            // Entering a field by key selects its text, so typing replaces it.
            await page.keyboard.press('Enter');
            await page.keyboard.type('25');
            const rows = await tableRows(page);
            assert.deepEqual(
                rows.slice(0, 4).map((row) => row.slice(0, 3)),
                [
                    ['0 min', '10', '0'],
                    ['5 min', '25', '0'],
                    ['10 min', '-', '915'],
                    ['15 min', '-', '915'],
                ],
            );
        });
    });

    test('a 100-point schedule filled with the keyboard alone', async () => {
        await withWorkspace(suite, async (page) => {
            await page.locator('#timespanInput').focus();
            await page.keyboard.press('Control+A');
            await page.keyboard.type('99');
            await page.keyboard.press('Enter');
            assert.equal((await gridState(page)).length, 100);
            await page.locator('#timespanInput').focus();
            // Tab order from the sidebar reaches the grid's first field.
            for (let i = 0; i < 10 && !Array.isArray(await focused(page)); i++) {
                await page.keyboard.press('Tab');
            }
            assert.deepEqual(await focused(page), ['bolusMg', 0]);
            await page.keyboard.press('ArrowDown');
            for (let i = 0; i < 100; i++) {
                await page.keyboard.type(String((i % 7) + 1));
                await page.keyboard.press('Enter');
            }
            assert.deepEqual(await focused(page), ['perfRate', 99]);
            const rows = await tableRows(page);
            assert.equal(rows.length, 100);
            assert.deepEqual(
                rows.map((row) => row[2]),
                rows.map((_, i) => String((i % 7) + 1)),
            );
        });
    });
});

describe('pasting a column', () => {
    const TEN = ['0,5', '1', '1,5', '2', '2,25', '3', '0', '4,75', '5', '0,1'];

    // Puts text on the clipboard and pastes it into the field with Ctrl+V,
    // counting how often the control table is rebuilt meanwhile.
    async function pasteInto(page, selector, text) {
        await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
        await page.evaluate((value) => navigator.clipboard.writeText(value), text);
        await page.locator(selector).click();
        // Every recompute updates the chart once: its updates are counted.
        await page.evaluate(() => {
            window.__recomputes = 0;
            const chart = Chart.getChart('pkChart');
            const update = chart.update;
            chart.update = function (...args) {
                window.__recomputes += 1;
                return update.apply(this, args);
            };
        });
        await page.keyboard.press('Control+V');
        return page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(window.__recomputes), 50)));
    }

    test('ten values with decimal commas from a spreadsheet fill ten points in one recompute', async () => {
        await withWorkspace(suite, async (page) => {
            const recomputes = await pasteInto(page, rateField(3), `${TEN.join('\r\n')}\r\n`);
            assert.equal(recomputes, 1);
            const rows = await tableRows(page);
            assert.deepEqual(
                rows.slice(2, 15).map((row) => row[2]),
                ['0', '0.5', '1', '1.5', '2', '2.25', '3', '0', '4.75', '5', '0.1', '0.1', '0.1'],
            );
            const grid = await gridState(page);
            assert.equal(grid[3].rate, '0,5', 'the field pasted into shows what was pasted');
            assert.deepEqual(
                grid.slice(4, 13).map((column) => [column.rate, column.explicit]),
                TEN.slice(1).map((text) => [text.replace(',', '.'), true]),
            );
            assert.deepEqual([grid[13].rate, grid[13].explicit], ['0.1', false]);
            const domino = (await chartState(page)).datasets[0].data;
            assert.equal(domino[2], 0);
            assert.ok(domino[4] > 0);

            // The whole paste is one step to undo and to redo.
            const pasted = (await tableRows(page)).map((row) => row[2]);
            await page.keyboard.press('Control+Z');
            assert.deepEqual(
                (await tableRows(page)).map((row) => row[2]),
                pasted.map(() => '0'),
            );
            await page.keyboard.press('Control+Shift+Z');
            assert.deepEqual(
                (await tableRows(page)).map((row) => row[2]),
                pasted,
            );
        });
    });

    test('a tab-separated row of boluses stops at the last point; one value pastes as text', async () => {
        await withWorkspace(suite, async (page) => {
            await pasteInto(page, bolusField(58), '10\t20,5\t30\t40\t50');
            const rows = await tableRows(page);
            assert.deepEqual(
                rows.slice(57).map((row) => row[1]),
                ['-', '10', '20.5', '30'],
            );
            await pasteInto(page, bolusField(0), '7,5');
            assert.equal(await page.inputValue(bolusField(0)), '7,5');
            assert.equal((await tableRows(page))[0][1], '7.5');
            assert.equal((await tableRows(page))[1][1], '-');
        });
    });
});

describe('the calculator dialog by keyboard', () => {
    const CYCLE = ['calcWeight', 'calcMg', 'calcMgKg', 'calcMgKgH', 'calcUgKgMin', 'btnCloseCalc', 'calcWeight'];

    test('out of reach while closed; opening focuses its first field, Tab cycles inside, Escape closes and returns focus', async () => {
        await withWorkspace(suite, async (page) => {
            const dialogState = () =>
                page.evaluate(() => {
                    const modal = document.getElementById('modalCalc');
                    return { inert: modal.inert, hidden: modal.getAttribute('aria-hidden') };
                });
            assert.deepEqual(await dialogState(), { inert: true, hidden: 'true' });

            // From the table's summary, Tab leaves the page instead of entering the hidden dialog.
            await page.locator('details summary').focus();
            await page.keyboard.press('Tab');
            assert.equal(await page.evaluate(() => document.getElementById('modalCalc').contains(document.activeElement)), false);

            await page.locator('#btnOpenCalc').focus();
            await page.keyboard.press('Enter');
            assert.deepEqual(await dialogState(), { inert: false, hidden: null });
            const walked = [await focused(page)];
            for (let i = 1; i < CYCLE.length; i++) {
                await page.keyboard.press('Tab');
                walked.push(await focused(page));
            }
            assert.deepEqual(walked, CYCLE);
            const back = [];
            for (let i = 0; i < 2; i++) {
                await page.keyboard.press('Shift+Tab');
                back.push(await focused(page));
            }
            assert.deepEqual(back, ['btnCloseCalc', 'calcUgKgMin']);

            await page.keyboard.type('5');
            assert.equal(await page.inputValue('#calcMgKgH'), '0.30');
            await page.keyboard.press('Escape');
            assert.deepEqual(await dialogState(), { inert: true, hidden: 'true' });
            assert.equal(await focused(page), 'btnOpenCalc');

            // Space opens it again with its texts kept; the close button by Enter returns focus too.
            await page.keyboard.press('Space');
            assert.equal(await focused(page), 'calcWeight');
            assert.equal(await page.inputValue('#calcUgKgMin'), '5');
            await page.keyboard.press('Shift+Tab');
            await page.keyboard.press('Enter');
            assert.deepEqual(await dialogState(), { inert: true, hidden: 'true' });
            assert.equal(await focused(page), 'btnOpenCalc');
        });
    });
});
