// The per-user installer and the portable zip, as scripts/package-windows
// leaves them in build/windows/. The MSI is installed and removed under Wine
// with msiexec /qn, as a user without administrator rights would.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { makePrefix, root, run, windowsBuild } from './wine.mjs';

const version = JSON.parse(readFileSync(path.join(root, 'package.json'), 'utf8')).version;
const msi = path.join(windowsBuild, `zavrek-${version}-x64.msi`);
const zip = path.join(windowsBuild, `zavrek-${version}-x64.zip`);

test('the MSI installs for the user alone', async () => {
    const { code, stdout, stderr } = await run('msiinfo', ['export', msi, 'Property']);
    assert.equal(code, 0, stderr);
    const properties = Object.fromEntries(stdout.split('\n').map((line) => line.trim().split('\t')));
    assert.equal(properties.ALLUSERS, '2');
    assert.equal(properties.MSIINSTALLPERUSER, '1');
    assert.equal(properties.ProductName, 'Zavrek');
    assert.equal(properties.ProductVersion, version);
});

test('msiexec /qn puts the program and its shortcut in the user\'s folders, and takes both away again, leaving the user\'s data', async (t) => {
    const prefix = await makePrefix();
    t.after(() => prefix.remove());
    const home = path.join(prefix.folder, 'drive_c/users', prefix.user);
    const program = path.join(home, 'AppData/Local/Programs/Zavrek');
    const shortcut = path.join(home, 'AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zavrek.lnk');
    const data = path.join(home, 'AppData/Local/org.zavrek.Zavrek');

    const installed = await run('wine', ['msiexec', '/i', msi, '/qn'], { env: prefix.env });
    assert.equal(installed.code, 0, installed.stderr);
    assert.deepEqual(readFileSync(path.join(program, 'zavrek.exe')), readFileSync(path.join(windowsBuild, 'zavrek.exe')));
    assert.ok(existsSync(path.join(program, 'WebView2Loader.dll')));
    assert.ok(existsSync(shortcut), 'the Start menu shortcut');

    // What the program keeps between runs is the user's, not the installer's.
    mkdirSync(data, { recursive: true });
    writeFileSync(path.join(data, 'working-case.json'), '{"patientName":"Marie"}');

    const removed = await run('wine', ['msiexec', '/x', msi, '/qn'], { env: prefix.env });
    assert.equal(removed.code, 0, removed.stderr);
    assert.equal(existsSync(path.join(program, 'zavrek.exe')), false);
    assert.equal(existsSync(program), false);
    assert.equal(existsSync(shortcut), false);
    assert.equal(readFileSync(path.join(data, 'working-case.json'), 'utf8'), '{"patientName":"Marie"}');
});

test('the zip holds the program and its loader in one folder', async () => {
    const { code, stdout, stderr } = await run('/usr/bin/python3', ['-c',
        'import sys, zipfile; print("\\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))', zip]);
    assert.equal(code, 0, stderr);
    assert.deepEqual(stdout.trim().split('\n').sort(), ['Zavrek/WebView2Loader.dll', 'Zavrek/zavrek.exe']);
});
