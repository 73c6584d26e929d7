// Typing at 60 ms a key into the real window, idle and with one core busy:
//
//   node bench/typing_bench.mjs [--runs N] [--program NAME=PATH ...]
//                               [--variant NAME:VAR=VALUE,...]
//
// Starts build/zavrek (and any --program builds, in turns) as users launch it
// but for WebKit's inspector server, at 61 and at 501 points, and types doses
// into the grid with xdotool at 60 ms a key (a number, then Tab to the next
// field, 8 fields, 40 keys), as a clinician types a schedule. The page notes
// when each key reaches it. Reported, as medians over the runs:
// - the longest run of keys waiting unhandled: keys typed but not yet taken by
//   the page, at worst (1 means every key was taken before the next was
//   typed; from 2 on, a click would have overtaken a key);
// - the longest wait of a key, from its typing to the page taking it.
// A key's typing time is the first key's arrival plus its place in the
// 60 ms rhythm; the page is idle when the first key comes.
// Runs under the current X display, or under its own Xvfb when there is none.
import { spawn } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { BUILD_DIR, clickElement, makeProfile, openZavrek, pressKeys, sleep, typeText, waitFor, xdotool } from '../tests/window/harness.mjs';
import { benchPrograms, cleanupContext, median, runUnderOwnDisplayWhenNone } from './programs.mjs';

const { values: options } = parseArgs({
    options: {
        runs: { type: 'string', default: '3' },
        program: { type: 'string', multiple: true, default: [] },
        variant: { type: 'string', multiple: true, default: [] },
    },
});

runUnderOwnDisplayWhenNone();

const KEY_MS = 60;
const FIELDS = 8;
const ENTRY = '1,25';
const programs = benchPrograms([{ name: 'zavrek', path: path.join(BUILD_DIR, 'zavrek') }], options);


const NOTE_KEYS = `(() => {
    window.__keys = [];
    window.addEventListener('keydown', () => window.__keys.push(performance.now()), true);
    return true;
})()`;

async function setCount(window, page, count) {
    await clickElement(window, page, '#timespanInput');
    await pressKeys(window, 'ctrl+a');
    await typeText(window, String(count));
    await pressKeys(window, 'Return');
    await waitFor(`${count + 1} points`, async () => ((await page.evaluate(`document.querySelectorAll('#timelineGrid [data-field="perfRate"]').length`)) === count + 1 ? true : undefined), {
        timeoutMs: 30000,
    });
}

// Keys waiting at worst, and the longest wait, from the times the page took
// each key and the rhythm they were typed in.
export function queueFigures(taken) {
    const typed = taken.map((_, k) => taken[0] + k * KEY_MS);
    let longestRun = 0;
    let longestWait = 0;
    for (let k = 0; k < taken.length; k++) {
        longestWait = Math.max(longestWait, taken[k] - typed[k]);
        // Just before key k is taken: typed so far, less those taken before it.
        const at = taken[k] - 0.001;
        const typedSoFar = typed.filter((time) => time <= at).length;
        longestRun = Math.max(longestRun, typedSoFar - k);
    }
    return { longestRun, longestWait };
}

async function measure(program, count, busy) {
    const t = cleanupContext();
    try {
        const profile = await makeProfile(t);
        const { window, page } = await openZavrek(t, profile, { program: program.path, env: program.env });
        await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
        if (count !== 60) await setCount(window, page, count);
        await clickElement(window, page, '#timelineGrid [data-field="perfRate"][data-idx="1"]');
        await page.evaluate(NOTE_KEYS);
        if (busy) {
            const loop = spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' });
            t.after(() => loop.kill('SIGKILL'));
        }
        await sleep(1500);
        const text = Array.from({ length: FIELDS }, () => ENTRY).join('\t');
        await xdotool('windowfocus', '--sync', window);
        // xdotool spends half its delay after each press, half after each release.
        await xdotool('type', '--delay', String(2 * KEY_MS), text);
        const keys = text.length;
        await waitFor('every key', async () => ((await page.evaluate('window.__keys.length', 60000)) >= keys ? true : undefined), { timeoutMs: 60000 });
        return queueFigures(await page.evaluate('window.__keys', 60000));
    } finally {
        await t.cleanUp();
    }
}

console.log(`typing at ${KEY_MS} ms a key, ${FIELDS} grid fields, ${options.runs} runs each; load average ${os.loadavg()[0].toFixed(2)}, ${os.cpus().length} cores`);
console.log('program   points  core      longest run of keys waiting   longest wait of a key');
for (const count of [60, 500]) {
    for (const busy of [false, true]) {
        for (const program of programs) {
            const figures = [];
            for (let run = 0; run < Number(options.runs); run++) {
                try {
                    figures.push(await measure(program, count, busy));
                } catch (error) {
                    console.log(`${program.name} ${count + 1} points: not measured: ${error.message}`);
                }
            }
            if (figures.length === 0) continue;
            const run = median(figures.map((f) => f.longestRun));
            const wait = median(figures.map((f) => f.longestWait));
            console.log(
                `${program.name.padEnd(9)} ${String(count + 1).padStart(6)}  ${(busy ? 'one busy' : 'idle').padEnd(8)}  ${String(run).padStart(28)}   ${wait.toFixed(0).padStart(18)} ms`,
            );
        }
    }
}
