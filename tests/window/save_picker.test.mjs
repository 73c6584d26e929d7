// window.showSaveFilePicker as the report export uses it: a native save dialog
// answered with the keyboard, then the file on disk.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { exitOf, makeProfile, openZavrek, pressKeys, sleep, typeText, waitFor, windowsOf } from './harness.mjs';

const CSV_TYPE = { description: 'Fichier CSV', accept: { 'text/csv': ['.csv'] } };
// A report's kind of text: byte-order mark, accents, CJK, a character outside
// the BMP, line feeds only.
const REPORT = '\ufeffZavrek - Rapport de donnees brutes\nNom du patient:,Réveil Été 张三 🩺\n0,35,0,4064,N/A,1502\n';

// Opens the picker from the page without waiting for it; the outcome lands in
// window.__pick once the dialog is answered.
async function startPicker(page, options, text = REPORT) {
    await page.evaluate(`(() => {
        window.__pick = { state: 'pending' };
        showSaveFilePicker(${JSON.stringify(options)}).then(
            async (handle) => {
                const writable = await handle.createWritable();
                await writable.write(${JSON.stringify(text)});
                await writable.close();
                window.__pick = { state: 'written', name: handle.name, kind: handle.kind };
            },
            (error) => {
                window.__pick = { state: 'rejected', name: error.name, isDomException: error instanceof DOMException };
            });
        return true;
    })()`);
}

async function dialogOf(app, known) {
    return waitFor('a new dialog window', async () => (await windowsOf(app.pid)).find((id) => !known.includes(id)));
}

async function outcome(page) {
    return waitFor('the picker to settle', async () => {
        const pick = await page.evaluate('window.__pick');
        return pick.state === 'pending' ? undefined : pick;
    });
}

async function withDownloads(t) {
    const profile = await makeProfile(t);
    await mkdir(profile.downloads);
    return profile;
}

test('the picker is offered to the document', async (t) => {
    const profile = await withDownloads(t);
    const { page } = await openZavrek(t, profile);
    assert.equal(await page.evaluate('typeof window.showSaveFilePicker'), 'function');
});

test('accepting the suggested name writes the whole text as UTF-8 into the Downloads folder', async (t) => {
    const profile = await withDownloads(t);
    const { app, window, page } = await openZavrek(t, profile);
    const name = 'zavrek_reveil_ete_2026_14_03_09_05_07.csv';
    await startPicker(page, { suggestedName: name, types: [CSV_TYPE] });
    const dialog = await dialogOf(app, [window]);
    await pressKeys(dialog, 'Return');

    assert.deepEqual(await outcome(page), { state: 'written', name, kind: 'file' });
    assert.deepEqual(readdirSync(profile.downloads), [name]);
    assert.deepEqual(readFileSync(path.join(profile.downloads, name)), Buffer.from(REPORT, 'utf8'));
    assert.deepEqual(await windowsOf(app.pid), [window], 'the dialog is gone');
});

test('a name typed in the dialog is the file written', async (t) => {
    const profile = await withDownloads(t);
    const { app, window, page } = await openZavrek(t, profile);
    await startPicker(page, { suggestedName: 'zavrek_2026_05_03_14_07_09.csv', types: [CSV_TYPE] });
    const dialog = await dialogOf(app, [window]);
    await pressKeys(dialog, 'ctrl+a');
    await typeText(dialog, 'ward-7.csv');
    await pressKeys(dialog, 'Return');

    assert.deepEqual(await outcome(page), { state: 'written', name: 'ward-7.csv', kind: 'file' });
    assert.deepEqual(readdirSync(profile.downloads), ['ward-7.csv']);
    assert.equal(readFileSync(path.join(profile.downloads, 'ward-7.csv'), 'utf8'), REPORT);
});

test('dismissing the dialog rejects with AbortError and writes nothing', async (t) => {
    const profile = await withDownloads(t);
    const { app, window, page } = await openZavrek(t, profile);
    await startPicker(page, { suggestedName: 'zavrek_2026_05_03_14_07_09.csv', types: [CSV_TYPE] });
    const dialog = await dialogOf(app, [window]);
    await pressKeys(dialog, 'Escape');

    assert.deepEqual(await outcome(page), { state: 'rejected', name: 'AbortError', isDomException: true });
    // Nothing is written and no download starts.
    await sleep(500);
    assert.deepEqual(readdirSync(profile.downloads), []);
    assert.deepEqual(await windowsOf(app.pid), [window]);
});

test('an existing file is replaced only after the user confirms', async (t) => {
    const profile = await withDownloads(t);
    const existing = path.join(profile.downloads, 'report.csv');
    await writeFile(existing, 'the old report\n');
    const { app, window, page } = await openZavrek(t, profile);

    // Declining the replacement keeps the old file; the dialog is then dismissed.
    await startPicker(page, { suggestedName: 'report.csv', types: [CSV_TYPE] });
    const dialog = await dialogOf(app, [window]);
    await pressKeys(dialog, 'Return');
    const question = await dialogOf(app, [window, dialog]);
    await pressKeys(question, 'Escape');
    await waitFor('the question to close', async () => !(await windowsOf(app.pid)).includes(question));
    await pressKeys(dialog, 'Escape');
    assert.deepEqual(await outcome(page), { state: 'rejected', name: 'AbortError', isDomException: true });
    assert.equal(readFileSync(existing, 'utf8'), 'the old report\n');

    // Confirming it writes the new text in its place.
    await startPicker(page, { suggestedName: 'report.csv', types: [CSV_TYPE] });
    const again = await dialogOf(app, [window]);
    await pressKeys(again, 'Return');
    const confirm = await dialogOf(app, [window, again]);
    await pressKeys(confirm, 'Return');
    assert.deepEqual(await outcome(page), { state: 'written', name: 'report.csv', kind: 'file' });
    assert.equal(readFileSync(existing, 'utf8'), REPORT);
    assert.deepEqual(readdirSync(profile.downloads), ['report.csv']);
});

test('a second picker while one is open fails with an error other than AbortError', async (t) => {
    const profile = await withDownloads(t);
    const { app, window, page } = await openZavrek(t, profile);
    await startPicker(page, { suggestedName: 'first.csv', types: [CSV_TYPE] });
    const dialog = await dialogOf(app, [window]);
    const second = await page.evaluate(`showSaveFilePicker({ suggestedName: 'second.csv', types: [] }).then(
        () => 'opened', (error) => error.name)`);
    assert.notEqual(second, 'opened');
    assert.notEqual(second, 'AbortError');
    await pressKeys(dialog, 'Escape');
    assert.equal((await outcome(page)).name, 'AbortError');
});

test('the bridge writes only files the user chose in the dialog', async (t) => {
    const profile = await withDownloads(t);
    const { page } = await openZavrek(t, profile);
    const target = path.join(profile.root, 'not-chosen.csv');
    const attempts = [
        { op: 'write', token: 1, text: 'x' },
        { op: 'write', token: '1', text: 'x' },
        { op: 'write', path: target, text: 'x' },
        { op: 'open', path: target },
        { op: 'pick-and-write', path: target },
        'write',
        null,
    ];
    for (const message of attempts) {
        const answer = await page.evaluate(`window.webkit.messageHandlers.zavrekSaveFile
            .postMessage(${JSON.stringify(message)})
            .then(() => 'accepted', (error) => 'refused: ' + error.message)`);
        assert.match(answer, /^refused: /, JSON.stringify(message));
        assert.notEqual(answer, 'refused: AbortError');
    }
    assert.equal(existsSync(target), false);
    assert.deepEqual(readdirSync(profile.downloads), []);
});

test('closing the program while the dialog is open ends it cleanly and writes nothing', async (t) => {
    const profile = await withDownloads(t);
    const { app, window, page } = await openZavrek(t, profile);
    await startPicker(page, { suggestedName: 'unsaved.csv', types: [CSV_TYPE] });
    await dialogOf(app, [window]);
    process.kill(app.pid, 'SIGTERM');
    assert.deepEqual(await exitOf(app), { code: 0, signal: null });
    assert.deepEqual(readdirSync(profile.downloads), []);
});
