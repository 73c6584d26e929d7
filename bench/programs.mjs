// The builds a window benchmark runs in turns: its own, then any --program
// NAME=PATH, then any --variant NAME:VAR=VALUE,... (build/zavrek again with
// variables a user could set, to compare rendering paths; each run is
// labelled with its NAME). Exits when a file the run needs is missing.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { BUILD_DIR } from '../tests/window/harness.mjs';

export function benchPrograms(own, options, needed = []) {
    const programs = [
        ...own,
        ...options.program.map((spec) => {
            const [name, ...rest] = spec.split('=');
            return { name, path: path.resolve(rest.join('=')) };
        }),
        ...options.variant.map((spec) => {
            const [name, ...rest] = spec.split(':');
            const env = Object.fromEntries(rest.join(':').split(',').filter(Boolean).map((pair) => pair.split('=')));
            return { name, path: path.join(BUILD_DIR, 'zavrek'), env };
        }),
    ];
    for (const file of [...needed, ...programs.map((p) => p.path)]) {
        if (!existsSync(file)) {
            console.error(`${file} is missing: build first (cmake --build build)`);
            process.exit(1);
        }
    }
    return programs;
}

// Without a display the benchmark runs itself again under its own Xvfb, one
// that does not reset between the programs it starts and closes in turn, with
// a screen of `screen` pixels (WIDTHxHEIGHT).
export function runUnderOwnDisplayWhenNone(screen = '1920x1080') {
    if (process.env.DISPLAY) {
        return;
    }
    const result = spawnSync('xvfb-run', ['-a', '-s', `-screen 0 ${screen}x24 -noreset`, process.execPath, ...process.argv.slice(1)], {
        stdio: 'inherit',
        env: { ...process.env, ZAVREK_BENCH_SCREEN: screen },
    });
    process.exit(result.status ?? 1);
}

// What the screen is: the one this module's Xvfb was given, or the display's.
export function screenDescription() {
    return process.env.ZAVREK_BENCH_SCREEN ? `screen ${process.env.ZAVREK_BENCH_SCREEN}` : `the screen of display ${process.env.DISPLAY}`;
}

// node:test's context, enough for the window harness's clean-up hooks when a
// benchmark runs outside the test runner.
export function cleanupContext() {
    const hooks = [];
    return {
        after: (hook) => hooks.push(hook),
        cleanUp: async () => {
            for (const hook of hooks.reverse()) await hook();
        },
    };
}

export function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
