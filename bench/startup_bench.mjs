// Start-up benchmark of the desktop shell, against a floor.
//
//   node bench/startup_bench.mjs [--runs N] [--idle-ms MS] [--renderer cairo|default]
//
// Starts build/zavrek and build/zavrek-bench-floor (a bare WebKitGTK window on
// a one-character page) in turns, each in a fresh profile, and reports medians
// of: the time from process start to the navigation of the document (the
// shell's own part) and to its first contentful paint (shell and document),
// and the resident memory of the whole process tree once idle (RSS summed over
// the processes, and PSS, which counts shared pages once; the RSS also by
// process, which tells the shell's own part from the document's). Runs under the
// current X display, or under its own Xvfb when there is none.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { BUILD_DIR, Page, descendants, sleep, waitFor } from '../tests/window/harness.mjs';
import { freePort } from '../tests/support/ports.mjs';

const { values: options } = parseArgs({
    options: {
        runs: { type: 'string', default: '7' },
        'idle-ms': { type: 'string', default: '3000' },
        renderer: { type: 'string', default: 'cairo' },
    },
});

if (!process.env.DISPLAY) {
    const result = spawnSync(
        'xvfb-run',
        ['-a', '-s', '-screen 0 1920x1080x24', process.execPath, ...process.argv.slice(1)],
        { stdio: 'inherit' },
    );
    process.exit(result.status ?? 1);
}

const programs = [
    { name: 'zavrek', path: path.join(BUILD_DIR, 'zavrek') },
    { name: 'floor', path: path.join(BUILD_DIR, 'zavrek-bench-floor') },
];
for (const program of programs) {
    if (!existsSync(program.path)) {
        console.error(`${program.path} is missing: build first (cmake --build build)`);
        process.exit(1);
    }
}

function kibFromProc(file, field) {
    try {
        const match = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(readFileSync(file, 'utf8'));
        return match ? Number(match[1]) : 0;
    } catch {
        return 0; // the process ended meanwhile
    }
}

// The kind of a process of the tree: the program itself, or the name of the
// WebKit helper it runs (the sandbox launchers are counted with "other").
function kindOf(pid, root) {
    if (pid === root) return 'program';
    try {
        const name = path.basename(readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0]);
        return name.startsWith('WebKit') ? name : 'other';
    } catch {
        return 'other';
    }
}

function treeMemory(pid) {
    const pids = [pid, ...descendants(pid)];
    let rss = 0;
    let pss = 0;
    const byKind = {};
    for (const each of pids) {
        const kib = kibFromProc(`/proc/${each}/status`, 'VmRSS');
        rss += kib;
        pss += kibFromProc(`/proc/${each}/smaps_rollup`, 'Pss');
        const kind = kindOf(each, pid);
        byKind[kind] = (byKind[kind] ?? 0) + kib / 1024;
    }
    return { processes: pids.length, rssMiB: rss / 1024, pssMiB: pss / 1024, byKind };
}

async function measure(program) {
    const root = await mkdtemp(path.join(os.tmpdir(), 'zavrek-bench-'));
    const port = await freePort();
    const env = {
        ...process.env,
        HOME: root,
        XDG_DATA_HOME: path.join(root, 'data'),
        XDG_CACHE_HOME: path.join(root, 'cache'),
        XDG_CONFIG_HOME: path.join(root, 'config'),
        LANG: 'C.UTF-8',
        NO_AT_BRIDGE: '1',
        WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
    };
    if (options.renderer === 'cairo') {
        env.GSK_RENDERER = 'cairo';
        env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
    }
    const started = Date.now();
    const child = spawn(program.path, [], { env, detached: true, stdio: 'ignore' });
    const exited = new Promise((resolve) => child.once('exit', resolve));
    let page;
    try {
        page = await Page.connect({ port }, 30000);
        // Both as wall-clock times: the page's time origin is when its
        // navigation began, the paint entry counts from there.
        const { navigationAt, paintedAt } = await waitFor(
            'the first contentful paint',
            () =>
                page.evaluate(`(() => {
                    const paint = performance.getEntriesByName('first-contentful-paint')[0];
                    return paint && {
                        navigationAt: performance.timeOrigin,
                        paintedAt: performance.timeOrigin + paint.startTime,
                    };
                })()`),
            { timeoutMs: 30000, intervalMs: 25 },
        );
        await page.loaded(30000);
        await sleep(Number(options['idle-ms']));
        return {
            navigationMs: navigationAt - started,
            startupMs: paintedAt - started,
            ...treeMemory(child.pid),
        };
    } finally {
        page?.close();
        for (const signal of ['SIGTERM', 'SIGKILL']) {
            try {
                process.kill(-child.pid, signal);
            } catch {
                break; // ended already
            }
            await Promise.race([exited, sleep(5000)]);
        }
        await rm(root, { recursive: true, force: true });
    }
}

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const runs = Number(options.runs);
const results = Object.fromEntries(programs.map((program) => [program.name, []]));
// One warm-up of each, not counted: the first start reads everything from disk.
for (const program of programs) await measure(program);
for (let run = 1; run <= runs; run++) {
    for (const program of programs) {
        const result = await measure(program);
        results[program.name].push(result);
        console.log(
            `run ${run} ${program.name.padEnd(6)} navigation ${result.navigationMs.toFixed(0).padStart(5)} ms` +
                `  first paint ${result.startupMs.toFixed(0).padStart(5)} ms` +
                `  RSS ${result.rssMiB.toFixed(1).padStart(6)} MiB  PSS ${result.pssMiB.toFixed(1).padStart(6)} MiB` +
                `  (${result.processes} processes)`,
        );
    }
}

const summary = (field) => {
    const zavrek = median(results.zavrek.map((r) => r[field]));
    const floor = median(results.floor.map((r) => r[field]));
    return { zavrek, floor, ratio: zavrek / floor };
};
const rows = [
    ['start to navigation of the document (ms)', summary('navigationMs')],
    ['start to first contentful paint (ms)', summary('startupMs')],
    ['resident memory at idle, RSS sum (MiB)', summary('rssMiB')],
    ['resident memory at idle, PSS sum (MiB)', summary('pssMiB')],
];
const kinds = [...new Set(Object.values(results).flatMap((list) => list.flatMap((r) => Object.keys(r.byKind))))].sort();
for (const kind of kinds) {
    const of = (name) => median(results[name].map((r) => r.byKind[kind] ?? 0));
    rows.push([`  of which ${kind}, RSS (MiB)`, { zavrek: of('zavrek'), floor: of('floor'), ratio: of('zavrek') / of('floor') }]);
}
console.log(`\nmedians of ${runs} runs each, renderer ${options.renderer}, idle ${options['idle-ms']} ms (goal: ratio <= 1.20)`);
for (const [label, { zavrek, floor, ratio }] of rows) {
    console.log(`${label.padEnd(42)} zavrek ${zavrek.toFixed(1).padStart(7)}  floor ${floor.toFixed(1).padStart(7)}  ratio ${ratio.toFixed(2)}`);
}
