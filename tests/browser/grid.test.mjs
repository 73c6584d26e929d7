// Typing a schedule into the timeline grid: carried and stopped rates, what
// the fields show while and after typing, reset, resolution changes, and the
// grid across a language switch.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, chartState, gridState, rateField, seriesAt, setResolution, textOf, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const EXPLICIT_TEXT = 'rgb(162, 244, 253)';
const CARRIED_TEXT_DARK = 'rgb(148, 163, 184)';

describe('rates carried forward and stopped', () => {
    test('a rate at 10 min shows bright there, muted from 15 min on, and feeds the curves', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, rateField(2), '1');
            const grid = await gridState(page);
            assert.deepEqual(
                grid.slice(0, 4).map((c) => [c.rate, c.explicit]),
                [
                    ['', false],
                    ['', false],
                    ['1', true],
                    ['1', false],
                ],
            );
            assert.equal(grid[2].rateColor, EXPLICIT_TEXT);
            assert.equal(grid[3].rateColor, CARRIED_TEXT_DARK);
            assert.ok(grid.slice(3).every((c) => c.rate === '1' && !c.explicit));

            const chart = await chartState(page);
            const minutes = [0, 5, 10, 15, 20, 30, 60];
            assert.deepEqual(seriesAt(chart, 'Domino (1982)', minutes), [0, 0, 174, 230, 268, 313, 373]);
            assert.deepEqual(seriesAt(chart, 'Clements (1981)', minutes), [0, 0, 46, 85, 119, 177, 291]);
            assert.deepEqual(seriesAt(chart, 'Kamp (2020)', minutes), [0, 0, 162, 230, 268, 317, 412]);
        });
    });

    test('an explicit 0 stops the infusion; clearing the first entry un-carries it', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, rateField(2), '2');
            await typeInto(page, rateField(6), '0');
            let grid = await gridState(page);
            assert.deepEqual([grid[6].rate, grid[6].explicit], ['0', true]);
            assert.ok(grid.slice(3, 6).every((c) => c.rate === '2' && !c.explicit));
            assert.ok(grid.slice(7).every((c) => c.rate === '' && !c.explicit));

            const chart = await chartState(page);
            const minutes = [0, 5, 10, 20, 25, 30, 35, 60];
            assert.deepEqual(seriesAt(chart, 'Domino (1982)', minutes), [0, 0, 348, 536, 588, 279, 196, 68]);
            assert.deepEqual(seriesAt(chart, 'Clements (1981)', minutes), [0, 0, 91, 239, 299, 262, 231, 138]);
            assert.deepEqual(seriesAt(chart, 'Kamp (2020)', minutes), [0, 0, 325, 536, 590, 310, 213, 114]);

            await typeInto(page, rateField(2), '');
            grid = await gridState(page);
            assert.deepEqual([grid[2].rate, grid[2].explicit], ['', false]);
            assert.ok(grid.slice(3, 6).every((c) => c.rate === ''));
            assert.deepEqual([grid[6].rate, grid[6].explicit], ['0', true]);
        });
    });

    test('carried values follow each keystroke in the focused field', async () => {
        await withWorkspace(suite, async (page) => {
            const field = page.locator(rateField(1));
            await field.click();
            await field.press('1');
            assert.equal((await gridState(page))[30].rate, '1');
            await field.press('2');
            assert.equal((await gridState(page))[30].rate, '12');
            await field.press('.');
            await field.press('5');
            assert.equal((await gridState(page))[30].rate, '12.5');
            assert.equal(await field.inputValue(), '12.5');
            await field.press('Backspace');
            await field.press('Backspace');
            await field.press('Backspace');
            await field.press('Backspace');
            const grid = await gridState(page);
            assert.ok(grid.every((c) => c.rate === '' && !c.explicit));
        });
    });

    test('a negative rate shows as entered and carries nothing', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, rateField(4), '-1');
            const grid = await gridState(page);
            assert.deepEqual([grid[4].rate, grid[4].explicit], ['-1', true]);
            assert.ok(grid.slice(5).every((c) => c.rate === '' && !c.explicit));
            const chart = await chartState(page);
            assert.ok(chart.datasets.every((d) => d.data.every((v) => v === 0)));
        });
    });
});

describe('what a field shows', () => {
    test('text typed stays as typed while focused and is rewritten once the focus has left', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, rateField(3), '0.50');
            await typeInto(page, bolusField(1), '2.50');
            assert.equal(await page.inputValue(bolusField(1)), '2.50');
            assert.equal(await page.inputValue(rateField(3)), '0.5', 'rewritten by the bolus keystrokes');
            await typeInto(page, '#patientName', 'X');
            assert.equal(await page.inputValue(bolusField(1)), '2.5');
            assert.equal(await page.inputValue(rateField(4)), '0.5');
        });
    });

    test('a bolus feeds the curves; 0 shows empty; a negative bolus is shown and ignored', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '35');
            let chart = await chartState(page);
            const minutes = [0, 5, 10, 30, 60, 120, 300];
            assert.deepEqual(seriesAt(chart, 'Domino (1982)', minutes), [4209, 416, 273, 78, 41, 31, 16]);
            assert.deepEqual(seriesAt(chart, 'Clements (1981)', minutes), [294, 254, 221, 136, 82, 51, 25]);
            assert.deepEqual(seriesAt(chart, 'Kamp (2020)', minutes), [1556, 584, 285, 111, 69, 44, 20]);
            assert.equal(chart.yMax, 4630);
            assert.equal(chart.drawnYMax, 4630);
            assert.equal(Object.keys(chart.zones).length, 7);
            assert.deepEqual(chart.zones.zone_6, { yMin: 1000, yMax: 4630, label: 'Excessif', fill: '#bb3737', textColor: '#ffffff' });

            await typeInto(page, bolusField(0), '0');
            await typeInto(page, bolusField(2), '-5');
            await typeInto(page, '#patientName', 'Y');
            const grid = await gridState(page);
            assert.equal(grid[0].bolus, '');
            assert.equal(grid[2].bolus, '-5');
            chart = await chartState(page);
            assert.ok(chart.datasets.every((d) => d.data.every((v) => v === 0)));
            assert.equal(chart.yMax, 50);
        });
    });

    test('an entry at the last point changes only the last point', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, rateField(60), '1');
            const chart = await chartState(page);
            assert.deepEqual(seriesAt(chart, 'Domino (1982)', [290, 295, 300]), [0, 0, 174]);
            await typeInto(page, rateField(60), '');
            await typeInto(page, bolusField(60), '35');
            assert.deepEqual(seriesAt(await chartState(page), 'Domino (1982)', [295, 300]), [0, 4209]);
        });
    });
});

describe('absurd entries', () => {
    // Doses so large that concentrations overflow: the page must stay alive
    // with a finite axis, and show what was typed.
    const cases = [
        ['rate 1e306 at 10 min', rateField(2), '1e306', (grid) => grid[3].rate === '1e+306'],
        ['rate 1e308 at 10 min', rateField(2), '1e308', (grid) => grid[60].rate === '1e+308'],
        ['bolus 1e308 at 0 min', bolusField(0), '1e308', (grid) => grid[0].bolus === '1e308'],
    ];
    for (const [name, field, text, shows] of cases) {
        test(name, async () => {
            await withWorkspace(suite, async (page) => {
                await typeInto(page, field, text);
                const chart = await chartState(page);
                assert.ok(Number.isFinite(chart.yMax) && chart.yMax >= 50, String(chart.yMax));
                assert.equal(chart.drawnYMax, chart.yMax);
                assert.ok(shows(await gridState(page)));
                await typeInto(page, field, '');
                assert.equal((await chartState(page)).yMax, 50);
            });
        });
    }

    // The field takes 32 characters, and a commit past the longest interval
    // whose times are all exact whole minutes is clamped to it, and says so:
    // no time overflows to Infinity any more.
    test('an interval so long that the times would overflow is clamped, and said', async () => {
        await withWorkspace(suite, async (page) => {
            const longest = Math.floor(Number.MAX_SAFE_INTEGER / 60);
            await typeInto(page, '#timerInput', `1${'0'.repeat(307)}`);
            assert.equal((await page.inputValue('#timerInput')).length, 32);
            await page.press('#timerInput', 'Enter');
            assert.equal(await page.inputValue('#timerInput'), String(longest));
            assert.equal(await textOf(page, '#resolutionNote'), `Intervalles (min) : au plus ${longest} ; ${longest} utilisé.`);
            await typeInto(page, rateField(1), '1');
            const chart = await chartState(page);
            assert.equal(chart.labels.length, 61);
            assert.equal(chart.labels[1], `${longest}'`);
            assert.equal(chart.labels[60], `${longest * 60}'`);
            assert.ok(Number.isFinite(chart.yMax), String(chart.yMax));
            assert.equal(await textOf(page, '#totalTimespanDisplay'), `Durée totale : ${longest * 60} min`);
        });
    });
});

describe('reset', () => {
    test('clears every dose and keeps everything else', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, '#patientName', 'DUPONT Jean');
            await typeInto(page, '#patientWeight', '80');
            await page.selectOption('#infusionUnitSelect', 'mg_h');
            await page.click('#btnRac');
            await page.click('text=Clements et al. (1981)');
            await typeInto(page, '#timerInput', '10');
            await page.press('#timerInput', 'Enter');
            await typeInto(page, bolusField(0), '35');
            await typeInto(page, rateField(2), '70');
            await typeInto(page, rateField(5), '0');

            await page.click('#btnRaz');

            const grid = await gridState(page);
            assert.equal(grid.length, 61);
            assert.ok(grid.every((c) => c.bolus === '' && c.rate === '' && !c.explicit));
            const chart = await chartState(page);
            assert.deepEqual(
                chart.datasets.map((d) => d.label),
                ['Domino (1982)', 'Kamp (2020)'],
            );
            assert.ok(chart.datasets.every((d) => d.data.every((v) => v === 0)));
            assert.equal(chart.labels[60], "600'");
            assert.deepEqual(Object.values(chart.zones).map((z) => [z.yMin, z.yMax]), [
                [0, 20],
                [20, 50],
            ]);
            assert.equal(await page.inputValue('#patientName'), 'DUPONT Jean');
            assert.equal(await page.inputValue('#patientWeight'), '80');
            assert.equal(await page.inputValue('#infusionUnitSelect'), 'mg_h');
            assert.equal(await page.inputValue('#timerInput'), '10');
            assert.equal(await page.isChecked('#chkClements'), false);
            assert.equal(await textOf(page, '#totalTimespanDisplay'), 'Durée totale : 600 min');
        });
    });
});

describe('timeline resolution', () => {
    // [field, typed, how it is committed, field text after, points, last label,
    // total, doses kept]. A commit that changes neither value keeps the doses,
    // and so does a new timeline that has points at 5 and 10 min; arrow keys
    // never step a resolution field.
    const commits = [
        ['#timerInput', '0', 'Enter', '5', 61, "300'", 300, true],
        ['#timerInput', '', 'Tab', '5', 61, "300'", 300, true],
        ['#timerInput', '05', 'Enter', '5', 61, "300'", 300, true],
        ['#timerInput', '1.5', 'Enter', '15', 61, "900'", 900, false],
        ['#timerInput', '-3', 'Enter', '3', 61, "180'", 180, false],
        ['#timerInput', '1000', 'Tab', '1000', 61, "60000'", 60000, false],
        ['#timespanInput', '600', 'Enter', '500', 501, "2500'", 2500, true],
        ['#timespanInput', '007', 'Enter', '7', 8, "35'", 35, true],
        ['#timespanInput', '0', 'Tab', '60', 61, "300'", 300, true],
        ['#timerInput', 'ArrowUp', 'arrow', '5', 61, "300'", 300, true],
        ['#timespanInput', 'ArrowDown', 'arrow', '60', 61, "300'", 300, true],
    ];
    for (const [field, typed, commit, shown, points, lastLabel, total, kept] of commits) {
        test(`${field} ${typed === 'ArrowUp' || typed === 'ArrowDown' ? typed : JSON.stringify(typed)} then ${commit}: ${shown}, ${points} points, doses ${kept ? 'kept' : 'discarded'}`, async () => {
            await withWorkspace(suite, async (page) => {
                await typeInto(page, bolusField(1), '35');
                await typeInto(page, rateField(2), '1');
                const before = await chartState(page);
                if (commit === 'arrow') {
                    await page.focus(field);
                    await page.keyboard.press(typed);
                    await page.keyboard.press('Enter');
                } else {
                    await typeInto(page, field, typed);
                    await page.press(field, commit);
                }
                assert.equal(await page.inputValue(field), shown);
                const grid = await gridState(page);
                assert.equal(grid.length, points);
                const chart = await chartState(page);
                if (kept) {
                    assert.equal(grid[1].bolus, '35');
                    assert.deepEqual([grid[2].rate, grid[2].explicit, grid[3].rate, grid[3].explicit], ['1', true, '1', false]);
                    // The same curves over the points both timelines have.
                    const common = Math.min(points, before.labels.length);
                    const shared = (datasets) => datasets.map(({ data, ...look }) => ({ ...look, data: data.slice(0, common) }));
                    assert.deepEqual(shared(chart.datasets), shared(before.datasets));
                } else {
                    assert.ok(grid.every((c) => c.bolus === '' && c.rate === '' && !c.explicit), 'doses discarded');
                    assert.ok(chart.datasets.every((d) => d.data.every((v) => v === 0)));
                }
                assert.equal(chart.labels.length, points);
                assert.equal(chart.labels.at(-1), lastLabel);
                assert.equal(grid.at(-1).head, `${lastLabel.slice(0, -1)} min`);
                assert.ok(chart.datasets.every((d) => d.data.length === points));
                assert.equal(await textOf(page, '#totalTimespanDisplay'), `Durée totale : ${total} min`);
                assert.equal(await textOf(page, '[data-i18n="timeline.title"]'), `Saisie Chronologique Doses & Perfusion (0 - ${total} min)`);
            });
        });
    }

    test('typing filters to digits without recomputing', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(1), '35');
            await typeInto(page, '#timespanInput', '-1e2');
            assert.equal(await page.inputValue('#timespanInput'), '12');
            assert.equal((await gridState(page)).length, 61, 'nothing rebuilt before the commit');
            assert.equal(await page.inputValue(bolusField(1)), '35');
        });
    });

    test('the grid at 501 points keeps working', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, '#timerInput', '1');
            await page.press('#timerInput', 'Enter');
            await typeInto(page, '#timespanInput', '500');
            await page.press('#timespanInput', 'Enter');
            await typeInto(page, rateField(10), '1');
            const grid = await gridState(page);
            assert.equal(grid.length, 501);
            assert.equal(grid[500].head, '500 min');
            assert.equal(grid[500].rate, '1');
            assert.equal(await textOf(page, '#totalTimespanDisplay'), 'Durée totale : 500 min');
        });
    });
});

describe('columns out of view after keystrokes', () => {
    // At 501 points a new rate changes the text of every later column; the
    // columns out of view may get theirs a moment later, but never later
    // than the user can see them.
    test('a column scrolled into view right after a key already shows the new carried rate', async () => {
        await withWorkspace(suite, async (page) => {
            await setResolution(page, 1, 500);
            await typeInto(page, rateField(10), '1');
            assert.equal((await gridState(page))[480].rate, '1');
            // What the far field holds when the scroll reaches the page, and in
            // the frame drawn after it.
            await page.evaluate(() => {
                const grid = document.getElementById('timelineGrid');
                const far = grid.querySelector('[data-field="perfRate"][data-idx="480"]');
                window.__seen = [];
                grid.addEventListener('scroll', () => {
                    window.__seen.push({ at: 'scroll', value: far.value });
                    requestAnimationFrame(() => window.__seen.push({ at: 'frame', value: far.value }));
                });
            });
            const box = await page.locator('#timelineGrid').boundingBox();
            await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
            await page.locator(rateField(10)).press('Control+A');
            await page.locator(rateField(10)).press('3');
            // The chart and the columns in view have followed the key.
            await page.mainFrame().waitForFunction(() => !document.querySelector('main[aria-busy="true"]'), undefined, { polling: 'raf' });
            const gridBusy = () => document.getElementById('timelineGrid').getAttribute('aria-busy') === 'true';
            assert.equal(await page.mainFrame().evaluate(gridBusy), true, 'the scroll comes before the grid has written every column');
            await page.mouse.wheel(40000, 0);
            const seen = await page.mainFrame().waitForFunction(() => window.__seen.find((s) => s.at === 'frame') && window.__seen);
            assert.ok(
                (await seen.jsonValue()).every((s) => s.value === '3'),
                JSON.stringify(await seen.jsonValue()),
            );
            assert.ok((await gridState(page)).slice(11).every((c) => c.rate === '3' && !c.explicit));
        });
    });
});

describe('language switch', () => {
    test('keeps every dose and relabels captions, headings, bands and totals', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '35');
            await typeInto(page, rateField(2), '1');
            const before = await chartState(page);

            await page.selectOption('#selectLang', 'en');
            await page.waitForFunction(() => document.documentElement.lang === 'en');
            let grid = await gridState(page);
            assert.deepEqual(grid[0].captions, ['Bolus (mg)', 'Infusion rate']);
            assert.deepEqual([grid[0].bolus, grid[2].rate, grid[2].explicit, grid[3].rate, grid[3].explicit], ['35', '1', true, '1', false]);
            let chart = await chartState(page);
            assert.deepEqual(chart.datasets, before.datasets);
            assert.equal(chart.zones.zone_0.label, 'Inactive');
            assert.deepEqual(chart.titles, ['Cp (ng/mL)', 'Temps (minutes)']);
            assert.equal(await textOf(page, '#totalTimespanDisplay'), 'Total duration: 300 min');
            assert.equal(await textOf(page, '[data-i18n="timeline.title"]'), 'Chronological Doses & Infusion Entry (0 - 300 min)');
            assert.equal(await textOf(page, '[data-i18n="calculator.title"]'), 'Calculator & Dose Conversions');
            assert.equal(await page.getAttribute('#patientName', 'placeholder'), 'e.g. SMITH John');
            assert.equal(await textOf(page, '[data-i18n="app.version"]'), 'v1.0.0 • Dr Ostravin');

            await page.selectOption('#selectLang', 'cn');
            await page.waitForFunction(() => document.documentElement.lang === 'cn');
            assert.equal(await textOf(page, '[data-i18n="models.title"]'), '📈 药代动力学模型');
            assert.equal(await textOf(page, '[data-i18n="timeline.title"]'), '⏱️ 给药与输注按时间录入 (0 - 300 min)');
            grid = await gridState(page);
            assert.deepEqual(grid[0].captions, ['负荷剂量 (mg)', '输注速率']);

            await page.selectOption('#selectLang', 'fr');
            await page.waitForFunction(() => document.documentElement.lang === 'fr');
            assert.equal(await textOf(page, '[data-i18n="models.title"]'), 'Modèles Pharmacocinétiques');
            assert.equal(await textOf(page, '[data-i18n="timeline.title"]'), 'Saisie Chronologique Doses & Perfusion (0 - 300 min)');
            chart = await chartState(page);
            assert.equal(chart.zones.zone_6.label, 'Excessif');
            assert.deepEqual(chart.datasets, before.datasets);
            grid = await gridState(page);
            assert.deepEqual([grid[0].bolus, grid[2].rate, grid[60].rate], ['35', '1', '1']);
        });
    });

    test('two quick switches end in the language chosen last', async () => {
        await withWorkspace(suite, async (page) => {
            let releaseEnglish;
            const englishHeld = new Promise((resolve) => (releaseEnglish = resolve));
            await page.route('**/locales/en.json', async (route) => {
                await englishHeld;
                await route.continue();
            });
            await page.selectOption('#selectLang', 'en');
            await page.selectOption('#selectLang', 'cn');
            await page.waitForFunction(() => document.documentElement.lang === 'cn');
            releaseEnglish();
            await page.waitForTimeout(300);
            assert.equal(await page.getAttribute('html', 'lang'), 'cn');
            assert.equal(await textOf(page, '[data-i18n="nav.raz"]'), '重置');
            assert.equal(await page.evaluate(() => localStorage.getItem('zavrek_lang')), 'cn');
            assert.deepEqual((await gridState(page))[0].captions, ['负荷剂量 (mg)', '输注速率']);
        });
    });
});
