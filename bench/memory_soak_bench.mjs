// Memory over a long session, in the real window:
//
//   node bench/memory_soak_bench.mjs [--keys N] [--idle S] [--program NAME=PATH ...]
//
// Starts build/zavrek (and any --program builds, in turns) as users launch it
// but for WebKit's inspector server, which reads the page. Types into the
// grid with real key presses, ten digits into one bolus field then Ctrl+Z,
// field after field, as a user entering and taking back doses; reports the
// proportional set size (PSS) and the private memory of the program's whole
// process tree after the
// first 200 keys, after N keys (2,000 by default), and after S seconds idle
// (30 by default), with the last as a share of the first.
// Runs under the current X display, or under its own Xvfb when there is none.
import os from 'node:os';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { BUILD_DIR, descendants, focusByClick, makeProfile, openZavrek, pressKeys, sleep, typeText, waitFor } from '../tests/window/harness.mjs';
import { benchPrograms, cleanupContext, runUnderOwnDisplayWhenNone, screenDescription } from './programs.mjs';

const { values: options } = parseArgs({
    options: {
        keys: { type: 'string', default: '2000' },
        idle: { type: 'string', default: '30' },
        program: { type: 'string', multiple: true, default: [] },
        variant: { type: 'string', multiple: true, default: [] },
    },
});

runUnderOwnDisplayWhenNone();

const FIRST_KEYS = 200;
const KEYS = Math.max(FIRST_KEYS, Number(options.keys));
const IDLE_S = Number(options.idle);
const bolus = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;
const programs = benchPrograms([{ name: 'zavrek', path: path.join(BUILD_DIR, 'zavrek') }], options);

// PSS of the whole tree, and its private part: PSS shares a library's pages
// among every process mapping it, so it moves with whatever else runs on the
// machine (other programs using WebKit); private memory is the program's own.
function treeMiB(pid) {
    const kib = { pss: 0, private: 0, byProcess: {} };
    for (const each of [pid, ...descendants(pid)]) {
        try {
            const rollup = readFileSync(`/proc/${each}/smaps_rollup`, 'utf8');
            const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
            const own = field('Private_Clean') + field('Private_Dirty');
            const name = each === pid ? 'program' : readFileSync(`/proc/${each}/comm`, 'utf8').trim();
            kib.pss += field('Pss');
            kib.private += own;
            kib.byProcess[name] = (kib.byProcess[name] ?? 0) + own / 1024;
        } catch {
            // Ended meanwhile.
        }
    }
    return { pss: kib.pss / 1024, private: kib.private / 1024, byProcess: kib.byProcess };
}

// Ten digits into one field, then Ctrl+Z: eleven keys.
async function typeAndUndo(window, page, field) {
    // Fields side by side, none scrolled: the pointer moves to each.
    await focusByClick(window, page, bolus(field), { block: 'nearest' });
    await typeText(window, '1234567890');
    await pressKeys(window, 'ctrl+z');
    return 11;
}

async function soak(program) {
    const t = cleanupContext();
    try {
        const profile = await makeProfile(t);
        const { app, window, page } = await openZavrek(t, profile, { program: program.path, env: program.env });
        await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
        let keys = 0;
        let field = 0;
        let first = null;
        while (keys < KEYS) {
            keys += await typeAndUndo(window, page, field);
            field = (field + 1) % 6;
            if (first === null && keys >= FIRST_KEYS) {
                await sleep(3000);
                first = treeMiB(app.pid);
            }
        }
        await sleep(3000);
        const typed = treeMiB(app.pid);
        await sleep(IDLE_S * 1000);
        const idle = treeMiB(app.pid);
        return { keys, first, typed, idle };
    } finally {
        await t.cleanUp();
    }
}

console.log(`memory soak: ${KEYS} keys, ${IDLE_S} s idle; ${os.cpus().length} cores, load ${os.loadavg().map((v) => v.toFixed(2)).join(' ')}; ${screenDescription()}`);
for (const program of programs) {
    const { keys, first, typed, idle } = await soak(program);
    for (const kind of ['pss', 'private']) {
        console.log(
            `${program.name}: ${kind === 'pss' ? 'PSS' : 'private'} ${first[kind].toFixed(0)} MiB after ${FIRST_KEYS} keys, ` +
                `${typed[kind].toFixed(0)} MiB after ${keys} keys, ${idle[kind].toFixed(0)} MiB after ${IDLE_S} s idle ` +
                `(${((idle[kind] / first[kind]) * 100).toFixed(0)} % of the first)`,
        );
    }
    const shares = (at) => Object.entries(at.byProcess).filter(([, mib]) => mib >= 1).map(([name, mib]) => `${name} ${mib.toFixed(0)}`).join(', ');
    console.log(`${program.name}: private MiB by process, after ${FIRST_KEYS} keys: ${shares(first)}; after ${IDLE_S} s idle: ${shares(idle)}`);
}
