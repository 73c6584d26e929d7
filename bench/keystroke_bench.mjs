// Cost of one keystroke in a grid rate field, in Chromium against the
// development server: the input event's handler from start to end (three
// models, chart update, grid restyle, control table), at the default 61
// points and at the largest timeline, 501 points (interval 1, count 500).
//
//   node bench/keystroke_bench.mjs [keystrokes per size]
//
// Real key presses go to the rate field at 10 min, each replacing its digit,
// so every later carried field gets new text: the worst case for the grid.
// They are spaced like fast typing, so the chart's animation frames run in
// between as they would. The browser's own trace times each input event's
// dispatch: wall time, and the renderer thread's CPU time, which stays
// meaningful when other work shares the machine. A last run of synthetic input
// events splits the handler's time between its parts.
import { startSuite } from '../tests/browser/harness.mjs';
import { RATE_FIELD, typeDigits } from './digit_keys.mjs';
import { setResolution } from '../tests/browser/workspace.mjs';
import { keystrokeSplit } from './keystroke_split.mjs';

const KEYSTROKES = Number(process.argv[2]) || 120;
const BUDGET_MS = 8;
const FRAME_MS = 1000 / 60;

function inputDispatches(trace) {
    const events = JSON.parse(trace.toString('utf8')).traceEvents;
    return events
        .filter((e) => e.name === 'EventDispatch' && e.ph === 'X' && e.args && e.args.data && e.args.data.type === 'input')
        .map((e) => ({ wall: e.dur / 1000, cpu: (e.tdur ?? e.dur) / 1000 }));
}

function summarise(samples) {
    const sorted = [...samples].sort((a, b) => a - b);
    const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
    return { median: at(0.5), p90: at(0.9), max: sorted.at(-1) };
}

const fmt = (ms) => `${ms.toFixed(2)} ms`;

const suite = await startSuite();
try {
    const results = [];
    for (const [points, interval, count] of [
        [61, 5, 60],
        [501, 1, 500],
    ]) {
        const { page, context } = await suite.open();
        await setResolution(page, interval, count);
        const fields = await page.locator('#timelineGrid [data-field="perfRate"]').count();
        if (fields !== points) {
            throw new Error(`expected ${points} columns, found ${fields}`);
        }
        await typeDigits(page, 20); // lets the JIT settle before anything is recorded
        await suite.browser.startTracing(page, { categories: ['devtools.timeline'] });
        await typeDigits(page, KEYSTROKES);
        const dispatches = inputDispatches(await suite.browser.stopTracing());
        if (dispatches.length < KEYSTROKES) {
            throw new Error(`traced ${dispatches.length} input events for ${KEYSTROKES} keystrokes`);
        }
        const split = await page.evaluate(keystrokeSplit, { selector: RATE_FIELD, count: 60 });
        results.push({
            points,
            wall: summarise(dispatches.map((d) => d.wall)),
            cpu: summarise(dispatches.map((d) => d.cpu)),
            split,
        });
        await context.close();
    }

    console.log(`keystroke in a rate field, ${KEYSTROKES} keystrokes per size, Chromium ${suite.browser.version()}`);
    for (const { points, wall, cpu, split } of results) {
        console.log(`\n${points} points, input handler`);
        for (const [name, s] of [
            ['wall time', wall],
            ['CPU time ', cpu],
        ]) {
            console.log(
                `  ${name}: median ${fmt(s.median)}, p90 ${fmt(s.p90)}, max ${fmt(s.max)}` +
                    `  -> median ${(s.median / BUDGET_MS).toFixed(2)} of the 8 ms budget, ${(s.median / FRAME_MS).toFixed(2)} of a 16.7 ms frame`,
            );
        }
        console.log(
            `  mean split (wall): input handler ${fmt(split.input)}; views ${fmt(split.views)}: chart update ${fmt(split.chart)},` +
                ` the rest (grid, control table, summary) ${fmt(split.rest)}; then style and layout ${fmt(split.layout)}`,
        );
    }
} finally {
    await suite.stop();
}
