// The report's fallback: a data-URL link with a download name saves a file in
// the user's Downloads folder, never over an existing one.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { ORIGIN, makeProfile, openZavrek, waitFor } from './harness.mjs';

const REPORT = '\ufeffZavrek - Raw Data Report\nPatient Name:,Réveil Été 张三\n0,20,5,2405,168,889\n';

// What the export does: percent-encode every byte, a hidden link, a click.
function dataUrl(text) {
    const encoded = [...Buffer.from(text, 'utf8')]
        .map((byte) => (/[A-Za-z0-9\-_.!~*'()]/.test(String.fromCharCode(byte)) ? String.fromCharCode(byte) : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`))
        .join('');
    return `data:text/csv;charset=utf-8,${encoded}`;
}

async function clickDownloadLink(page, name, text = REPORT) {
    await page.evaluate(`(() => {
        const link = document.createElement('a');
        link.href = ${JSON.stringify(dataUrl(text))};
        link.download = ${JSON.stringify(name)};
        link.style.display = 'none';
        document.body.appendChild(link);
        link.click();
        setTimeout(() => link.remove(), 200);
        return true;
    })()`);
}

function filesIn(folder) {
    try {
        return readdirSync(folder).sort();
    } catch {
        return [];
    }
}

async function filesSettle(folder, count) {
    return waitFor(`${count} finished file(s) in ${folder}`, () => {
        const files = filesIn(folder);
        // WebKit writes into a temporary name first; the final names are plain.
        return files.length === count && files.every((name) => !name.endsWith('.wkdownload')) ? files : undefined;
    });
}

test('the download is saved under its name in ~/Downloads, created when missing, and the page stays', async (t) => {
    const profile = await makeProfile(t);
    const { page } = await openZavrek(t, profile);
    await clickDownloadLink(page, 'zavrek_2026_05_03_14_07_09.csv');
    assert.deepEqual(await filesSettle(profile.downloads, 1), ['zavrek_2026_05_03_14_07_09.csv']);
    assert.deepEqual(readFileSync(path.join(profile.downloads, 'zavrek_2026_05_03_14_07_09.csv')), Buffer.from(REPORT, 'utf8'));
    assert.equal(await page.evaluate('location.href'), `${ORIGIN}/index.html`);
});

test('existing files are never overwritten: the next free numbered name is used', async (t) => {
    const profile = await makeProfile(t);
    await mkdir(profile.downloads);
    await writeFile(path.join(profile.downloads, 'report.csv'), 'kept\n');
    await writeFile(path.join(profile.downloads, 'report (1).csv'), 'kept too\n');
    const { page } = await openZavrek(t, profile);

    await clickDownloadLink(page, 'report.csv', 'second\n');
    await filesSettle(profile.downloads, 3);
    await clickDownloadLink(page, 'report.csv', 'third\n');
    assert.deepEqual(await filesSettle(profile.downloads, 4), ['report (1).csv', 'report (2).csv', 'report (3).csv', 'report.csv']);
    const read = (name) => readFileSync(path.join(profile.downloads, name), 'utf8');
    assert.deepEqual(
        ['report.csv', 'report (1).csv', 'report (2).csv', 'report (3).csv'].map(read),
        ['kept\n', 'kept too\n', 'second\n', 'third\n'],
    );
});

test("the desktop's own Downloads folder (user-dirs.dirs) is used", async (t) => {
    const profile = await makeProfile(t);
    await writeFile(path.join(profile.configHome, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Téléchargements"\n');
    const { page } = await openZavrek(t, profile);
    await clickDownloadLink(page, 'rapport.csv');
    const folder = path.join(profile.home, 'Téléchargements');
    assert.deepEqual(await filesSettle(folder, 1), ['rapport.csv']);
    assert.deepEqual(filesIn(profile.downloads), []);
});

test('a download name cannot leave the Downloads folder', async (t) => {
    const profile = await makeProfile(t);
    const { page } = await openZavrek(t, profile);
    await clickDownloadLink(page, '../../escaped.csv');
    const files = await filesSettle(profile.downloads, 1);
    assert.equal(files.length, 1);
    assert.ok(!filesIn(profile.home).includes('escaped.csv'));
    assert.ok(!filesIn(profile.root).includes('escaped.csv'));
});
