// What a crash loses, in the real window:
//
//   node bench/crash_bench.mjs [--runs N] [--delays MS,MS,...] [--program NAME=PATH ...]
//
// Starts build/zavrek (and any --program builds, in turns) as users launch it
// but for WebKit's inspector server, which reads the page. A one-digit bolus
// is typed into the grid with a real key press (one change: the web view's
// storage counts its delay from the first change it has not yet written);
// DELAY ms after the page has taken the key (its field shows the bolus),
// every process of the program is
// killed at once (SIGKILL, as an out-of-memory killer or a power cut ends
// them). The next start is then asked what it offers back, and the benchmark
// reports, for each delay, in how many runs the typed bolus came back, and
// how long the page took to take the key after it was sent.
// Runs under the current X display, or under its own Xvfb when there is none.
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { BUILD_DIR, focusByClick, makeProfile, openZavrek, sleep, typeText, waitFor } from '../tests/window/harness.mjs';
import { benchPrograms, cleanupContext, runUnderOwnDisplayWhenNone, screenDescription } from './programs.mjs';

const { values: options } = parseArgs({
    options: {
        runs: { type: 'string', default: '5' },
        delays: { type: 'string', default: '50,100,300,500,1000' },
        program: { type: 'string', multiple: true, default: [] },
        variant: { type: 'string', multiple: true, default: [] },
    },
});

runUnderOwnDisplayWhenNone();

const FIELD = '#timelineGrid [data-field="bolusMg"][data-idx="0"]';
const programs = benchPrograms([{ name: 'zavrek', path: path.join(BUILD_DIR, 'zavrek') }], options);


async function openWorkspace(t, profile, program) {
    const opened = await openZavrek(t, profile, { program: program.path, env: program.env });
    await waitFor('the first simulation', async () =>
        (await opened.page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined,
    );
    return opened;
}

// The bolus the next start offers back: '' when it offers nothing.
async function crashAfter(program, delayMs, bolus) {
    const t = cleanupContext();
    try {
        const profile = await makeProfile(t);
        const first = await openWorkspace(t, profile, program);
        await focusByClick(first.window, first.page, FIELD);
        await typeText(first.window, bolus);
        const typedAt = Date.now();
        await waitFor(
            'the page to take the key',
            async () => ((await first.page.evaluate(`document.querySelector(${JSON.stringify(FIELD)}).value`)) === bolus ? true : undefined),
            { intervalMs: 5 },
        );
        const takenMs = Date.now() - typedAt;
        await sleep(delayMs);
        for (const pid of [first.app.pid, ...first.app.processTree()]) {
            try {
                process.kill(pid, 'SIGKILL');
            } catch {
                // Already gone.
            }
        }
        await first.app.exited;
        first.page.close();
        const second = await openWorkspace(t, profile, program);
        const offered = await second.page.evaluate(`(() => {
            if (document.getElementById('restoreBar').classList.contains('hidden')) return '';
            document.getElementById('btnRestoreCase').click();
            return document.querySelector(${JSON.stringify(FIELD)}).value;
        })()`);
        return { offered, takenMs };
    } finally {
        await t.cleanUp();
    }
}

const delays = options.delays.split(',').map(Number);
const runs = Number(options.runs);
const kept = {};
const loadAtStart = os.loadavg()[0].toFixed(2);
for (let run = 1; run <= runs; run++) {
    for (const delayMs of delays) {
        for (const program of programs) {
            const bolus = String(1 + ((run + Math.floor(delayMs / 100)) % 9));
            const { offered, takenMs } = await crashAfter(program, delayMs, bolus);
            const key = `${program.name} ${delayMs}`;
            kept[key] = (kept[key] ?? 0) + (offered === bolus ? 1 : 0);
            console.log(`run ${run} ${program.name.padEnd(8)} killed ${String(delayMs).padStart(4)} ms after the page took the key (${takenMs} ms after it was sent): typed ${bolus}, offered back '${offered}'`);
        }
    }
}
console.log(
    `\nkept of ${runs} runs each; load average ${loadAtStart} at start, ${os.loadavg()[0].toFixed(2)} at end, ${os.cpus().length} cores, ${screenDescription()}`,
);
for (const program of programs) {
    const cells = delays.map((delayMs) => `${delayMs} ms: ${kept[`${program.name} ${delayMs}`]}/${runs}`);
    console.log(`${program.name.padEnd(8)} ${cells.join('  ')}`);
}
