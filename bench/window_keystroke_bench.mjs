// One keystroke in a grid rate field of the real window, under X:
//
//   node bench/window_keystroke_bench.mjs [--keys N] [--program NAME=PATH ...]
//                                        [--variant NAME:VAR=VALUE,...] [--screen WxH]
//
// Starts build/zavrek (and any --program builds, in turns) as users launch it
// but for WebKit's inspector server, which sets the page up and reads it. At
// the default 61 points and at the largest timeline, 501 points, real key
// presses (XTEST, through build/zavrek-bench-screen-sampler) replace the digit
// of the rate at 10 min, with the machine idle and then with one core kept
// busy by another process, and report medians of:
// - key -> chart on screen: from the key reaching the X server to the first
//   change of the chart's pixels on screen (the part of the chart in view,
//   below the sticky header: the field's click scrolls the page);
// - frames on screen per second during the chart's 1000 ms animation: distinct
//   pictures of the chart read from the screen in the second after its first
//   change (a lower bound: the reading itself takes time);
// - animation frames per second in the page: requestAnimationFrame callbacks
//   in that second;
// - the input handler in the page, from its first listener to its last.
// A run of synthetic input events then times the input handler and the views
// that follow it (the chart's update and the rest) and the style and layout
// they leave;
// and one redraw of the chart made in an animation frame is timed to the next
// frame's callback (one 60 Hz frame is 16.7 ms).
// Runs under the current X display, or under its own Xvfb when there is none,
// with a screen of --screen pixels (default 1920x1080; run with DISPLAY unset
// to choose it).
import { spawn } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { parseArgs } from 'node:util';
import {
    BUILD_DIR,
    clickElement,
    makeProfile,
    openZavrek,
    pressKeys,
    sleep,
    typeText,
    waitFor,
} from '../tests/window/harness.mjs';
import { benchPrograms, cleanupContext, median, runUnderOwnDisplayWhenNone, screenDescription } from './programs.mjs';
import { keystrokeSplit } from './keystroke_split.mjs';

const { values: options } = parseArgs({
    options: {
        keys: { type: 'string', default: '9' },
        busy: { type: 'string', default: 'both' },
        program: { type: 'string', multiple: true, default: [] },
        variant: { type: 'string', multiple: true, default: [] },
        screen: { type: 'string', default: '1920x1080' },
    },
});

runUnderOwnDisplayWhenNone(options.screen);

const SAMPLER = path.join(BUILD_DIR, 'zavrek-bench-screen-sampler');
const FIELD = '#timelineGrid [data-field="perfRate"][data-idx="10"]';
const ANIMATION_MS = 1000;
const SETTLE_MS = 1600;
const programs = benchPrograms([{ name: 'zavrek', path: path.join(BUILD_DIR, 'zavrek') }], options, [SAMPLER]);


// Runs inside the page: timestamps of every animation frame and the span of
// every input event's handlers, for the benchmark to read back.
const INSTRUMENT = `(() => {
    const log = (window.__bench = { frames: [], inputs: [] });
    const frame = (at) => { log.frames.push(performance.timeOrigin + at); requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    let start = 0;
    window.addEventListener('input', () => { start = performance.now(); }, true);
    window.addEventListener('input', () => { log.inputs.push(performance.now() - start); }, false);
    return true;
})()`;

function startSampler(pid, rect) {
    const region = [rect.x, rect.y, rect.width, rect.height].map(Math.round).join(',');
    const sampler = spawn(SAMPLER, [String(pid), '--region', region, '--grid', '64,24', '--interval-ms', '2'], {
        stdio: ['pipe', 'pipe', 'inherit'],
    });
    const state = { sampler, changes: [], keys: [] };
    sampler.once('exit', (code) => {
        if (!state.stopping) console.error(`the screen sampler ended early (${code}), region ${region}`);
    });
    readline.createInterface({ input: sampler.stdout }).on('line', (line) => {
        const [kind, at] = line.split(' ');
        if (kind === 'pixels') state.changes.push(Number(at));
        else if (kind === 'key') state.keys.push(Number(at));
        else if (kind === 'error') console.error(line);
    });
    return state;
}

async function setResolution(window, page, interval, count) {
    for (const [id, value] of [
        ['#timerInput', interval],
        ['#timespanInput', count],
    ]) {
        await clickElement(window, page, id);
        await pressKeys(window, 'ctrl+a');
        await typeText(window, String(value));
        await pressKeys(window, 'Return');
    }
    const points = count + 1;
    await waitFor(
        `${points} grid columns`,
        async () =>
            (await page.evaluate(`document.querySelectorAll('#timelineGrid [data-field="perfRate"]').length`)) === points
                ? true
                : undefined,
        { timeoutMs: 30000 },
    );
}

// Runs inside the page: a redraw of the chart at once in an animation frame,
// and the time from that frame's start to the next frame's callback, median of
// `count`.
const FRAME_OF_REDRAW = `(async (count) => {
    const chart = Chart.getChart('pkChart');
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const spans = [];
    for (let i = 0; i < count; i++) {
        const start = await frame();
        chart.update('none');
        spans.push((await frame()) - start);
    }
    spans.sort((a, b) => a - b);
    return spans[Math.floor(spans.length / 2)];
})(15)`;

async function measureSize(program, interval, count, busy) {
    const t = cleanupContext();
    try {
        const profile = await makeProfile(t);
        const { app, window, page } = await openZavrek(t, profile, { program: program.path, env: program.env });
        await waitFor('the first simulation', async () =>
            (await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined,
        );
        await setResolution(window, page, interval, count);
        // The field at the foot of the window, so that the chart above it
        // stays in view.
        await clickElement(window, page, FIELD, { block: 'end' });
        const rect = await page.evaluate(`(() => {
            // The part of the chart inside the window and not under the
            // sticky header (the field's click may have scrolled the page).
            const box = document.getElementById('pkChart').getBoundingClientRect();
            const header = document.querySelector('body > header');
            const headerBottom = header ? header.getBoundingClientRect().bottom : 0;
            const left = Math.max(0, Math.ceil(box.left));
            const top = Math.max(0, Math.ceil(headerBottom), Math.ceil(box.top));
            const right = Math.min(innerWidth, Math.floor(box.right));
            const bottom = Math.min(innerHeight, Math.floor(box.bottom));
            return { x: left, y: top, width: right - left, height: bottom - top };
        })()`);
        if (rect.height < 40) throw new Error(`only ${rect.height} px of the chart in view`);
        await page.evaluate(INSTRUMENT, 30000);
        if (busy) {
            const loop = spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' });
            t.after(() => loop.kill('SIGKILL'));
        }
        const screen = startSampler(app.pid, rect);
        t.after(() => {
            screen.stopping = true;
            screen.sampler.kill('SIGTERM');
        });
        await sleep(SETTLE_MS);

        const samples = [];
        const keys = Number(options.keys);
        for (let i = 0; i < keys + 2; i++) {
            await pressKeys(window, 'ctrl+a');
            await sleep(300);
            const before = screen.keys.length;
            screen.sampler.stdin.write(`key ${1 + (i % 9)}\n`);
            await waitFor('the key', () => screen.keys.length > before, { timeoutMs: 5000, intervalMs: 5 });
            const keyAt = screen.keys.at(-1);
            const shownAt = await waitFor('the chart to change on screen', () => screen.changes.find((at) => at > keyAt), {
                timeoutMs: 20000,
                intervalMs: 5,
            });
            await sleep(ANIMATION_MS + SETTLE_MS);
            if (i < 2) continue; // the first keystrokes warm the page up
            const changes = screen.changes.filter((at) => at > keyAt);
            const inAnimation = changes.filter((at) => at < shownAt + ANIMATION_MS);
            const frames = await page.evaluate(
                `window.__bench.frames.filter((at) => at >= ${shownAt} && at < ${shownAt + ANIMATION_MS}).length`,
                30000,
            );
            const handler = await page.evaluate('window.__bench.inputs.at(-1)', 30000);
            samples.push({ latency: shownAt - keyAt, screenFps: inAnimation.length, pageFps: frames, handler });
        }
        const split = await page.evaluate(`(${keystrokeSplit})(${JSON.stringify({ selector: FIELD, count: 10 })})`, 120000);
        split.frame = await page.evaluate(FRAME_OF_REDRAW, 120000);
        return { samples, split };
    } finally {
        await t.cleanUp();
    }
}

const loadAtStart = os.loadavg()[0].toFixed(2);
const sizes = [
    [61, 5, 60],
    [501, 1, 500],
];
const loads = { idle: [false], busy: [true], both: [false, true] }[options.busy] ?? [false, true];
const results = [];
const turns = sizes.flatMap((size) => loads.flatMap((busy) => programs.map((program) => [...size, busy, program])));
for (const [points, interval, count, busy, program] of turns) {
    const core = busy ? 'one busy' : 'idle    ';
    let measured;
    try {
        measured = await measureSize(program, interval, count, busy);
    } catch (error) {
        // A start too slow for the inspector to answer is a result too.
        console.log(`${program.name.padEnd(8)} ${String(points).padStart(3)} points  ${core}  not measured: ${error.message}`);
        continue;
    }
    const { samples, split } = measured;
    const of = (field) => median(samples.map((s) => s[field]));
    results.push({ program: program.name, points, busy, of, split, n: samples.length });
    console.log(
        `${program.name.padEnd(8)} ${String(points).padStart(3)} points  ${core}  load ${os.loadavg()[0].toFixed(2)}  key -> chart on screen ${of('latency').toFixed(0).padStart(4)} ms` +
            `  frames on screen ${of('screenFps').toFixed(0).padStart(3)}/s  rAF ${of('pageFps').toFixed(0).padStart(3)}/s` +
            `  handler ${of('handler').toFixed(1).padStart(5)} ms` +
            `  (split: input handler ${split.input.toFixed(1)} ms; views ${split.views.toFixed(1)} ms: chart update ${split.chart.toFixed(1)} ms,` +
            ` rest ${split.rest.toFixed(1)} ms, then style and layout ${split.layout.toFixed(1)} ms;` +
            ` a redraw's frame to the next ${split.frame.toFixed(1)} ms)`,
    );
}
console.log(
    `\nmedians of ${options.keys} keystrokes per size; load average ${loadAtStart} at start, ${os.loadavg()[0].toFixed(2)} at end,` +
        ` ${os.cpus().length} cores, ${screenDescription()} (goals with one core busy: key -> chart <= 50 ms at 61 points, <= 100 ms at 501; a redraw's frame to the next <= 20 ms)`,
);
