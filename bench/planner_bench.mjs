// What the schedule strip and the target lines add to a keystroke at 501
// points, in Chromium against the development server, in one run: two pages
// with the same schedule (two plans applied through the dialog by key
// presses, Domino 150 ng/mL over 0-200 min and Kamp 300 ng/mL over
// 250-450 min), one as the workspace was before the planner (no target, no
// strip: its canvas swapped for an empty box of the same size, so the chart
// keeps its size) and one with both.
//
//   node bench/planner_bench.mjs [keystrokes per block]
//
// Each keystroke is a synthetic input event in the rate field at 10 min,
// then the views it asked for, shown at once (as the next frame would):
// the handler (rows and models), the views (chart, strip, grid, table) and
// their sum are timed in the page. Blocks alternate between the pages so
// that whatever else the machine does falls on both.
import { startSuite } from '../tests/browser/harness.mjs';
import { setResolution } from '../tests/browser/workspace.mjs';

const PER_BLOCK = Number(process.argv[2]) || 10;
const BLOCKS = 24;
const FIELD = '#timelineGrid [data-field="perfRate"][data-idx="10"]';
const PLANS = [
    { target: '150', model: null, from: '0', to: '200' },
    { target: '300', model: 'K', from: '250', to: '450' },
];

async function planByKeys(page, { target, model, from, to }) {
    await page.click('#patientWeight');
    await page.keyboard.press('Control+t');
    await page.waitForFunction(() => document.activeElement.id === 'planTarget');
    await page.keyboard.type(target);
    if (model) {
        await page.keyboard.press('Shift+Tab');
        await page.keyboard.type(model);
        await page.keyboard.press('Tab');
    }
    for (const value of [from, to]) {
        await page.keyboard.press('Tab');
        await page.keyboard.press('Control+a');
        await page.keyboard.type(value);
    }
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('targetPlanner').classList.contains('pointer-events-none'));
}

// Runs in the page: `count` keystrokes, each timed as handler and views.
async function timeKeystrokes({ selector, count, offset }) {
    const app = await import('/js/app.js');
    const field = document.querySelector(selector);
    field.focus();
    const samples = [];
    for (let i = 0; i < count; i++) {
        field.value = String(1 + ((i + offset) % 9));
        const start = performance.now();
        field.dispatchEvent(new Event('input', { bubbles: true }));
        const handled = performance.now();
        app.flushSimulation();
        const shown = performance.now();
        samples.push({ handler: handled - start, views: shown - handled, total: shown - start });
    }
    return samples;
}

// Runs in the page: the strip drawn alone `count` times from the schedule in
// the grid, as each keystroke's views draw it.
async function timeStrip({ count }) {
    const { processTimelineEvents } = await import('/js/pkCore.js');
    const { showScheduleStrip } = await import('/js/chart/scheduleStrip.js');
    const rows = [...document.querySelectorAll('#timelineGrid .tl-col')].map((column, point) => {
        const rate = column.querySelector('[data-field="perfRate"]').value;
        return { time: point, bolusMg: Number(column.querySelector('[data-field="bolusMg"]').value) || 0, perfRate: rate === '' ? null : Number(rate) };
    });
    const timeline = processTimelineEvents(rows);
    const chart = Chart.getChart('pkChart');
    const unit = document.getElementById('infusionUnitSelect').value;
    const samples = [];
    for (let i = 0; i < count; i++) {
        const start = performance.now();
        showScheduleStrip(chart, timeline, unit);
        samples.push(performance.now() - start);
    }
    return samples;
}

async function preparePage(suite, withStrip) {
    const { page, context } = await suite.open();
    await setResolution(page, 1, 500);
    for (const plan of PLANS) {
        await planByKeys(page, plan);
    }
    const targets = await page.locator('#targetList li').count();
    if (targets !== 2) {
        throw new Error(`expected two targets, found ${targets}`);
    }
    if (!withStrip) {
        for (let i = 0; i < 2; i++) {
            await page.click('#targetList li:first-child button');
        }
        await page.evaluate(() => {
            const strip = document.getElementById('scheduleStrip');
            const box = document.createElement('div');
            box.style.height = `${strip.offsetHeight}px`;
            box.style.marginTop = getComputedStyle(strip).marginTop;
            box.style.flex = 'none';
            strip.replaceWith(box);
        });
    }
    const lines = await page.evaluate(() => Chart.getChart('pkChart').config.options.plugins.targetLines.segments.length);
    if (lines !== (withStrip ? 2 : 0)) {
        throw new Error(`expected ${withStrip ? 2 : 0} target lines, found ${lines}`);
    }
    // Lets the JIT settle before anything is kept.
    await page.evaluate(timeKeystrokes, { selector: FIELD, count: 20, offset: 0 });
    return { page, context };
}

const stats = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return { median: sorted[Math.floor(sorted.length / 2)], p90: sorted[Math.floor(sorted.length * 0.9)], mean: values.reduce((a, b) => a + b, 0) / values.length };
};
const fmt = (ms) => `${ms.toFixed(2)} ms`;

const suite = await startSuite();
try {
    const pages = { today: await preparePage(suite, false), planned: await preparePage(suite, true) };
    const samples = { today: [], planned: [] };
    for (let block = 0; block < BLOCKS; block++) {
        for (const name of block % 2 === 0 ? ['today', 'planned'] : ['planned', 'today']) {
            samples[name].push(...(await pages[name].page.evaluate(timeKeystrokes, { selector: FIELD, count: PER_BLOCK, offset: block })));
        }
    }
    console.log(`keystroke at 501 points, ${BLOCKS * PER_BLOCK} keystrokes per page in alternating blocks, Chromium ${suite.browser.version()}`);
    const summary = {};
    for (const [name, label] of [
        ['today', 'without strip and targets'],
        ['planned', 'with strip and two targets'],
    ]) {
        console.log(`\n${label}`);
        summary[name] = {};
        for (const part of ['handler', 'views', 'total']) {
            const s = stats(samples[name].map((sample) => sample[part]));
            summary[name][part] = s;
            console.log(`  ${part.padEnd(7)}: median ${fmt(s.median)}, p90 ${fmt(s.p90)}, mean ${fmt(s.mean)}`);
        }
    }
    const strip = stats(await pages.planned.page.evaluate(timeStrip, { count: 200 }));
    console.log(`\nthe strip drawn alone (501 points, two boluses, 451 rates): median ${fmt(strip.median)}, p90 ${fmt(strip.p90)}, mean ${fmt(strip.mean)}`);
    console.log(`  that is ${((strip.median / summary.today.total.median) * 100).toFixed(2)} % of the median keystroke without it`);
    const added = (part) => summary.planned[part].median / summary.today[part].median - 1;
    console.log(
        `\nadded by the strip and the targets (medians): handler ${(added('handler') * 100).toFixed(1)} %, ` +
            `views ${(added('views') * 100).toFixed(1)} %, whole keystroke ${(added('total') * 100).toFixed(1)} % (allowed: 10 %)`,
    );
    for (const { context } of Object.values(pages)) {
        await context.close();
    }
} finally {
    await suite.stop();
}
