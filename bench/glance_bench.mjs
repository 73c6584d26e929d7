// What the band times, the fall below a level and the fitted Y scale add to a
// keystroke at the largest timeline (501 points: interval 1, count 500), in
// Chromium against the development server. The case: 35 mg at 0 min and a
// rate typed at 10 min, stopped at 200 min, so the curves cross every band.
// Each keystroke is a synthetic input event in the rate field at 10 min,
// followed at once by the views it asks for (the page's own flush): models,
// chart, grid, control table, summary and band times. The two Y scales take
// turns, five keys at a time, so that whatever else the machine does weighs on
// both alike; medians are shown.
//
//   node bench/glance_bench.mjs [keystrokes per scale]
//
// For the figure before these features, run the same file against a
// development server built from the earlier commit, named in
// ZAVREK_DEVSERVER: it has no Y-scale selector and draws the whole case,
// without band times.
import { startSuite } from '../tests/browser/harness.mjs';
import { setResolution } from '../tests/browser/workspace.mjs';

const KEYSTROKES = Number(process.argv[2]) || 100;
const FIELD = '#timelineGrid [data-field="perfRate"][data-idx="10"]';

// Runs in the page: `count` keystrokes per scale, in turns of five.
async function measure({ selector, count }) {
    const app = await import('/js/app.js');
    const chart = Chart.getChart('pkChart');
    chart.options.animation = false;
    const select = document.getElementById('selectChartScale');
    const field = document.querySelector(selector);
    field.focus();
    const scales = select ? ['whole', 'fit'] : ['whole'];
    const times = Object.fromEntries(scales.map((scale) => [scale, []]));
    let digit = 1;
    const keystroke = () => {
        field.value = String(1 + (digit++ % 9));
        const start = performance.now();
        field.dispatchEvent(new Event('input', { bubbles: true }));
        app.flushSimulation();
        return performance.now() - start;
    };
    for (let i = 0; i < 20; i++) {
        keystroke(); // lets the JIT settle before anything is recorded
    }
    for (let done = 0; done < count; done += 5) {
        for (const scale of scales) {
            if (select && select.value !== scale) {
                select.value = scale;
                select.dispatchEvent(new Event('change'));
            }
            for (let k = 0; k < 5; k++) {
                times[scale].push(keystroke());
            }
        }
    }
    const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
    return Object.fromEntries(scales.map((scale) => [scale, median(times[scale])]));
}

const suite = await startSuite();
try {
    const { page, context } = await suite.open();
    await setResolution(page, 1, 500);
    await page.locator('#timelineGrid [data-field="bolusMg"][data-idx="0"]').fill('35');
    await page.locator('#timelineGrid [data-field="perfRate"][data-idx="200"]').fill('0');
    const medians = await page.evaluate(measure, { selector: FIELD, count: KEYSTROKES });
    console.log(`keystroke and its views at 501 points, ${KEYSTROKES} keystrokes per scale, Chromium ${suite.browser.version()}`);
    for (const [scale, ms] of Object.entries(medians)) {
        console.log(`  ${scale}: median ${ms.toFixed(2)} ms`);
    }
    await context.close();
} finally {
    await suite.stop();
}
