// Shared plumbing for the browser suites and benchmarks: the development
// server on a free port, Debian's Chromium through playwright-core, and a
// fresh page per test (each browser context starts with empty storage).
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { freePort } from '../support/ports.mjs';
import { IDLE_EXPRESSION } from '../support/pageContract.mjs';

const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

export const DEVSERVER_PATH = process.env.ZAVREK_DEVSERVER || path.join(REPO_ROOT, 'build', 'zavrek-devserver');

export const CHROMIUM_ARGS = [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
];

function waitForListening(port, deadline) {
    return new Promise((resolve, reject) => {
        const attempt = () => {
            const socket = net.connect(port, '127.0.0.1');
            socket.once('connect', () => {
                socket.destroy();
                resolve();
            });
            socket.once('error', () => {
                socket.destroy();
                if (Date.now() > deadline) {
                    reject(new Error(`development server did not listen on port ${port}`));
                } else {
                    setTimeout(attempt, 50);
                }
            });
        };
        attempt();
    });
}

// Starts build/zavrek-devserver on a free loopback port and resolves once it
// accepts connections. `stop()` ends that one process.
export async function startDevServer({ timeoutMs = 15000 } = {}) {
    if (!existsSync(DEVSERVER_PATH)) {
        throw new Error(`${DEVSERVER_PATH} is missing: build it with cmake --build build`);
    }
    const port = await freePort();
    const child = spawn(DEVSERVER_PATH, ['--port', String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (chunk) => {
        output += chunk;
    });
    child.stderr.on('data', (chunk) => {
        output += chunk;
    });
    const exited = new Promise((resolve) => child.once('exit', (code) => resolve(code)));
    const early = exited.then((code) => {
        throw new Error(`development server exited with ${code}: ${output}`);
    });
    await Promise.race([waitForListening(port, Date.now() + timeoutMs), early]);
    early.catch(() => {});
    return {
        url: `http://127.0.0.1:${port}/`,
        port,
        async stop() {
            if (child.exitCode === null && child.signalCode === null) {
                child.kill('SIGTERM');
                await exited;
            }
        },
    };
}

export function launchBrowser() {
    return chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
}

// A new context per call, so storage starts empty unless `storage` seeds it.
// `storage` entries are written once, before the app's first start, and left
// alone on later reloads so that what the app stores itself survives them.
// `media` is what the desktop asks for from the first load on, as Playwright
// names it ({ reducedMotion: 'reduce' }, { contrast: 'more' }).
export async function openPage(browser, url, { locale = 'fr-FR', viewport = { width: 1280, height: 800 }, storage, media = {} } = {}) {
    const context = await browser.newContext({ locale, viewport, ...media });
    if (storage) {
        await context.addInitScript((entries) => {
            if (!sessionStorage.getItem('__seeded')) {
                sessionStorage.setItem('__seeded', '1');
                for (const [key, value] of Object.entries(entries)) {
                    localStorage.setItem(key, value);
                }
            }
        }, storage);
    }
    const page = await context.newPage();
    readAfterKeysAreTaken(page);
    const consoleMessages = [];
    const pageErrors = [];
    page.on('console', (message) => consoleMessages.push({ type: message.type(), text: message.text() }));
    page.on('pageerror', (error) => pageErrors.push(error));
    await page.goto(url);
    await waitForApp(page);
    return { context, page, consoleMessages, pageErrors };
}

// Keys only ask the workspace for a recompute, which runs at the next frame
// or, on a slow machine, once the keys pause; meanwhile <main> is aria-busy.
// A user looks at the chart once it has followed the keys: so do the tests.
// Every read of the page (evaluations, and what a locator reads) first waits
// for the workspace to be idle.
const IDLE = IDLE_EXPRESSION;
const LOCATOR_READS = ['textContent', 'innerText', 'innerHTML', 'inputValue', 'getAttribute', 'isVisible', 'isHidden', 'isChecked', 'boundingBox', 'evaluate', 'evaluateAll', 'count', 'screenshot', 'allTextContents'];
let locatorReadsWait = false;

export async function workspaceIdle(page) {
    await page.waitForFunction(IDLE, undefined, { polling: 'raf' });
}

function readAfterKeysAreTaken(page) {
    for (const name of ['evaluate', '$eval', '$$eval', 'screenshot', 'pdf', 'textContent', 'innerText', 'inputValue', 'getAttribute', 'isVisible', 'isHidden', 'isChecked']) {
        const read = page[name].bind(page);
        page[name] = async (...args) => {
            await workspaceIdle(page);
            return read(...args);
        };
    }
    if (locatorReadsWait) {
        return;
    }
    locatorReadsWait = true;
    const prototype = Object.getPrototypeOf(page.locator('body'));
    for (const name of LOCATOR_READS) {
        const read = prototype[name];
        prototype[name] = async function (...args) {
            await workspaceIdle(this.page());
            return read.apply(this, args);
        };
    }
}

// Start-up builds the grid and runs the first simulation in one synchronous
// stretch, so once the grid has fields and the chart exists, start-up is over.
export async function waitForApp(page) {
    await page.waitForFunction(
        () =>
            typeof Chart !== 'undefined' &&
            Chart.getChart('pkChart') !== undefined &&
            document.querySelector('#timelineGrid [data-idx]') !== null,
    );
}

// Everything a suite needs, started once per file.
export async function startSuite() {
    const server = await startDevServer();
    let browser;
    try {
        browser = await launchBrowser();
    } catch (error) {
        await server.stop();
        throw error;
    }
    return {
        url: server.url,
        browser,
        open: (options) => openPage(browser, server.url, options),
        async stop() {
            await browser.close();
            await server.stop();
        },
    };
}
