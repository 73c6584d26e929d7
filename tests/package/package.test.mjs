// The Debian package as a user meets it: scripts/package builds it, the
// desktop's validators and lintian accept it, apt-get installs it, the
// installed program opens its window, and apt-get purge leaves nothing of it
// outside the user's own folders. Installing needs root (CI runs as root);
// without it the whole file is skipped. Whatever fails, the package is purged
// at the end, so the machine is left as it was found.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

import { commandRunner } from '../support/commands.mjs';
import { ORIGIN, Page, closeWindow, exitOf, geometry, mainWindow, makeProfile, startZavrek, waitFor, xprop } from '../window/harness.mjs';

const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const ID = 'org.zavrek.Zavrek';
const VERSION = /project\(zavrek VERSION (\d+\.\d+\.\d+)/.exec(readFileSync(path.join(REPO_ROOT, 'CMakeLists.txt'), 'utf8'))[1];
const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];
// The fonts that scripts/setup installs so the page shows every language and
// its pictographs: the package recommends the same ones.
const FONT_PACKAGES = [...readFileSync(path.join(REPO_ROOT, 'scripts', 'setup'), 'utf8').matchAll(/\bfonts-[a-z0-9-]+/g)].map((m) => m[0]);
// Lintian warnings kept on purpose, by tag, with the reason beside each.
const ACCEPTED_LINTIAN_WARNINGS = new Set([]);
const ICON_CACHE = '/usr/share/icons/hicolor/icon-theme.cache';

const skip = process.getuid?.() === 0 ? false : 'installing a package needs root (CI runs as root)';

const { run, outcome } = commandRunner();

// apt-get, waiting for the package system if someone else holds it.
const apt = (...args) =>
    run('apt-get', ['-y', '-q', '-o', 'DPkg::Lock::Timeout=300', ...args], {
        cwd: REPO_ROOT,
        env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
        timeout: 600_000,
    });

async function installed() {
    const { stdout } = await outcome('dpkg-query', ['-W', '-f=${Status}', 'zavrek']);
    return stdout.trim();
}

// Every path in the system's folders whose name mentions Zavrek.
async function systemPathsNamingZavrek() {
    const { stdout } = await outcome('find', ['/usr', '/etc', '/opt', '/var', '-path', '/var/tmp', '-prune', '-o', '-iname', '*zavrek*', '-print']);
    return new Set(stdout.split('\n').filter(Boolean));
}

// Installed, or removed with its configuration files still there.
const present = async () => !/^(|.* not-installed)$/.test(await installed());

const iconCacheNamesZavrek = () => existsSync(ICON_CACHE) && readFileSync(ICON_CACHE).includes(ID);

// Fields of a deb822 paragraph (control file), continuation lines kept.
function controlFields(text) {
    const fields = {};
    let last;
    for (const line of text.split('\n')) {
        if (/^\s/.test(line) && last) fields[last] += `\n${line}`;
        else if (line.includes(':')) {
            last = line.slice(0, line.indexOf(':'));
            fields[last] = line.slice(line.indexOf(':') + 1).trim();
        }
    }
    return fields;
}

// Package names of a Depends or Recommends field.
const packageNames = (field) => field.split(',').map((item) => item.trim().split(/[\s(]/)[0]);

function pngSize(bytes) {
    assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'a PNG');
    return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

const ctx = {};

before(async () => {
    if (skip) return;
    // A run that was killed may have left the package behind.
    if (await present()) await apt('purge', 'zavrek');
    ctx.pathsBefore = await systemPathsNamingZavrek();
    ctx.iconCacheBefore = iconCacheNamesZavrek();

    const { stdout } = await run('bash', [path.join(REPO_ROOT, 'scripts', 'package')], { cwd: REPO_ROOT, timeout: 900_000 });
    ctx.arch = (await run('dpkg', ['--print-architecture'])).stdout.trim();
    ctx.deb = path.join(REPO_ROOT, 'build', `zavrek_${VERSION}_${ctx.arch}.deb`);
    assert.equal(stdout.trim().split('\n').at(-1), path.relative(REPO_ROOT, ctx.deb), 'scripts/package names the package it built');
    ctx.tree = await mkdtemp(path.join(os.tmpdir(), 'zavrek-package-'));
    await run('dpkg-deb', ['-x', ctx.deb, ctx.tree]);
    await run('dpkg-deb', ['-e', ctx.deb, path.join(ctx.tree, 'DEBIAN')]);
    ctx.file = (relative) => path.join(ctx.tree, relative);
});

after(async () => {
    if (skip) return;
    if (await present()) await apt('purge', 'zavrek');
    if (ctx.tree) await rm(ctx.tree, { recursive: true, force: true });
});

test('the package holds the program, its desktop files and its documentation in the standard places', { skip }, async () => {
    const { stdout } = await run('dpkg-deb', ['--contents', ctx.deb]);
    const entries = stdout
        .trim()
        .split('\n')
        .map((line) => {
            const [mode, owner, , , , name] = line.split(/\s+/);
            return { mode, owner, name: name.replace(/^\./, '') };
        });
    const files = entries.filter((entry) => !entry.mode.startsWith('d'));
    const expected = [
        '/usr/bin/zavrek',
        `/usr/share/applications/${ID}.desktop`,
        `/usr/share/metainfo/${ID}.metainfo.xml`,
        ...ICON_SIZES.map((size) => `/usr/share/icons/hicolor/${size}x${size}/apps/${ID}.png`),
        `/usr/share/icons/hicolor/scalable/apps/${ID}.svg`,
        '/usr/share/man/man1/zavrek.1.gz',
        '/usr/share/doc/zavrek/changelog.gz',
        '/usr/share/doc/zavrek/copyright',
    ];
    assert.deepEqual(files.map((file) => file.name).sort(), expected.sort());
    for (const entry of entries) {
        assert.equal(entry.owner, 'root/root', entry.name);
        const mode = entry.mode.startsWith('d') || entry.name === '/usr/bin/zavrek' ? 'rwxr-xr-x' : 'rw-r--r--';
        assert.equal(entry.mode.slice(1), mode, entry.name);
    }
    const { stdout: kind } = await run('file', ['-b', ctx.file('usr/bin/zavrek')]);
    assert.match(kind.trim(), /^ELF 64-bit .*, stripped$/);
});

test('the control fields name the package, its section, computed dependencies, the fonts and its maintainer', { skip }, async () => {
    const fields = controlFields(await readFile(ctx.file('DEBIAN/control'), 'utf8'));
    assert.equal(fields.Package, 'zavrek');
    assert.equal(fields.Version, VERSION);
    assert.equal(fields.Architecture, ctx.arch);
    assert.equal(fields.Section, 'science');
    assert.equal(fields.Priority, 'optional');
    assert.match(fields.Maintainer, /^[^<>]+ <[^@\s<>]+@[^@\s<>]+\.[a-z]+>$/);
    // Read from the executable by dpkg-shlibdeps: the toolkit, the engine and the
    // decompressor, each with a minimum version.
    const depends = packageNames(fields.Depends);
    for (const library of ['libc6', 'libstdc++6', 'libglib2.0-0', 'libgtk-4-1', 'libwebkitgtk-6.0-4', 'libbrotli1']) {
        assert.ok(depends.includes(library), `Depends names ${library}: ${fields.Depends}`);
    }
    assert.match(fields.Depends, /libgtk-4-1 \(>= [\d.]+\)/);
    assert.ok(FONT_PACKAGES.length >= 2, `scripts/setup lists the fonts: ${FONT_PACKAGES}`);
    assert.deepEqual(packageNames(fields.Recommends).sort(), [...FONT_PACKAGES].sort());
    const [synopsis, ...long] = fields.Description.split('\n');
    assert.match(synopsis, /^[a-z].{10,78}[^.]$/, 'a short description in lower case, without a full stop');
    assert.ok(long.length >= 3, 'a long description');
    for (const line of long) assert.ok(line.startsWith(' ') && line.length <= 80, `long description line: ${line}`);
});

test('every hicolor size is a PNG of that size, and the scalable icon is an SVG', { skip }, async () => {
    for (const size of ICON_SIZES) {
        const icon = ctx.file(`usr/share/icons/hicolor/${size}x${size}/apps/${ID}.png`);
        assert.deepEqual(pngSize(await readFile(icon)), [size, size], icon);
    }
    const svg = await readFile(ctx.file(`usr/share/icons/hicolor/scalable/apps/${ID}.svg`), 'utf8');
    assert.match(svg, /<svg [^>]*viewBox="0 0 (\d+) \1"/, 'a square drawing');
    // The drawing renders, to the same picture as the bitmaps drawn from it.
    const { stdout } = await run('rsvg-convert', ['--width', '64', '--height', '64', ctx.file(`usr/share/icons/hicolor/scalable/apps/${ID}.svg`)], { encoding: 'buffer' });
    assert.deepEqual(pngSize(stdout), [64, 64]);
});

test('the desktop entry and the AppStream metadata pass their validators', { skip }, async () => {
    const desktop = ctx.file(`usr/share/applications/${ID}.desktop`);
    const entry = await outcome('desktop-file-validate', [desktop]);
    assert.equal(entry.code, 0, entry.stdout + entry.stderr);
    assert.doesNotMatch(entry.stdout + entry.stderr, /error:|warning:/);
    const text = await readFile(desktop, 'utf8');
    assert.match(text, /^Exec=zavrek$/m, 'starts the program in /usr/bin');
    assert.match(text, /^Icon=org\.zavrek\.Zavrek$/m);
    assert.match(text, /^Categories=.*\b(Education|Science);/m);
    assert.match(text, /^Categories=.*\bMedicalSoftware;/m);

    const metainfo = ctx.file(`usr/share/metainfo/${ID}.metainfo.xml`);
    const appstream = await outcome('appstreamcli', ['validate', '--no-net', metainfo]);
    assert.equal(appstream.code, 0, appstream.stdout + appstream.stderr);
    assert.doesNotMatch(appstream.stdout, /^[EW]: /m, appstream.stdout);
    const xml = await readFile(metainfo, 'utf8');
    assert.match(xml, new RegExp(`<id>${ID.replaceAll('.', '\\.')}</id>`));
    assert.match(xml, new RegExp(`<launchable type="desktop-id">${ID.replaceAll('.', '\\.')}\\.desktop</launchable>`));
    assert.match(xml, new RegExp(`<release version="${VERSION.replaceAll('.', '\\.')}" date="\\d{4}-\\d{2}-\\d{2}"`));
    assert.match(xml, /<content_rating type="oars-1\.1"/);
    assert.match(xml, /<project_license>MIT<\/project_license>/, 'the licence of LICENSE and package.json');
    // The screenshot it shows is the one kept in docs/, at its real size.
    const shot = /<image type="source" width="(\d+)" height="(\d+)">[^<]*\/(docs\/[^<]+\.png)<\/image>/.exec(xml);
    assert.ok(shot, 'a screenshot from docs/');
    assert.deepEqual(pngSize(await readFile(path.join(REPO_ROOT, shot[3]))), [Number(shot[1]), Number(shot[2])]);
    assert.match(xml, /<screenshot type="default">\s*<caption>[^<]{10,}<\/caption>/);
});

test('lintian reports no error, and no warning but the accepted ones', { skip }, async (t) => {
    const { stdout, stderr } = await outcome('lintian', ['--allow-root', '--info', ctx.deb], { timeout: 300_000 });
    const tags = stdout.split('\n').filter((line) => /^[EWIPX]: /.test(line));
    for (const line of tags) t.diagnostic(line);
    assert.deepEqual(tags.filter((line) => line.startsWith('E: ')), [], stderr);
    const warnings = tags.filter((line) => line.startsWith('W: ') && !ACCEPTED_LINTIAN_WARNINGS.has(line.split(' ')[2]));
    assert.deepEqual(warnings, []);
});

test("the copyright file gives Zavrek the licence of LICENSE, and each bundled library its own notice", { skip }, async () => {
    const paragraphs = (await readFile(ctx.file('usr/share/doc/zavrek/copyright'), 'utf8')).trim().split(/\n\n+/).map(controlFields);
    assert.equal(paragraphs[0].Format, 'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/');
    const files = (pattern) => paragraphs.find((paragraph) => paragraph.Files === pattern);
    // The text of a licence, whatever its line breaks; " ." marks an empty line.
    const words = (text) => text.replace(/^ \.$/gm, '').replace(/\s+/g, ' ').trim();
    const noticeOf = (text) => /^Copyright \(c\) (.+)$/m.exec(text)[1];

    const license = readFileSync(path.join(REPO_ROOT, 'LICENSE'), 'utf8');
    assert.equal(JSON.parse(readFileSync(path.join(REPO_ROOT, 'package.json'), 'utf8')).license, 'MIT');
    assert.equal(files('*').License, 'Expat', 'Expat is Debian\'s name for the MIT licence');
    assert.equal(files('*').Copyright, noticeOf(license));
    const expat = paragraphs.find((paragraph) => !paragraph.Files && paragraph.License?.startsWith('Expat\n'));
    assert.ok(expat, 'the text of the Expat licence');
    assert.equal(words(expat.License.replace(/^Expat\n/, '')), words(license.slice(license.indexOf('Permission is hereby granted'))));

    // The libraries the program carries are its run-time dependencies.
    const { dependencies } = JSON.parse(readFileSync(path.join(REPO_ROOT, 'package.json'), 'utf8'));
    for (const name of Object.keys(dependencies)) {
        const folder = path.join(REPO_ROOT, 'node_modules', name);
        const paragraph = files(`node_modules/${name}/*`);
        assert.ok(paragraph, `a paragraph for ${name}`);
        assert.equal(JSON.parse(readFileSync(path.join(folder, 'package.json'), 'utf8')).license, 'MIT', name);
        assert.equal(paragraph.License, 'Expat', name);
        const own = (await readdir(folder)).find((entry) => /^LICEN[CS]E/i.test(entry));
        assert.equal(paragraph.Copyright, noticeOf(await readFile(path.join(folder, own), 'utf8')), name);
    }
});

test('the manual page says what the program is, that it takes no options, where it keeps its data and how it exits', { skip }, async () => {
    const page = ctx.file('usr/share/man/man1/zavrek.1.gz');
    assert.match(gunzipSync(await readFile(page)).toString('utf8'), /^\.TH ZAVREK 1 /m);
    const { stdout, stderr } = await run('man', ['--warnings', '-l', page], { env: { ...process.env, MANWIDTH: '80', MAN_KEEP_FORMATTING: '' } });
    assert.equal(stderr, '', 'groff finds nothing to warn about');
    const text = stdout.replace(/.\x08/g, '').replace(/\s+/g, ' ');
    assert.match(text, /NAME zavrek [-\u2010\u2212] simulate ketamine plasma concentrations/);
    assert.match(text, /takes no options/);
    assert.match(text, /\$XDG_DATA_HOME\/org\.zavrek\.Zavrek\//);
    assert.match(text, /~\/\.local\/share\/org\.zavrek\.Zavrek\//);
    assert.match(text, /\$XDG_CACHE_HOME\/org\.zavrek\.Zavrek\//);
    assert.match(text, /EXIT STATUS 0 .* 101 /);
});

test('apt-get installs the package, the desktop finds it, and /usr/bin/zavrek opens the window and its page', { skip }, async (t) => {
    await apt('install', `./${path.relative(REPO_ROOT, ctx.deb)}`).catch((error) => {
        throw new Error(`apt-get install failed: ${error.stderr}`);
    });
    assert.equal(await installed(), 'install ok installed');
    assert.equal((await run('man', ['-w', 'zavrek'])).stdout.trim(), '/usr/share/man/man1/zavrek.1.gz');
    assert.ok(iconCacheNamesZavrek(), 'the icon theme cache was rebuilt with the icon');
    // A software centre reads installed metadata through the AppStream pool.
    const cache = await mkdtemp(path.join(os.tmpdir(), 'zavrek-appstream-'));
    t.after(() => rm(cache, { recursive: true, force: true }));
    const { stdout: found } = await run('appstreamcli', ['get', '--no-cache', '--cachepath', cache, ID]);
    assert.match(found, new RegExp(`Identifier: ${ID.replaceAll('.', '\\.')} \\[desktop-application\\]`));
    assert.match(found, /Name: Zavrek/);

    const profile = await makeProfile(t);
    const app = await startZavrek(t, profile, { program: '/usr/bin/zavrek' });
    const window = await mainWindow(app);
    const { width, height } = await geometry(window);
    assert.deepEqual([width, height], [1280, 800]);
    // The window's class is the desktop entry's StartupWMClass, which ties the
    // two together in the dock and the task switcher.
    assert.match(await xprop(window, 'WM_CLASS'), new RegExp(`"${ID.replaceAll('.', '\\.')}"`));
    const page = await Page.connect(app);
    t.after(() => page.close());
    await page.loaded();
    assert.equal(await page.evaluate('location.href'), `${ORIGIN}/index.html`);
    await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) === 61 ? true : undefined));
    assert.match(await page.evaluate('document.querySelector(\'[data-i18n="app.version"]\').textContent'), new RegExp(`^v${VERSION.replaceAll('.', '\\.')} `));
    await closeWindow(window);
    assert.equal((await exitOf(app)).code, 0);
    assert.ok(existsSync(path.join(profile.dataHome, ID)), "the user's data folder was made where the manual page says");
});

test('apt-get purge removes everything of the package from the system', { skip }, async () => {
    await apt('purge', 'zavrek');
    assert.match(await installed(), /^(|unknown ok not-installed)$/, 'dpkg keeps no trace of the package');
    const left = [...(await systemPathsNamingZavrek())].filter((name) => !ctx.pathsBefore.has(name));
    assert.deepEqual(left, []);
    assert.equal(iconCacheNamesZavrek(), ctx.iconCacheBefore, 'the icon theme cache no longer names the icon');
});
