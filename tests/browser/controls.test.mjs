// The sidebar and header controls: drug mode, weight, infusion unit, model
// choice, theme switch, and the width breakpoints of the layout.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, chartState, rateField, seriesAt, typeInto, withWorkspace, zoneSpans } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const modeLook = (page) =>
    page.evaluate(() =>
        ['btnEsk', 'btnRac'].map((id) => {
            const style = getComputedStyle(document.getElementById(id));
            return [style.backgroundColor, style.color];
        }),
    );

describe('drug mode', () => {
    test('switching leaves every Cp and the axis as they were and swaps the bands', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '10');
            await typeInto(page, rateField(4), '0.3');
            const esketamine = await chartState(page);
            assert.equal(esketamine.yMax, 1324);
            assert.deepEqual(zoneSpans(esketamine), [
                ['zone_0', 0, 10],
                ['zone_1', 10, 50],
                ['zone_2', 50, 150],
                ['zone_3', 150, 350],
                ['zone_4', 350, 500],
                ['zone_5', 500, 1000],
                ['zone_6', 1000, 1324],
            ]);

            await page.click('#btnRac');
            const racemic = await chartState(page);
            assert.deepEqual(racemic.datasets, esketamine.datasets);
            assert.equal(racemic.yMax, esketamine.yMax);
            assert.deepEqual(zoneSpans(racemic), [
                ['zone_0', 0, 20],
                ['zone_1', 20, 100],
                ['zone_2', 100, 300],
                ['zone_3', 300, 700],
                ['zone_4', 700, 1000],
                ['zone_5', 1000, 1324],
            ]);
            assert.deepEqual(await modeLook(page), [
                ['rgba(0, 0, 0, 0)', 'rgb(148, 163, 184)'],
                ['rgb(225, 42, 251)', 'rgb(2, 6, 24)'],
            ]);

            await page.click('#btnRac');
            assert.deepEqual(zoneSpans(await chartState(page)), zoneSpans(racemic), 'pressing the mode in force changes nothing');

            await page.click('#btnEsk');
            const back = await chartState(page);
            assert.deepEqual(back.datasets, esketamine.datasets);
            assert.deepEqual(zoneSpans(back), zoneSpans(esketamine));
            assert.deepEqual(await modeLook(page), [
                ['rgb(254, 154, 0)', 'rgb(2, 6, 24)'],
                ['rgba(0, 0, 0, 0)', 'rgb(148, 163, 184)'],
            ]);
        });
    });

    test('an empty schedule in racemic mode draws 0-20 and 20-50', async () => {
        await withWorkspace(suite, async (page) => {
            await page.click('#btnRac');
            const chart = await chartState(page);
            assert.equal(chart.yMax, 50);
            assert.deepEqual(zoneSpans(chart), [
                ['zone_0', 0, 20],
                ['zone_1', 20, 50],
            ]);
        });
    });
});

describe('patient weight', () => {
    // [typed weight, Domino Cp at 0 min after a 35 mg bolus, warning shown]
    const cases = [
        ['', 4209, false],
        ['0', 4209, false],
        ['70', 4209, false],
        ['29.9', 9854, true],
        ['30', 9822, false],
        ['120', 2455, false],
        ['120.5', 2445, true],
        ['300', 982, true],
        ['-5', 0, true],
    ];
    for (const [typed, domino, warned] of cases) {
        test(`${JSON.stringify(typed)}: Domino ${domino} at 0 min, warning ${warned ? 'shown' : 'hidden'}`, async () => {
            await withWorkspace(suite, async (page) => {
                await typeInto(page, bolusField(0), '35');
                await typeInto(page, '#patientWeight', typed);
                const chart = await chartState(page);
                assert.equal(seriesAt(chart, 'Domino (1982)', [0])[0], domino);
                assert.equal(await page.isVisible('#weightWarning'), warned);
                assert.equal(await page.inputValue('#patientWeight'), typed, 'the field keeps what was typed');
                if (typed === '-5') {
                    assert.ok(chart.datasets.every((d) => d.data.every((v) => v === 0)));
                }
            });
        });
    }

    test('the warning follows each keystroke and reads in amber', async () => {
        await withWorkspace(suite, async (page) => {
            const weight = page.locator('#patientWeight');
            await weight.fill('');
            await weight.pressSequentially('1');
            assert.equal(await page.isVisible('#weightWarning'), true);
            await weight.pressSequentially('00');
            assert.equal(await page.isVisible('#weightWarning'), false);
            await weight.pressSequentially('0');
            assert.equal(await page.isVisible('#weightWarning'), true);
            assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('weightWarning')).color), 'rgb(255, 185, 0)');
        });
    });
});

describe('infusion unit', () => {
    // Kamp, the rate entered at 10 min only, 70 kg.
    const cases = [
        ['mg_kg_h', '1', [162, 230, 412, 709]],
        ['mg_h', '70', [162, 230, 412, 709]],
        ['mg_h', '35', [81, 115, 206, 354]],
        ['mg_kg_h', '0.3', [49, 69, 123, 213]],
        ['mcg_kg_min', '5', [49, 69, 123, 213]],
    ];
    for (const [unit, rate, kamp] of cases) {
        test(`${rate} ${unit}`, async () => {
            await withWorkspace(suite, async (page) => {
                await page.selectOption('#infusionUnitSelect', unit);
                await typeInto(page, rateField(2), rate);
                assert.deepEqual(seriesAt(await chartState(page), 'Kamp (2020)', [10, 15, 60, 300]), kamp);
            });
        });
    }

    test('the grid shows the rate as typed whatever the unit', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, rateField(2), '70');
            await page.selectOption('#infusionUnitSelect', 'mg_h');
            assert.equal(await page.inputValue(rateField(2)), '70');
            assert.equal(await page.inputValue(rateField(9)), '70');
        });
    });
});

describe('model choice', () => {
    test('clicking anywhere on a row toggles its model; all off leaves an empty chart to 50', async () => {
        await withWorkspace(suite, async (page) => {
            await typeInto(page, bolusField(0), '35');
            await page.click('text=Domino et al. (1982)');
            let chart = await chartState(page);
            assert.deepEqual(
                chart.datasets.map((d) => d.label),
                ['Clements (1981)', 'Kamp (2020)'],
            );
            assert.equal(chart.yMax, 1712);

            await page.click('#chkKamp');
            await page.click('text=Clements et al. (1981)');
            chart = await chartState(page);
            assert.deepEqual(chart.datasets, []);
            assert.equal(chart.yMax, 50);
            assert.deepEqual(zoneSpans(chart), [
                ['zone_0', 0, 10],
                ['zone_1', 10, 50],
            ]);
            const legendItems = await page.evaluate(() => Chart.getChart('pkChart').legend.legendItems.length);
            assert.equal(legendItems, 0);

            await page.click('text=Kamp et al. (2020)');
            chart = await chartState(page);
            assert.deepEqual(
                chart.datasets.map((d) => [d.label, d.data[0]]),
                [['Kamp (2020)', 1556]],
            );
        });
    });

    // Keys never start a second of animation frames: a slow machine would
    // fall behind the keyboard. Every other change animates as before.
    test('a mode change redraws the curves rising from the baseline over 1000 ms, ease-out-quart; keys show theirs at once', async () => {
        await withWorkspace(suite, async (page) => {
            const animations = () =>
                page.evaluate(() => {
                    const chart = Chart.getChart('pkChart');
                    const base = chart.scales.y.getPixelForValue(0);
                    return [0, 2].map((datasetIndex) => {
                        const points = chart.getDatasetMeta(datasetIndex).data;
                        return [0, 30, 60].map((i) => {
                            const y = points[i].$animations && points[i].$animations.y;
                            return y && y.active() ? [y._duration, y._easing === Chart.helpers.easingEffects.easeOutQuart, Math.round(y._from - base)] : null;
                        });
                    });
                });
            await typeInto(page, bolusField(0), '35');
            assert.deepEqual(await animations(), [
                [null, null, null],
                [null, null, null],
            ]);
            await page.evaluate(() => (Chart.getChart('pkChart').data.datasets[0].marker = 'shown'));
            await typeInto(page, '#patientName', 'A');
            assert.equal(await page.evaluate(() => Chart.getChart('pkChart').data.datasets[0].marker), 'shown', 'a name leaves the curves alone');

            await page.click('#btnRac');
            for (const perDataset of await animations()) {
                assert.deepEqual(perDataset, [
                    [1000, true, 0],
                    [1000, true, 0],
                    [1000, true, 0],
                ]);
            }
        });
    });

    test('a curve hidden from the legend comes back at the next recompute', async () => {
        await withWorkspace(suite, async (page) => {
            await page.evaluate(() => Chart.getChart('pkChart').hide(0));
            assert.equal(await page.evaluate(() => Chart.getChart('pkChart').isDatasetVisible(0)), false);
            await typeInto(page, bolusField(0), '1');
            assert.equal(await page.evaluate(() => Chart.getChart('pkChart').isDatasetVisible(0)), true);
        });
    });
});

describe('theme switch', () => {
    const themes = [
        ['light', 'rgb(241, 245, 249)', 'rgb(255, 255, 255)', { yTitle: '#334155', legend: '#0f172a', yGrid: 'rgba(51, 65, 85, 0.4)' }],
        ['monokai', 'rgb(39, 40, 34)', 'rgb(45, 46, 39)', { yTitle: '#a6a599', legend: '#f8f8f2', yGrid: 'rgba(117, 113, 94, 0.35)' }],
        ['dark', 'rgb(15, 23, 42)', 'rgba(30, 41, 59, 0.6)', { yTitle: '#94a3b8', legend: '#f8fafc', yGrid: 'rgba(51, 65, 85, 0.4)' }],
    ];
    for (const [theme, page_bg, panel_bg, chartColors] of themes) {
        test(`${theme}: the page and the chart recolour, nothing is recomputed`, async () => {
            await withWorkspace(suite, async (page) => {
                await typeInto(page, rateField(2), '1');
                const before = await chartState(page);
                await page.evaluate(() => (Chart.getChart('pkChart').data.datasets[0].marker = 'same'));
                await page.selectOption('#selectTheme', theme);
                assert.equal(await page.getAttribute('html', 'data-theme'), theme);
                assert.equal(await page.evaluate(() => localStorage.getItem('zavrek_theme')), theme);
                const looks = await page.evaluate(() => [
                    getComputedStyle(document.body).backgroundColor,
                    getComputedStyle(document.getElementById('timelineGrid').parentElement).backgroundColor,
                    getComputedStyle(document.querySelector('[data-field="perfRate"][data-idx="2"]')).color,
                ]);
                assert.deepEqual(looks, [page_bg, panel_bg, 'rgb(162, 244, 253)']);
                const chart = await chartState(page);
                assert.equal(chart.colors.yTitle, chartColors.yTitle);
                assert.equal(chart.colors.xTitle, chartColors.yTitle);
                assert.equal(chart.colors.legend, chartColors.legend);
                assert.equal(chart.colors.yGrid, chartColors.yGrid);
                assert.equal(chart.colors.xGrid, chartColors.yGrid);
                assert.equal(chart.colors.ticks, '#666');
                assert.deepEqual(chart.zones, before.zones);
                assert.equal(await page.evaluate(() => Chart.getChart('pkChart').data.datasets[0].marker), 'same');
                assert.equal(await page.inputValue(rateField(2)), '1');
            });
        });
    }
});

describe('layout', () => {
    const sizes = [
        // [width, height, chart panel height, sidebar beside the chart, header
        // words shown where the toolbar holds them on one line]
        [1280, 800, 450, true, true],
        [1280, 1000, 630, true, true],
        [1100, 800, 450, true, true],
        [900, 800, 450, false, true],
        [600, 800, 450, false, false],
    ];
    for (const [width, height, chartHeight, beside, words] of sizes) {
        test(`${width} x ${height}`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    const layout = await page.evaluate(() => {
                        const aside = document.querySelector('aside').getBoundingClientRect();
                        const panel = document.getElementById('pkChart').closest('section').getBoundingClientRect();
                        const main = document.querySelector('main').getBoundingClientRect();
                        const stripBlock = () => {
                            const strip = document.getElementById('scheduleStrip');
                            return strip.getBoundingClientRect().height + parseFloat(getComputedStyle(strip).marginTop);
                        };
                        // Twelve columns with 24 px gaps inside 24 px of padding.
                        const column = (main.width - 48 - 11 * 24) / 12;
                        return {
                            asideColumns: (aside.width + 24) / (column + 24),
                            beside: panel.left > aside.right,
                            // The panel holds the chart and, under it, the
                            // schedule strip with its margin.
                            chartHeight: panel.height - stripBlock(),
                            words: document.querySelector('[data-i18n="nav.raz"]').getBoundingClientRect().width > 0,
                            // The French texts do not all fit on one line at
                            // these widths: the buttons then show icons alone.
                            compact: document.getElementById('headerRow').classList.contains('toolbar-compact'),
                            icon: document.querySelector('#btnRaz [aria-hidden]').getBoundingClientRect().width > 0,
                        };
                    });
                    assert.equal(Math.round(layout.chartHeight), chartHeight);
                    assert.equal(layout.beside, beside);
                    assert.equal(layout.words, words && !layout.compact);
                    assert.equal(layout.icon, true);
                    if (width >= 1024) {
                        assert.equal(Math.round(layout.asideColumns * 100) / 100, width >= 1280 ? 2 : 3);
                    }
                },
                { viewport: { width, height } },
            );
        });
    }
});
