// Start-up benchmark of the desktop shell, against a floor.
//
//   node bench/startup_bench.mjs [--runs N] [--idle-ms MS] [--inspector]
//                                [--variant NAME:VAR=VALUE,...]
//                                [--program NAME=PATH ...] [--screen WxH]
//
// Starts build/zavrek and build/zavrek-bench-floor (a bare WebKitGTK window in
// WebKit's own defaults, on a one-colour page) in turns, each in a fresh
// profile and with the environment a user's launch has (no rendering
// variables), and reports medians of:
// - page on screen: from process start until the window shows the page, read
//   from the X server's pixels (build/zavrek-bench-screen-sampler): the first
//   reading in which at least 97 % of a 48 x 30 grid of the window's pixels
//   already have their settled colour (settled: the window shows the page's
//   background colour and has not changed for the idle time);
// - the resident memory of the whole process tree once the window has not
//   changed for MS milliseconds (RSS summed over the processes, and PSS, which
//   counts shared pages once; the RSS also by process), and of it the System V
//   shared memory the program shares with the X server to send it frames
//   (the segments' size, and the pages of them in use: RSS, and PSS, which
//   counts half of what the X server maps too).
// With --inspector the page is also opened through WebKit's inspector, and its
// navigation and first contentful paint are reported too (the inspector's
// server is a variable users do not set, so it is off by default).
// --program adds other builds to the turns (for example an earlier zavrek).
// Runs under the current X display, or under its own Xvfb when there is none,
// with a screen of --screen pixels (default 1920x1080; run with DISPLAY unset
// to choose it).
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { parseArgs } from 'node:util';
import { BUILD_DIR, Page, descendants, sleep, waitFor } from '../tests/window/harness.mjs';
import { freePort } from '../tests/support/ports.mjs';
import { benchPrograms, runUnderOwnDisplayWhenNone, screenDescription } from './programs.mjs';

const { values: options } = parseArgs({
    options: {
        runs: { type: 'string', default: '7' },
        'idle-ms': { type: 'string', default: '4000' },
        inspector: { type: 'boolean', default: false },
        program: { type: 'string', multiple: true, default: [] },
        variant: { type: 'string', multiple: true, default: [] },
        screen: { type: 'string', default: '1920x1080' },
    },
});

runUnderOwnDisplayWhenNone(options.screen);

const SAMPLER = path.join(BUILD_DIR, 'zavrek-bench-screen-sampler');
const ON_SCREEN_SHARE = 0.97;
// The background of both pages (Zavrek's dark theme, the floor's one colour):
// a window without it has not shown its page yet, however still it stands.
const PAGE_COLOUR = '0f172a';
const PAGE_COLOUR_SHARE = 0.05;
const programs = benchPrograms(
    [
        { name: 'zavrek', path: path.join(BUILD_DIR, 'zavrek') },
        { name: 'floor', path: path.join(BUILD_DIR, 'zavrek-bench-floor') },
    ],
    options,
    [SAMPLER],
);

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

// The System V shared memory a process maps (cairo's pools for sending frames
// to the X server), from its smaps: each mapping's size, RSS and PSS, in KiB.
function sysvMemory(pid) {
    const totals = { size: 0, rss: 0, pss: 0 };
    let text;
    try {
        text = readFileSync(`/proc/${pid}/smaps`, 'utf8');
    } catch {
        return totals; // the process ended meanwhile
    }
    let inSysv = false;
    for (const line of text.split('\n')) {
        if (/^[0-9a-f]+-[0-9a-f]+ /.test(line)) {
            inSysv = line.includes('/SYSV');
            continue;
        }
        const match = inSysv && /^(Size|Rss|Pss):\s+(\d+) kB/.exec(line);
        if (match) totals[match[1].toLowerCase()] += Number(match[2]);
    }
    return totals;
}

function treeMemory(pid) {
    const pids = [pid, ...descendants(pid)];
    let rss = 0;
    let pss = 0;
    const byKind = {};
    const sysv = { size: 0, rss: 0, pss: 0 };
    for (const each of pids) {
        for (const [field, kib] of Object.entries(sysvMemory(each))) sysv[field] += kib;
        const kib = kibFromProc(`/proc/${each}/status`, 'VmRSS');
        rss += kib;
        pss += kibFromProc(`/proc/${each}/smaps_rollup`, 'Pss');
        const kind = kindOf(each, pid);
        byKind[kind] = (byKind[kind] ?? 0) + kib / 1024;
    }
    return {
        processes: pids.length,
        rssMiB: rss / 1024,
        pssMiB: pss / 1024,
        sysvSizeMiB: sysv.size / 1024,
        sysvRssMiB: sysv.rss / 1024,
        sysvPssMiB: sysv.pss / 1024,
        byKind,
    };
}

// Follows the sampler's readings of the program's window.
function watchScreen(pid) {
    const sampler = spawn(SAMPLER, [String(pid)], { stdio: ['pipe', 'pipe', 'inherit'] });
    const readings = [];
    const screen = { sampler, readings, windowAt: undefined, lastChangeAt: undefined };
    readline.createInterface({ input: sampler.stdout }).on('line', (line) => {
        const [kind, ...fields] = line.split(' ');
        if (kind === 'window') {
            screen.windowAt = Number(fields[3]);
        } else if (kind === 'pixels') {
            readings.push({ at: Number(fields[0]), pixels: fields.slice(1) });
            screen.lastChangeAt = Date.now();
        }
    });
    return screen;
}

function showsPageColour(reading) {
    return reading.pixels.filter((p) => p === PAGE_COLOUR).length >= PAGE_COLOUR_SHARE * reading.pixels.length;
}

function firstSettledReading(readings) {
    const settled = readings.at(-1).pixels;
    return readings.find(
        ({ pixels }) => pixels.filter((p, i) => p === settled[i]).length >= ON_SCREEN_SHARE * settled.length,
    );
}

// The environment of a user's launch: a fresh home, and none of the runner's
// rendering variables.
function userEnvironment(root) {
    const env = { ...process.env };
    for (const name of Object.keys(env)) {
        if (name === 'GSK_RENDERER' || name.startsWith('WEBKIT_') || name === 'LANGUAGE' || name.startsWith('LC_')) {
            delete env[name];
        }
    }
    return {
        ...env,
        HOME: root,
        XDG_DATA_HOME: path.join(root, 'data'),
        XDG_CACHE_HOME: path.join(root, 'cache'),
        XDG_CONFIG_HOME: path.join(root, 'config'),
        LANG: 'C.UTF-8',
        NO_AT_BRIDGE: '1',
    };
}

async function paintTimes(port) {
    const page = await Page.connect({ port }, 30000);
    try {
        // Wall-clock times: the page's time origin is when its navigation
        // began, the paint entry counts from there.
        return await waitFor(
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
    } finally {
        page.close();
    }
}

async function measure(program) {
    const root = await mkdtemp(path.join(os.tmpdir(), 'zavrek-bench-'));
    const env = userEnvironment(root);
    const port = options.inspector ? await freePort() : undefined;
    if (port) env.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${port}`;
    const idleMs = Number(options['idle-ms']);
    const started = Date.now();
    Object.assign(env, program.env);
    const child = spawn(program.path, [], { env, detached: true, stdio: 'ignore' });
    const exited = new Promise((resolve) => child.once('exit', resolve));
    const screen = watchScreen(child.pid);
    try {
        const paints = port ? paintTimes(port) : Promise.resolve(undefined);
        await waitFor(
            'the window to settle',
            () =>
                screen.readings.length > 0 &&
                showsPageColour(screen.readings.at(-1)) &&
                Date.now() - screen.lastChangeAt >= idleMs,
            { timeoutMs: 180000, intervalMs: 50 },
        );
        const memory = treeMemory(child.pid);
        const onScreen = firstSettledReading(screen.readings);
        const timings = await paints;
        return {
            windowMs: screen.windowAt - started,
            screenMs: onScreen.at - started,
            navigationMs: timings ? timings.navigationAt - started : NaN,
            paintMs: timings ? timings.paintedAt - started : NaN,
            ...memory,
        };
    } finally {
        screen.sampler.kill('SIGTERM');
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
    const sorted = values.filter((v) => !Number.isNaN(v)).sort((a, b) => a - b);
    if (sorted.length === 0) return NaN;
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const loadAverage = () => os.loadavg()[0].toFixed(2);
const runs = Number(options.runs);
const results = Object.fromEntries(programs.map((program) => [program.name, []]));
const loadAtStart = loadAverage();
// One warm-up of each, not counted: the first start reads everything from disk.
for (const program of programs) await measure(program);
for (let run = 1; run <= runs; run++) {
    for (const program of programs) {
        const result = await measure(program);
        results[program.name].push(result);
        const ms = (value) => (Number.isNaN(value) ? '    -' : value.toFixed(0).padStart(5));
        console.log(
            `run ${run} ${program.name.padEnd(8)} window ${ms(result.windowMs)} ms  page on screen ${ms(result.screenMs)} ms` +
                (options.inspector ? `  navigation ${ms(result.navigationMs)} ms  first paint ${ms(result.paintMs)} ms` : '') +
                `  RSS ${result.rssMiB.toFixed(1).padStart(6)} MiB  PSS ${result.pssMiB.toFixed(1).padStart(6)} MiB` +
                `  SysV ${result.sysvSizeMiB.toFixed(0)} MiB mapped, PSS ${result.sysvPssMiB.toFixed(1)} MiB` +
                `  (${result.processes} processes)`,
        );
    }
}

const fields = [
    ['start to window mapped (ms)', 'windowMs'],
    ['start to page on screen (ms)', 'screenMs'],
    ...(options.inspector
        ? [
              ['start to navigation of the document (ms)', 'navigationMs'],
              ['start to first contentful paint (ms)', 'paintMs'],
          ]
        : []),
    ['resident memory at idle, RSS sum (MiB)', 'rssMiB'],
    ['resident memory at idle, PSS sum (MiB)', 'pssMiB'],
    ['  of which SysV shared memory, PSS (MiB)', 'sysvPssMiB'],
    ['SysV shared memory mapped, RSS (MiB)', 'sysvRssMiB'],
    ['SysV shared memory mapped, size (MiB)', 'sysvSizeMiB'],
];
const kinds = [...new Set(Object.values(results).flatMap((list) => list.flatMap((r) => Object.keys(r.byKind))))].sort();
const rows = fields.map(([label, field]) => [label, (name) => median(results[name].map((r) => r[field]))]);
for (const kind of kinds) {
    rows.push([`  of which ${kind}, RSS (MiB)`, (name) => median(results[name].map((r) => r.byKind[kind] ?? 0))]);
}
console.log(
    `\nmedians of ${runs} interleaved runs each, as users launch them, idle after ${options['idle-ms']} ms without a change;` +
        ` load average ${loadAtStart} at start, ${loadAverage()} at end, ${os.cpus().length} cores (goal: zavrek/floor <= 1.0, and no more memory);` +
        ` ${screenDescription()}`,
);
const others = programs.filter((p) => p.name !== 'floor');
for (const [label, of] of rows) {
    const floor = of('floor');
    const cells = others.map((p) => `${p.name} ${of(p.name).toFixed(1).padStart(7)} (${(of(p.name) / floor).toFixed(2)})`);
    console.log(`${label.padEnd(42)} floor ${floor.toFixed(1).padStart(7)}  ${cells.join('  ')}`);
}
