// The program as a process for the window suites: a build/zavrek started in a
// throw-away profile, its inspector port, its process tree, its exit, and
// every process and folder it made cleaned up whatever the test's outcome.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { freePort } from '../support/ports.mjs';

const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const BUILD_DIR = process.env.ZAVREK_BUILD_DIR || path.join(REPO_ROOT, 'build');
export const ZAVREK = path.join(BUILD_DIR, 'zavrek');
export const CLOSE_WINDOW = path.join(BUILD_DIR, 'zavrek-test-close-window');
export const ORIGIN = 'zavrek://app';

// How long a start may take before a test gives up on it: on a machine shared
// with other builds, a window has been seen to take over 20 s to appear.
export const START_TIMEOUT_MS = 60000;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Thrown by a probe when what it waits for can no longer come: the wait
// fails at once with it, instead of polling out its time.
export class WaitGivenUp extends Error {}

// Polls `probe` until it returns something other than undefined/false, or
// fails after `timeoutMs` saying what it waited for.
export async function waitFor(what, probe, { timeoutMs = 15000, intervalMs = 100 } = {}) {
    const deadline = Date.now() + timeoutMs;
    let lastError;
    for (;;) {
        try {
            const value = await probe();
            if (value !== undefined && value !== false && value !== null) {
                return value;
            }
        } catch (error) {
            if (error instanceof WaitGivenUp) throw error;
            lastError = error;
        }
        if (Date.now() > deadline) {
            throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
        }
        await sleep(intervalMs);
    }
}

// A fresh home with its own XDG folders, removed after the test.
export async function makeProfile(t) {
    const root = await mkdtemp(path.join(os.tmpdir(), 'zavrek-window-'));
    t.after(() => rm(root, { recursive: true, force: true }));
    const profile = {
        root,
        home: path.join(root, 'home'),
        dataHome: path.join(root, 'data'),
        cacheHome: path.join(root, 'cache'),
        configHome: path.join(root, 'config'),
    };
    profile.downloads = path.join(profile.home, 'Downloads');
    for (const folder of [profile.home, profile.dataHome, profile.cacheHome, profile.configHome]) {
        await mkdir(folder, { recursive: true });
    }
    return profile;
}

// Every process below `pid`, read from /proc.
export function descendants(pid) {
    const children = new Map();
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
            const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
            if (!children.has(parent)) children.set(parent, []);
            children.get(parent).push(Number(entry));
        } catch {
            // The process ended while we looked.
        }
    }
    const found = [];
    const queue = [pid];
    while (queue.length > 0) {
        for (const child of children.get(queue.shift()) ?? []) {
            found.push(child);
            queue.push(child);
        }
    }
    return found;
}

// Running, not merely a zombie waiting to be reaped.
export function isAlive(pid) {
    try {
        const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
        return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
    } catch {
        return false;
    }
}

// Starts the program (build/zavrek unless `program` names another copy), in
// the profile's folder. `env` adds to (or, with undefined values, removes from)
// the environment the test runner has; the locale variables are cleared first
// so every test says which locale it wants. Returns the running program:
// `exited` resolves to { code, signal } and `stderr()` gives its error output.
export async function startZavrek(t, profile, { env = {}, args = [], inspector = true, program = ZAVREK } = {}) {
    if (!existsSync(program)) {
        throw new Error(`${program} is missing: build first (cmake --build build)`);
    }
    const port = inspector ? await freePort() : undefined;
    const childEnv = { ...process.env };
    for (const name of Object.keys(childEnv)) {
        if (name === 'LANG' || name === 'LANGUAGE' || name.startsWith('LC_')) delete childEnv[name];
    }
    Object.assign(childEnv, {
        HOME: profile.home,
        XDG_DATA_HOME: profile.dataHome,
        XDG_CACHE_HOME: profile.cacheHome,
        XDG_CONFIG_HOME: profile.configHome,
        LANG: 'C.UTF-8',
        NO_AT_BRIDGE: '1',
    });
    // The program chooses how to draw as it does for users: none of the
    // runner's own rendering variables reach it.
    for (const name of ['GSK_RENDERER', 'WEBKIT_DISABLE_COMPOSITING_MODE', 'WEBKIT_DISABLE_DMABUF_RENDERER']) delete childEnv[name];
    if (inspector) childEnv.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${port}`;
    for (const [name, value] of Object.entries(env)) {
        if (value === undefined) delete childEnv[name];
        else childEnv[name] = value;
    }

    const child = spawn(program, args, {
        cwd: profile.root,
        env: childEnv,
        detached: true,
        stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.stdout.resume();
    const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
    let seen = new Set();
    const app = {
        pid: child.pid,
        port,
        exited,
        ended: () => child.exitCode !== null || child.signalCode !== null,
        stderr: () => stderr,
        // Remembered while the program runs, to check later that none outlive it.
        processTree: () => {
            for (const pid of descendants(child.pid)) seen.add(pid);
            return [...seen];
        },
    };
    t.after(async () => {
        if (child.exitCode === null && child.signalCode === null) {
            try {
                process.kill(-child.pid, 'SIGKILL');
            } catch {
                // Already gone.
            }
            await Promise.race([exited, sleep(5000)]);
        }
        for (const pid of seen) {
            if (isAlive(pid)) {
                try {
                    process.kill(pid, 'SIGKILL');
                } catch {
                    // Already gone.
                }
            }
        }
    });
    return app;
}

// Waits for the program's exit; fails after `timeoutMs`.
export async function exitOf(app, timeoutMs = 15000) {
    const result = await Promise.race([app.exited, sleep(timeoutMs).then(() => undefined)]);
    if (result === undefined) throw new Error(`the program did not exit within ${timeoutMs} ms`);
    return result;
}

// For a probe: gives up its wait once the program has ended, saying how it
// ended and what it printed.
export async function giveUpIfEnded(app, instead) {
    if (!app.ended()) return;
    const { code, signal } = await app.exited;
    throw new WaitGivenUp(`the program ended (${signal ?? `exit code ${code}`}) ${instead}: ${app.stderr().trim()}`);
}
