// Reading the workspace the way a user sees it: field texts and looks, the
// chart's curves, axis and bands through the page's own chart instance.
import assert from 'node:assert/strict';

export const rateField = (idx) => `#timelineGrid [data-field="perfRate"][data-idx="${idx}"]`;
export const bolusField = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;

// Colour transitions would make computed colours lag behind a keystroke.
export async function withoutTransitions(page) {
    await page.addStyleTag({ content: '*, *::before, *::after { transition: none !important; }' });
}

// Runs `run` on a fresh workspace page of `suite` (transitions off), then
// checks the page raised no script error, and closes it whatever happened.
export async function withWorkspace(suite, run, options) {
    const { page, context, pageErrors } = await suite.open(options);
    try {
        await withoutTransitions(page);
        await run(page);
        assert.deepEqual(pageErrors, []);
    } finally {
        await context.close();
    }
}

// Commits an interval and a number of intervals as a user would, each field
// filled and confirmed with Enter, so the timeline is rebuilt twice.
export async function setResolution(page, interval, count) {
    for (const [id, value] of [
        ['#timerInput', interval],
        ['#timespanInput', count],
    ]) {
        await page.fill(id, String(value));
        await page.press(id, 'Enter');
    }
}

// Types like a user: focus, clear what is there, then key by key.
export async function typeInto(page, selector, text) {
    const field = page.locator(selector);
    await field.fill('');
    if (text !== '') {
        await field.pressSequentially(text);
    }
}

export async function chartState(page) {
    return page.evaluate(() => {
        const chart = Chart.getChart('pkChart');
        const { x, y } = chart.options.scales;
        const boxes = chart.options.plugins.annotation.annotations;
        return {
            labels: [...chart.data.labels],
            datasets: chart.data.datasets.map((d) => ({
                label: d.label,
                data: [...d.data],
                borderColor: d.borderColor,
                borderWidth: d.borderWidth,
                tension: d.tension,
            })),
            yMax: y.max,
            drawnYMax: chart.scales.y.max,
            drawnYMin: chart.scales.y.min,
            zones: Object.fromEntries(
                Object.keys(boxes).map((key) => [
                    key,
                    {
                        yMin: boxes[key].yMin,
                        yMax: boxes[key].yMax,
                        label: boxes[key].label.content,
                        fill: boxes[key].backgroundColor,
                        textColor: boxes[key].label.color,
                    },
                ]),
            ),
            colors: {
                yTitle: y.title.color,
                yGrid: y.grid.color,
                xTitle: x.title.color,
                xGrid: x.grid.color,
                legend: chart.options.plugins.legend.labels.color,
                ticks: y.ticks.color,
            },
            titles: [y.title.text, x.title.text],
        };
    });
}

// One Cp series by legend name, as numbers per category label.
export function seriesAt(chart, name, minutes) {
    const dataset = chart.datasets.find((d) => d.label === name);
    if (!dataset) {
        return undefined;
    }
    return minutes.map((minute) => dataset.data[chart.labels.indexOf(`${minute}'`)]);
}

export function zoneSpans(chart) {
    return Object.entries(chart.zones).map(([key, zone]) => [key, zone.yMin, zone.yMax]);
}

export async function gridState(page) {
    return page.evaluate(() =>
        [...document.querySelectorAll('#timelineGrid > *')].map((column) => {
            const bolus = column.querySelector('[data-field="bolusMg"]');
            const rate = column.querySelector('[data-field="perfRate"]');
            const look = getComputedStyle(rate);
            return {
                head: column.querySelector('.tl-head').textContent,
                captions: [...column.querySelectorAll('.tl-caption')].map((c) => c.textContent),
                bolus: bolus.value,
                rate: rate.value,
                explicit: look.fontStyle === 'normal' && look.fontWeight === '700',
                rateColor: look.color,
            };
        }),
    );
}

export async function textOf(page, selector) {
    return page.locator(selector).first().textContent();
}

export async function storedValue(page, key) {
    return page.evaluate((k) => localStorage.getItem(k), key);
}

export const MODEL_NAMES = ['Domino (1982)', 'Clements (1981)', 'Kamp (2020)'];

// The figure cells of a summary table (`#caseSummary`, `#caseBandTimes`): what
// each says and, from its data attributes, what it is.
export function summaryCells(page, tableSelector) {
    return page.$$eval(`${tableSelector} td[data-metric]`, (cells) =>
        cells.map((cell) => ({
            model: cell.dataset.model,
            metric: cell.dataset.metric,
            scenario: cell.dataset.scenario,
            value: cell.dataset.value === undefined ? null : Number(cell.dataset.value),
            text: cell.textContent,
        })),
    );
}

// The one cell of `cells` for this model, metric and scenario.
export function cellOf(cells, model, metric, scenario = 'current') {
    const found = cells.filter((cell) => cell.model === model && cell.metric === metric && cell.scenario === scenario);
    assert.equal(found.length, 1, `one ${scenario} ${model} ${metric} cell`);
    return found[0];
}
