// Cost of one keystroke in a grid rate field, in Chromium against the
// development server: from the input event to the end of its handler (three
// models, chart update, grid restyle, control table), at the default 61
// points and at the largest timeline, 501 points (interval 1, count 500).
//
//   node bench/keystroke_bench.mjs [keystrokes per size]
//
// Each keystroke changes the rate at 10 min, so every later carried field has
// new text: the worst case for the grid rewrite. Keystrokes are spaced like
// fast typing so the chart's animation frames run in between, as they would.
import { startSuite } from '../tests/browser/harness.mjs';

const KEYSTROKES = Number(process.argv[2]) || 150;
const BUDGET_MS = 8;
const FRAME_MS = 1000 / 60;

async function setResolution(page, interval, count) {
    for (const [id, value] of [
        ['#timerInput', interval],
        ['#timespanInput', count],
    ]) {
        await page.fill(id, String(value));
        await page.press(id, 'Enter');
    }
}

// Runs inside the page. Returns per-keystroke handler times, and the same
// plus the style and layout work the browser does before the next frame.
function measureKeystrokes({ count, gapMs }) {
    const field = document.querySelector('#timelineGrid [data-field="perfRate"][data-idx="10"]');
    field.focus();
    const handler = [];
    const withLayout = [];
    const pause = () => new Promise((resolve) => setTimeout(resolve, gapMs));
    return (async () => {
        for (let i = 0; i < count; i++) {
            await pause();
            field.value = String(1 + (i % 9));
            const start = performance.now();
            field.dispatchEvent(new Event('input', { bubbles: true }));
            const handled = performance.now();
            void document.body.offsetHeight; // forces the pending style and layout
            const laidOut = performance.now();
            handler.push(handled - start);
            withLayout.push(laidOut - start);
        }
        return { handler, withLayout };
    })();
}

// Mean spacing of animation frames while the chart animates after one
// keystroke: about 16.7 ms means the animation keeps up with a 60 Hz screen.
function measureAnimationFrames() {
    const field = document.querySelector('#timelineGrid [data-field="perfRate"][data-idx="10"]');
    field.value = '3';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    return new Promise((resolve) => {
        const stamps = [];
        const tick = (now) => {
            stamps.push(now);
            if (stamps.length < 40) {
                requestAnimationFrame(tick);
            } else {
                const gaps = stamps.slice(1).map((t, i) => t - stamps[i]);
                resolve(gaps.reduce((a, b) => a + b, 0) / gaps.length);
            }
        };
        requestAnimationFrame(tick);
    });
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
        // Warm-up: lets the JIT settle before anything is recorded.
        await page.evaluate(measureKeystrokes, { count: 30, gapMs: 5 });
        const { handler, withLayout } = await page.evaluate(measureKeystrokes, { count: KEYSTROKES, gapMs: 40 });
        const frameGap = await page.evaluate(measureAnimationFrames);
        results.push({ points, handler: summarise(handler), withLayout: summarise(withLayout), frameGap });
        await context.close();
    }

    console.log(`keystroke in a rate field, ${KEYSTROKES} keystrokes per size, Chromium ${suite.browser.version()}`);
    for (const { points, handler, withLayout, frameGap } of results) {
        console.log(`\n${points} points`);
        console.log(
            `  handler:                median ${fmt(handler.median)}, p90 ${fmt(handler.p90)}, max ${fmt(handler.max)}` +
                `  -> ${(handler.median / BUDGET_MS).toFixed(2)} of the 8 ms budget, ${(handler.median / FRAME_MS).toFixed(2)} of a 16.7 ms frame`,
        );
        console.log(
            `  handler + style/layout: median ${fmt(withLayout.median)}, p90 ${fmt(withLayout.p90)}, max ${fmt(withLayout.max)}` +
                `  -> ${(withLayout.median / FRAME_MS).toFixed(2)} of a frame`,
        );
        console.log(`  animation frames after a keystroke: one every ${fmt(frameGap)} on average`);
    }
} finally {
    await suite.stop();
}
