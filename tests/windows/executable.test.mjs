// The real zavrek.exe as a user starts it, under Wine and Xvfb. Wine has no
// WebView2 runtime, so what a user without one sees is what runs here: the
// task dialog, read back from the screen, and exit code 101 after OK. Then
// what Windows reads from the file itself.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { makePrefix, run, startXvfb, waitForWindow, windowsBuild } from './wine.mjs';

const exe = path.join(windowsBuild, 'zavrek.exe');

// Tesseract reads the dialog's lines as they wrap; compare words only.
const words = (text) => text.replace(/\s+/g, ' ').trim();

// The program as built, with the loader beside it, and the program copied
// alone (its loader lost): both are a machine where WebView2 cannot start.
const layouts = [
    ['with its loader beside it', () => exe],
    ['copied without its loader', (folder) => {
        const alone = path.join(folder, 'zavrek.exe');
        copyFileSync(exe, alone);
        return alone;
    }],
];

for (const [layout, place] of layouts) test(`without the WebView2 runtime, ${layout}: the dialog says so, and OK ends the program with 101`, async (t) => {
    const pictures = mkdtempSync(path.join(os.tmpdir(), 'zavrek-dialog-'));
    t.after(() => rmSync(pictures, { recursive: true, force: true }));
    const program = place(pictures);
    const screen = await startXvfb();
    t.after(() => screen.stop());
    const prefix = await makePrefix({ DISPLAY: screen.display });
    t.after(() => prefix.remove());

    const child = spawn('wine', [program], { env: prefix.env, stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.setEncoding('utf8').on('data', (chunk) => { stderr += chunk; });
    const ended = new Promise((resolve) => child.on('close', (code) => resolve(code)));
    t.after(() => child.kill('SIGKILL'));

    const dialog = await waitForWindow(screen.display, '^Error$');
    assert.ok(dialog, 'a window titled "Error" appears');
    assert.equal(await waitForWindow(screen.display, '^Zavrek$', 500), null, 'no main window opens');

    const picture = path.join(pictures, 'dialog.png');
    const env = { ...process.env, DISPLAY: screen.display };
    assert.equal((await run('import', ['-window', dialog, '-resize', '200%', picture], { env })).code, 0);
    // Sparse text: the button's label stands apart from the paragraphs.
    const read = words((await run('tesseract', [picture, '-', '--psm', '11'])).stdout);
    for (const text of [
        'Could not find the WebView2 Runtime.',
        'Make sure it is installed or download it from',
        'You may have it installed on another user account, but it is not available for this one.',
        'OK',
    ]) {
        assert.ok(read.includes(text), `the dialog says "${text}"; read: ${read}`);
    }
    // The link, drawn underlined, is beyond Tesseract; its markup is checked
    // in the native suite (missing_runtime_test.cpp).

    assert.equal((await run('xdotool', ['windowfocus', '--sync', dialog], { env })).code, 0);
    assert.equal((await run('xdotool', ['key', 'Return'], { env })).code, 0);
    assert.equal(await ended, 101);
    assert.match(stderr, /error while running the application: the WebView2 runtime could not be found/);
});

test('the file: x86-64, graphical subsystem, icon group 32512 of PNG images, version 1.0.0.0, Common Controls 6', async () => {
    const { code, stdout, stderr } = await run('/usr/bin/python3', [path.join(import.meta.dirname, 'read_resources.py'), exe]);
    assert.equal(code, 0, stderr);
    const file = JSON.parse(stdout);
    assert.equal(file.machine, 0x8664);
    assert.equal(file.subsystem, 2, 'IMAGE_SUBSYSTEM_WINDOWS_GUI');
    assert.equal(file.stackReserve, 1024 * 1024);
    // Nothing beside the program but what every Windows has: the run-times are
    // linked in, and the WebView2 loader is loaded only once the window starts.
    const system = ['advapi32.dll', 'comctl32.dll', 'gdi32.dll', 'kernel32.dll', 'msvcrt.dll', 'ole32.dll',
        'oleaut32.dll', 'shell32.dll', 'shlwapi.dll', 'user32.dll', 'ws2_32.dll'];
    assert.deepEqual(file.imports.filter((dll) => !system.includes(dll)), []);

    assert.deepEqual(file.iconGroups.map((group) => [group.id, group.language]), [[32512, 0x409]]);
    assert.deepEqual(file.iconGroups[0].images,
        [32, 128, 256].map((size) => ({ width: size, height: size, bits: 32, png: true, pngSize: [size, size] })));

    assert.deepEqual(file.version.file, [1, 0, 0, 0]);
    assert.deepEqual(file.version.product, [1, 0, 0, 0]);
    assert.equal(file.version.os, 0x40004, 'VOS_NT_WINDOWS32');
    assert.equal(file.version.type, 1, 'VFT_APP');
    assert.equal(file.version.stringTables.length, 1);
    const [table] = file.version.stringTables;
    assert.equal(table.language, '000004b0', 'language neutral, code page 1200');
    assert.deepEqual(Object.keys(table.strings).sort(),
        ['CompanyName', 'FileDescription', 'FileVersion', 'ProductName', 'ProductVersion']);
    assert.equal(table.strings.FileDescription, 'zavrek');
    assert.equal(table.strings.FileVersion, '1.0.0');
    assert.equal(table.strings.ProductName, 'zavrek');
    assert.equal(table.strings.ProductVersion, '1.0.0');
    assert.notEqual(table.strings.CompanyName, '');

    assert.equal(file.manifests.length, 1);
    const [manifest] = file.manifests;
    const dependencies = manifest.match(/<assemblyIdentity[^>]*>/g);
    assert.equal(dependencies.length, 1);
    for (const attribute of ['type="win32"', 'name="Microsoft.Windows.Common-Controls"', 'version="6.0.0.0"',
        'processorArchitecture="*"', 'publicKeyToken="6595b64144ccf1df"', 'language="*"']) {
        assert.ok(dependencies[0].includes(attribute), attribute);
    }
    assert.doesNotMatch(manifest, /dpiAware|requestedExecutionLevel/);
});
