// Drives the real program under the X server of the test run (xvfb-run): starts
// build/zavrek in a throw-away profile, finds its window as the X server sees
// it, talks to its page through WebKit's inspector protocol, and cleans up
// every process and folder it made, whatever the test's outcome.
import { execFile, spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import WebSocket from 'ws';

import { freePort } from '../support/ports.mjs';

const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const BUILD_DIR = process.env.ZAVREK_BUILD_DIR || path.join(REPO_ROOT, 'build');
export const ZAVREK = path.join(BUILD_DIR, 'zavrek');
export const CLOSE_WINDOW = path.join(BUILD_DIR, 'zavrek-test-close-window');
export const ORIGIN = 'zavrek://app';

const run = promisify(execFile);

// How long a start may take before a test gives up on it: on a machine shared
// with other builds, a window has been seen to take over 20 s to appear.
const START_TIMEOUT_MS = 60000;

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

export async function xdotool(...args) {
    const { stdout } = await run('xdotool', args);
    return stdout.trim();
}

// Visible top-level windows of a process, as X window ids.
export async function windowsOf(pid) {
    try {
        return (await xdotool('search', '--onlyvisible', '--pid', String(pid))).split('\n').filter(Boolean);
    } catch {
        return []; // xdotool exits 1 when nothing matches
    }
}

export async function windowName(id) {
    return xdotool('getwindowname', id);
}

// For a probe: gives up its wait once the program has ended, saying how it
// ended and what it printed.
export async function giveUpIfEnded(app, instead) {
    if (!app.ended()) return;
    const { code, signal } = await app.exited;
    throw new WaitGivenUp(`the program ended (${signal ?? `exit code ${code}`}) ${instead}: ${app.stderr().trim()}`);
}

// The main window: the visible window of the program titled exactly "Zavrek".
export async function mainWindow(app, timeoutMs = START_TIMEOUT_MS) {
    return waitFor(
        'the Zavrek window',
        async () => {
            await giveUpIfEnded(app, 'before its window showed');
            let ids;
            try {
                ids = (await xdotool('search', '--onlyvisible', '--name', '^Zavrek$')).split('\n');
            } catch {
                return undefined;
            }
            for (const id of ids) {
                if ((await xdotool('getwindowpid', id).catch(() => '')) === String(app.pid)) return id;
            }
            return undefined;
        },
        { timeoutMs },
    );
}

// Client size and position as xwininfo reports them.
export async function geometry(id) {
    const { stdout } = await run('xwininfo', ['-id', id]);
    const read = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(stdout)[1]);
    return { width: read('Width'), height: read('Height'), x: read('Absolute upper-left X'), y: read('Absolute upper-left Y') };
}

export async function xprop(id, property) {
    const { stdout } = await run('xprop', ['-id', id, property]);
    return stdout;
}

// Sends WM_DELETE_WINDOW, as a window manager's close button would.
export async function closeWindow(id) {
    await run(CLOSE_WINDOW, [id]);
}

// Real keyboard input into a window.
export async function pressKeys(id, ...keys) {
    await xdotool('windowfocus', '--sync', id);
    await xdotool('key', '--clearmodifiers', ...keys);
}

export async function typeText(id, text) {
    await xdotool('windowfocus', '--sync', id);
    // After '--', a text starting with '-' is typed, not read as an option.
    await xdotool('type', '--delay', '30', '--', text);
}

// Answers a native file dialog as a user who knows the path: Ctrl+L, the path
// typed into the location entry, Enter. GTK's chooser loads its folder and
// completes the typed name in the background and may ignore an Enter that
// arrives in the middle of that, so Enter is pressed again, as a user would,
// while the dialog stays open.
export async function chooseInDialog(pid, dialog, filePath) {
    const closed = async () => !(await windowsOf(pid)).includes(dialog) || undefined;
    await pressKeys(dialog, 'ctrl+l');
    await typeText(dialog, filePath);
    for (let attempt = 0; attempt < 4; attempt++) {
        await sleep(300);
        if (await closed()) return;
        await pressKeys(dialog, 'Return');
        if (await waitFor('the file dialog to close', closed, { timeoutMs: 2000 }).catch(() => false)) return;
    }
    throw new Error(`the file dialog stayed open after ${filePath} was typed`);
}

// Real pointer input: moves the pointer over the middle of the element that
// `selector` names (scrolled into view first) and presses `button` there
// (1 the left button, 4 and 5 the wheel up and down) `times` times.
// `block`: where scrolling puts the element, as scrollIntoView takes it
// ('nearest' scrolls only as far as it takes).
export async function clickElement(id, page, selector, { button = 1, times = 1, block = 'center' } = {}) {
    // Measured a frame after scrolling, once the layout has settled.
    const rect = await page.evaluate(`(async () => {
        const element = document.querySelector(${JSON.stringify(selector)});
        element.scrollIntoView({ block: ${JSON.stringify(block)}, inline: 'center' });
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const box = element.getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    })()`);
    await xdotool('windowfocus', '--sync', id);
    await xdotool('mousemove', '--window', id, '--sync', String(rect.x), String(rect.y));
    await xdotool('click', '--repeat', String(times), '--delay', '50', String(button));
}

// The focused element as "field:index" for a grid field, else its id.
export const focusedElement = (page) =>
    page.evaluate(`(() => {
        const active = document.activeElement;
        return active.hasAttribute('data-idx') ? active.getAttribute('data-field') + ':' + active.getAttribute('data-idx') : active.id;
    })()`);

// Waits until the focus is on `expected` (as focusedElement names it); a
// failure says where the focus is instead.
export async function focusReaches(page, expected, timeoutMs = 10000) {
    let last;
    try {
        await waitFor(`the focus on ${expected}`, async () => ((last = await focusedElement(page)) === expected ? true : undefined), { timeoutMs });
    } catch (error) {
        throw new Error(`${error.message} (it is on ${last})`);
    }
}

// Clicks into a field and waits until the page has given it the keyboard
// focus: the web view takes pointer events in its own time.
export async function focusByClick(id, page, selector, options) {
    await clickElement(id, page, selector, options);
    await waitFor(`focus in ${selector}`, async () =>
        (await page.evaluate(`document.activeElement === document.querySelector(${JSON.stringify(selector)})`)) ? true : undefined,
    );
}

// The page of a running program, through WebKit's inspector protocol: one
// WebSocket to the inspector server, commands relayed to the page target.
export class Page {
    static async connect(app, timeoutMs = START_TIMEOUT_MS) {
        // The server lists its targets on its front page; the page's socket
        // exists only once it is listed.
        const socketPath = await waitFor(
            'the page in the inspector',
            async () => {
                const listing = await (await fetch(`http://127.0.0.1:${app.port}/`)).text();
                return /'(\/socket\/\d+\/\d+\/WebPage)'/.exec(listing)?.[1];
            },
            { timeoutMs },
        );
        const page = await waitFor(
            'the inspector of the page',
            () =>
                new Promise((resolve, reject) => {
                    const socket = new WebSocket(`ws://127.0.0.1:${app.port}${socketPath}`);
                    socket.once('open', () => resolve(new Page(socket)));
                    socket.once('error', reject);
                }),
            { timeoutMs },
        );
        await waitFor('the page target', () => page.target, { timeoutMs });
        return page;
    }

    constructor(socket) {
        this.socket = socket;
        this.target = undefined;
        this.nextId = 1;
        this.pending = new Map();
        socket.on('message', (data) => this.receive(JSON.parse(String(data))));
        socket.on('close', () => {
            for (const { reject } of this.pending.values()) reject(new Error('inspector connection closed'));
            this.pending.clear();
        });
    }

    receive(message) {
        if (message.method === 'Target.targetCreated') {
            this.target = message.params.targetInfo.targetId;
        } else if (message.method === 'Target.targetDestroyed') {
            if (this.target === message.params.targetId) this.target = undefined;
        } else if (message.method === 'Target.dispatchMessageFromTarget') {
            const reply = JSON.parse(message.params.message);
            const waiting = this.pending.get(reply.id);
            if (waiting) {
                this.pending.delete(reply.id);
                waiting.resolve(reply);
            }
        }
    }

    // Sends one protocol command to the page and gives its result.
    async command(method, params, timeoutMs = 10000) {
        const target = await waitFor('the page target', () => this.target, { timeoutMs });
        const id = this.nextId++;
        const reply = new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
        this.socket.send(
            JSON.stringify({
                id,
                method: 'Target.sendMessageToTarget',
                params: { targetId: target, message: JSON.stringify({ id, method, params }) },
            }),
        );
        let timer;
        const answer = await Promise.race([
            reply,
            new Promise((_, reject) => {
                timer = setTimeout(() => {
                    this.pending.delete(id);
                    reject(new Error(`no answer from the page within ${timeoutMs} ms to ${method}`));
                }, timeoutMs);
            }),
        ]).finally(() => clearTimeout(timer));
        if (answer.error) throw new Error(answer.error.message);
        return answer.result;
    }

    // Evaluates the JavaScript expression `expression` in the page and gives
    // its value (or the value of its promise) through JSON. Throws when the
    // page throws or the promise rejects. Keys only ask the workspace for a
    // recompute, which runs at the next frame or once the keys pause, <main>
    // being aria-busy meanwhile: like a user looking at the chart, a reading
    // waits until the workspace has followed the keys.
    async evaluate(expression, timeoutMs = 10000) {
        const idle = `(async () => {
            while (document.querySelector('main[aria-busy="true"]')) await new Promise((resolve) => setTimeout(resolve, 20));
        })()`;
        // WebKit's Runtime.evaluate does not wait for promises; awaitPromise does.
        const promise = await this.command(
            'Runtime.evaluate',
            { expression: `(async () => { await ${idle}; return JSON.stringify(await (${expression})); })()` },
            timeoutMs,
        );
        if (promise.wasThrown) throw new Error(`the page threw: ${promise.result.description}`);
        const settled = await this.command(
            'Runtime.awaitPromise',
            { promiseObjectId: promise.result.objectId, returnByValue: true },
            timeoutMs,
        );
        if (settled.wasThrown) throw new Error(`the page threw: ${settled.result.description ?? JSON.stringify(settled.result.value)}`);
        const text = settled.result.value;
        return text === undefined ? undefined : JSON.parse(text);
    }

    // Resolves once the start document (or whatever is shown) has loaded as
    // the program sees it. A readyState of "complete" comes before the load
    // event, and the web process tells the program the load finished only
    // after that event; a test that acts in between (killing the web process,
    // say) would meet a program still starting. Once loadEventEnd is set, that
    // message has been sent, ahead of anything the test does next.
    async loaded(timeoutMs = START_TIMEOUT_MS) {
        const finished = `document.readyState === 'complete' &&
            (performance.getEntriesByType('navigation')[0]?.loadEventEnd ?? 1) > 0`;
        return waitFor('the document to load', async () => ((await this.evaluate(finished, 3000)) === true ? true : undefined), {
            timeoutMs,
        });
    }

    // Resolves once the program's document has started: its language and
    // toolbar are in place and the first simulation is on screen. The load
    // event comes before that (the language's texts arrive later), and a
    // click made in between can land on a header still being laid out.
    async started(timeoutMs = START_TIMEOUT_MS) {
        const shown = `(async () => {
            if (!(document.querySelector('#dataTableBody')?.rows.length > 0)) return false;
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            return true;
        })()`;
        return waitFor('the document to start', async () => ((await this.evaluate(shown, 3000)) === true ? true : undefined), {
            timeoutMs,
        });
    }

    close() {
        this.socket.close();
    }
}

// Starts the program and waits for its window and its started document.
export async function openZavrek(t, profile, options) {
    const app = await startZavrek(t, profile, options);
    const window = await mainWindow(app);
    const page = await Page.connect(app);
    t.after(() => page.close());
    await page.loaded();
    await page.started();
    app.processTree();
    return { app, window, page };
}
