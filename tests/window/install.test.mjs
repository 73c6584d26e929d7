// `cmake --install` gives the desktop what it needs to list and start Zavrek,
// and the installed program runs with no other file of the build beside it.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFile, mkdir, readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { BUILD_DIR, ORIGIN, Page, closeWindow, exitOf, geometry, mainWindow, makeProfile, startZavrek } from './harness.mjs';

const run = promisify(execFile);
const ID = 'org.zavrek.Zavrek';

function desktopEntry(text) {
    const lines = text.split('\n').filter((line) => line && !line.startsWith('#'));
    assert.equal(lines[0], '[Desktop Entry]');
    return Object.fromEntries(lines.slice(1).map((line) => line.split(/=(.*)/s).slice(0, 2)));
}

async function pngSize(file) {
    const bytes = await readFile(file);
    assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], `${file} is a PNG`);
    return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('the program, its desktop entry, its metadata, its icons and its manual page land in the standard places', async (t) => {
    const profile = await makeProfile(t);
    const prefix = path.join(profile.root, 'prefix');
    await run('cmake', ['--install', BUILD_DIR, '--prefix', prefix]);

    assert.ok(existsSync(path.join(prefix, 'bin', 'zavrek')));
    const entry = desktopEntry(await readFile(path.join(prefix, 'share', 'applications', `${ID}.desktop`), 'utf8'));
    assert.equal(entry.Type, 'Application');
    assert.equal(entry.Name, 'Zavrek');
    assert.equal(entry.Exec, 'zavrek');
    assert.equal(entry.Icon, ID);
    assert.equal(entry.Terminal, 'false');
    assert.equal(entry.StartupWMClass, ID, 'matches the window class, so the desktop ties window and entry');
    assert.match(entry.Categories, /^([A-Za-z]+;)+$/);

    for (const size of [16, 24, 32, 48, 64, 128, 256, 512]) {
        const icon = path.join(prefix, 'share', 'icons', 'hicolor', `${size}x${size}`, 'apps', `${ID}.png`);
        assert.deepEqual(await pngSize(icon), [size, size], icon);
    }
    assert.match(await readFile(path.join(prefix, 'share', 'icons', 'hicolor', 'scalable', 'apps', `${ID}.svg`), 'utf8'), /<svg /);
    assert.match(await readFile(path.join(prefix, 'share', 'metainfo', `${ID}.metainfo.xml`), 'utf8'), new RegExp(`<id>${ID}</id>`));
    assert.ok(existsSync(path.join(prefix, 'share', 'man', 'man1', 'zavrek.1.gz')));
});

test('the installed program starts alone, away from the build folder', async (t) => {
    const profile = await makeProfile(t);
    const alone = path.join(profile.root, 'elsewhere');
    await mkdir(alone);
    const program = path.join(alone, 'zavrek');
    await copyFile(path.join(BUILD_DIR, 'zavrek'), program);
    await run('chmod', ['+x', program]);

    const app = await startZavrek(t, profile, { program });
    const window = await mainWindow(app);
    const { width, height } = await geometry(window);
    assert.deepEqual([width, height], [1280, 800]);
    const page = await Page.connect(app);
    t.after(() => page.close());
    await page.loaded();
    assert.equal(await page.evaluate('location.href'), `${ORIGIN}/index.html`);
    await closeWindow(window);
    assert.equal((await exitOf(app)).code, 0);
});
