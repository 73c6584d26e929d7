// scripts/setup-node on a machine whose Node.js is too old for the build, as on
// stock Debian 12: with Node.js 18 first on PATH it fetches the Node.js and npm
// it pins into build/node/ and names that node; run again, it fetches nothing;
// with a recent node first on PATH it names that one and writes nothing. Each
// case runs a copy of the script in a folder laid out as a checkout. Node.js 18
// comes the same way, from the npm registry; without the registry the file is
// skipped.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { chmod, copyFile, mkdir, mkdtemp, readdir, rm, stat } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { commandRunner } from '../support/commands.mjs';

const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const SCRIPT = path.join(REPO_ROOT, 'scripts', 'setup-node');
const SCRIPT_TEXT = readFileSync(SCRIPT, 'utf8');
const PINNED_NODE = /^node_version=(\S+)$/m.exec(SCRIPT_TEXT)[1];
const PINNED_NPM = /^npm_version=(\S+)$/m.exec(SCRIPT_TEXT)[1];
const OLD_NODE = '18.20.8';
const PLATFORM = { x64: 'linux-x64', arm64: 'linux-arm64' }[process.arch];

const { run, outcome } = commandRunner({ timeout: 600_000 });

const ping = await outcome('npm', ['ping'], { timeout: 120_000 });
const unreachable = /\b(ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH)\b/.exec(ping.stderr);
const skip = ping.code !== 0 && unreachable ? `the npm registry cannot be reached (${unreachable[1]})` : false;

const ctx = {};

// A folder holding scripts/setup-node, as a checkout does.
async function checkout(name) {
    const root = path.join(ctx.tmp, name);
    await mkdir(path.join(root, 'scripts'), { recursive: true });
    await copyFile(SCRIPT, path.join(root, 'scripts', 'setup-node'));
    await chmod(path.join(root, 'scripts', 'setup-node'), 0o755);
    return root;
}

// Runs the checkout's setup-node with the given folders first on PATH.
function setupNode(root, firstOnPath, env = {}) {
    return outcome('bash', [path.join(root, 'scripts', 'setup-node')], {
        cwd: ctx.tmp,
        env: { ...process.env, ...env, PATH: [...firstOnPath, process.env.PATH].join(':') },
    });
}

const nodeVersion = async (node) => (await run(node, ['--version'])).stdout.trim();

before(async () => {
    if (skip) return;
    assert.ok(PLATFORM, `a Node.js package for ${process.arch}`);
    ctx.tmp = await mkdtemp(path.join(os.tmpdir(), 'zavrek-setup-node-'));
    // A registry where nothing listens, and an empty cache, which the earlier
    // fetches would otherwise have filled: any fetch fails at once.
    ctx.offline = {
        npm_config_registry: 'http://127.0.0.1:9/',
        npm_config_fetch_retries: '0',
        npm_config_cache: path.join(ctx.tmp, 'npm-cache'),
    };
    ctx.oldBin = path.join(ctx.tmp, 'node-18', 'bin');
    await mkdir(ctx.oldBin, { recursive: true });
    await run('npm', ['pack', '--silent', '--pack-destination', ctx.tmp, `node-${PLATFORM}@${OLD_NODE}`], { cwd: ctx.tmp });
    await run('tar', ['-xzf', path.join(ctx.tmp, `node-${PLATFORM}-${OLD_NODE}.tgz`), '-C', path.dirname(ctx.oldBin), '--strip-components=1', 'package/bin/node']);
    await rm(path.join(ctx.tmp, `node-${PLATFORM}-${OLD_NODE}.tgz`));
    assert.equal(await nodeVersion(path.join(ctx.oldBin, 'node')), `v${OLD_NODE}`);
    ctx.first = await checkout('first');
});

after(async () => {
    if (ctx.tmp) await rm(ctx.tmp, { recursive: true, force: true });
});

test('with Node.js 18 first on PATH, it fetches the pinned Node.js 20 and npm into build/node/ and names that node', { skip }, async () => {
    const { code, stdout, stderr } = await setupNode(ctx.first, [ctx.oldBin]);
    assert.equal(code, 0, stderr);
    const bin = path.join(ctx.first, 'build', 'node', 'bin');
    assert.equal(stdout, `${path.join(bin, 'node')}\n`, 'prints the node it chose, and nothing else');
    assert.match(stderr, new RegExp(`Node\\.js v${OLD_NODE.replaceAll('.', '\\.')} is older than 20`));
    assert.match(PINNED_NODE, /^20\.\d+\.\d+$/);
    assert.equal(await nodeVersion(path.join(bin, 'node')), `v${PINNED_NODE}`);
    // Its npm runs on it once its folder is first on PATH, as the scripts put it.
    const { stdout: versions } = await run(path.join(bin, 'npm'), ['version', '--json'], {
        cwd: ctx.tmp,
        env: { ...process.env, PATH: [bin, ctx.oldBin, process.env.PATH].join(':') },
    });
    assert.deepEqual([JSON.parse(versions).npm, JSON.parse(versions).node], [PINNED_NPM, PINNED_NODE]);
    // Nothing was written but the build's node folder.
    assert.deepEqual((await readdir(ctx.first)).sort(), ['build', 'scripts']);
    assert.deepEqual(await readdir(path.join(ctx.first, 'build')), ['node']);
    ctx.fetchedBin = bin;
});

test('run again with Node.js 18 still first on PATH, it names the same node and fetches nothing', { skip }, async () => {
    assert.ok(ctx.fetchedBin, 'the first run fetched Node.js');
    const node = path.join(ctx.fetchedBin, 'node');
    const before = await stat(node);
    const { code, stdout, stderr } = await setupNode(ctx.first, [ctx.oldBin], ctx.offline);
    assert.equal(code, 0, stderr);
    assert.equal(stdout, `${node}\n`);
    assert.equal(stderr, '');
    const now = await stat(node);
    assert.deepEqual([now.ino, now.mtimeMs], [before.ino, before.mtimeMs], 'the same file, untouched');
});

test('with a node of 20 or newer first on PATH, it names that node and writes nothing', { skip }, async () => {
    assert.ok(ctx.fetchedBin, 'the first run fetched Node.js');
    const cases = [
        { name: 'fresh', leftover: false },
        // A build/node/ from another pinned version, or cut short, is cleared.
        { name: 'leftover', leftover: true },
    ];
    for (const { name, leftover } of cases) {
        const root = await checkout(name);
        if (leftover) {
            await mkdir(path.join(root, 'build', 'node', 'bin'), { recursive: true });
            await copyFile(path.join(ctx.oldBin, 'node'), path.join(root, 'build', 'node', 'bin', 'node'));
        }
        const { code, stdout, stderr } = await setupNode(root, [ctx.fetchedBin, ctx.oldBin], ctx.offline);
        assert.equal(code, 0, `${name}: ${stderr}`);
        assert.equal(stdout, `${path.join(ctx.fetchedBin, 'node')}\n`, name);
        assert.equal(stderr, '', name);
        assert.deepEqual((await readdir(root)).sort(), leftover ? ['build', 'scripts'] : ['scripts'], name);
        if (leftover) assert.deepEqual(await readdir(path.join(root, 'build')), [], name);
    }
});

test('when the fetch fails, it says so, exits non-zero and leaves no partial Node.js behind', { skip }, async () => {
    const root = await checkout('offline');
    const { code, stdout, stderr } = await setupNode(root, [ctx.oldBin], ctx.offline);
    assert.notEqual(code, 0);
    assert.equal(stdout, '');
    assert.match(stderr, /fetching Node\.js/);
    assert.deepEqual(await readdir(path.join(root, 'build')), []);
});
