// Wine and Xvfb for the Windows edition's tests: each test gets an X display
// no other test uses and a Wine prefix of its own under a temporary folder,
// both gone when it ends.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

export const root = path.resolve(import.meta.dirname, '../..');
export const windowsBuild = path.join(root, 'build/windows');

/** Runs a command to its end: { code, stdout, stderr }. */
export function run(command, args, { env = process.env, timeout = 120_000, cwd } = {}) {
    return new Promise((resolve, reject) => {
        const child = spawn(command, args, { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
        let stdout = '';
        let stderr = '';
        child.stdout.setEncoding('utf8').on('data', (chunk) => { stdout += chunk; });
        child.stderr.setEncoding('utf8').on('data', (chunk) => { stderr += chunk; });
        const timer = setTimeout(() => child.kill('SIGKILL'), timeout);
        child.on('error', reject);
        child.on('close', (code) => {
            clearTimeout(timer);
            resolve({ code, stdout, stderr });
        });
    });
}

function displayInUse(number) {
    return existsSync(`/tmp/.X${number}-lock`) || existsSync(`/tmp/.X11-unix/X${number}`);
}

/** An Xvfb of its own: { display, stop() }. */
export async function startXvfb() {
    // Far above what xvfb-run -a and the window tests take (99 upwards).
    for (let number = 400 + (process.pid % 200); number < 1000; number += 1) {
        if (displayInUse(number)) {
            continue;
        }
        const server = spawn('Xvfb', [`:${number}`, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
            stdio: 'ignore',
        });
        for (let waited = 0; waited < 100 && server.exitCode === null; waited += 1) {
            if (existsSync(`/tmp/.X11-unix/X${number}`)) {
                return {
                    display: `:${number}`,
                    stop: () => server.kill(),
                };
            }
            await sleep(50);
        }
        server.kill();
    }
    throw new Error('no free X display');
}

/** A Wine prefix of its own, booted: { env, folder, user, remove() }. */
export async function makePrefix(extraEnv = {}) {
    const folder = mkdtempSync(path.join(os.tmpdir(), 'zavrek-wine-'));
    const env = { ...process.env, ...extraEnv, WINEPREFIX: folder, WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=' };
    const booted = await run('wineboot', ['-i'], { env });
    if (booted.code !== 0) {
        throw new Error(`wineboot failed: ${booted.stderr}`);
    }
    return {
        env,
        folder,
        user: os.userInfo().username,
        async remove() {
            await run('wineserver', ['-k'], { env, timeout: 20_000 });
            rmSync(folder, { recursive: true, force: true });
        },
    };
}

/** The id of the visible window whose whole name matches `pattern`, once there is one. */
export async function waitForWindow(display, pattern, timeoutMs = 30_000) {
    const env = { ...process.env, DISPLAY: display };
    const deadline = Date.now() + timeoutMs;
    while (Date.now() < deadline) {
        const found = await run('xdotool', ['search', '--onlyvisible', '--name', pattern], { env, timeout: 5_000 });
        const id = found.stdout.trim().split('\n')[0];
        if (id) {
            return id;
        }
        await sleep(250);
    }
    return null;
}
