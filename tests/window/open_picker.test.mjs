// window.showOpenFilePicker as opening a case file uses it: a native open
// dialog answered with the keyboard, then what the page reads.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, utimes, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { chooseInDialog, makeProfile, openZavrek, pressKeys, sleep, typeText, waitFor, windowsOf } from './harness.mjs';
import { screenText } from './screen_text.mjs';

const CASE_TYPE = { description: 'Zavrek case file', accept: { 'application/x-zavrek+json': ['.zavrek'] } };
// A case file's kind of text: CJK, accents, a character outside the BMP, a
// comma and quotes in a name.
const CASE = '{"format":"zavrek-case","version":1,"patient":"张三, \\"Réveil\\" 🩺","weight":"72,5"}\n';
// 2026-03-14 09:05:07 UTC.
const MODIFIED = new Date(Date.UTC(2026, 2, 14, 9, 5, 7));
const LIMIT = 8 * 1024 * 1024;

// Opens the picker from the page without waiting for it; the outcome, with
// what getFile() gave, lands in window.__open once the dialog is answered.
async function startOpen(page, options) {
    await page.evaluate(`(() => {
        window.__open = { state: 'pending' };
        showOpenFilePicker(${JSON.stringify(options)}).then(
            async (handles) => {
                const [handle] = handles;
                const seen = { count: handles.length, kind: handle.kind, name: handle.name };
                let file;
                try {
                    file = await handle.getFile();
                } catch (error) {
                    window.__open = { state: 'unreadable', ...seen, error: error.name, isDomException: error instanceof DOMException };
                    return;
                }
                const bytes = new Uint8Array(await file.arrayBuffer());
                window.__open = {
                    state: 'read', ...seen,
                    isFile: file instanceof File,
                    fileName: file.name, size: file.size, type: file.type, lastModified: file.lastModified,
                    text: bytes.length < 4096 ? await file.text() : undefined,
                    bytes: bytes.length < 4096 ? Array.from(bytes) : undefined,
                    sameFileAgain: (await handle.getFile()) === file,
                };
            },
            (error) => {
                window.__open = { state: 'rejected', name: error.name, isDomException: error instanceof DOMException };
            });
        return true;
    })()`);
}

async function dialogOf(app, known) {
    return waitFor('a new dialog window', async () => (await windowsOf(app.pid)).find((id) => !known.includes(id)));
}

async function outcome(page) {
    return waitFor('the picker to settle', async () => {
        const open = await page.evaluate('window.__open');
        return open.state === 'pending' ? undefined : open;
    });
}

test('the file typed into the dialog reaches the page byte for byte, and only within the size limit', async (t) => {
    const profile = await makeProfile(t);
    const cases = [
        {
            what: 'a case file',
            name: 'mercredi-reveil.zavrek',
            bytes: Buffer.from(CASE, 'utf8'),
            expected: {
                state: 'read', count: 1, kind: 'file', name: 'mercredi-reveil.zavrek',
                isFile: true, fileName: 'mercredi-reveil.zavrek', size: Buffer.byteLength(CASE),
                type: 'application/x-zavrek+json', lastModified: MODIFIED.getTime(),
                text: CASE, bytes: [...Buffer.from(CASE, 'utf8')], sameFileAgain: true,
            },
        },
        {
            what: 'a file of exactly the limit',
            name: 'limit.zavrek',
            bytes: Buffer.alloc(LIMIT, 0xff),
            expected: {
                state: 'read', count: 1, kind: 'file', name: 'limit.zavrek',
                isFile: true, fileName: 'limit.zavrek', size: LIMIT,
                type: 'application/x-zavrek+json', lastModified: MODIFIED.getTime(), sameFileAgain: true,
            },
        },
        {
            what: 'a file over the limit',
            name: 'huge.zavrek',
            bytes: Buffer.alloc(LIMIT + 1, 0x20),
            expected: { state: 'unreadable', count: 1, kind: 'file', name: 'huge.zavrek', error: 'NotReadableError', isDomException: true },
        },
        {
            what: 'a name typed for a file that is not there',
            name: 'missing.zavrek',
            expected: { state: 'unreadable', count: 1, kind: 'file', name: 'missing.zavrek', error: 'NotReadableError', isDomException: true },
        },
    ];
    for (const c of cases) {
        c.path = path.join(profile.root, c.name);
        if (c.bytes) {
            await writeFile(c.path, c.bytes);
            await utimes(c.path, MODIFIED, MODIFIED);
        }
    }
    const { app, window, page } = await openZavrek(t, profile);
    assert.equal(await page.evaluate('typeof window.showOpenFilePicker'), 'function');

    for (const c of cases) {
        await startOpen(page, { types: [CASE_TYPE], multiple: false });
        const dialog = await dialogOf(app, [window]);
        await chooseInDialog(app.pid, dialog, c.path);
        assert.deepEqual(await outcome(page), c.expected, c.what);
        await waitFor('the dialog to close', async () => (await windowsOf(app.pid)).length === 1);
    }
});

test('the dialog shows the page\'s type and only its files; dismissing it rejects with AbortError', async (t) => {
    const profile = await makeProfile(t);
    await mkdir(profile.downloads);
    await writeFile(path.join(profile.downloads, 'ketamine.zavrek'), CASE);
    await writeFile(path.join(profile.downloads, 'shopping.txt'), 'milk\n');
    const { app, window, page } = await openZavrek(t, profile);

    await startOpen(page, { types: [CASE_TYPE] });
    const dialog = await dialogOf(app, [window]);
    const text = await waitFor('the dialog to show the case file', async () => {
        const shown = await screenText(dialog);
        return /ketamine/.test(shown) ? shown : undefined;
    }, { timeoutMs: 30000, intervalMs: 500 });
    assert.match(text, /Zavrek case file/, 'the filter is named as the page named the type');
    assert.doesNotMatch(text, /shopping/, 'files of other types are hidden');

    await pressKeys(dialog, 'Escape');
    assert.deepEqual(await outcome(page), { state: 'rejected', name: 'AbortError', isDomException: true });
    assert.deepEqual(await windowsOf(app.pid), [window], 'the dialog is gone');
});

test('the bridge reads no file but one chosen in the dialog, and shows one dialog at a time', async (t) => {
    const profile = await makeProfile(t);
    const secret = path.join(profile.root, 'secret.zavrek');
    await writeFile(secret, CASE);
    const { app, window, page } = await openZavrek(t, profile);
    const attempts = [
        { op: 'read', path: secret },
        { op: 'open', path: secret },
        { op: 'pick-file', path: secret },
        { op: 'write', token: 1, data: 'eA==' },
        'pick',
        null,
    ];
    for (const message of attempts) {
        const answer = await page.evaluate(`window.webkit.messageHandlers.zavrekOpenFile
            .postMessage(${JSON.stringify(message)})
            .then((value) => 'accepted: ' + JSON.stringify(value), (error) => 'refused: ' + error.message)`);
        assert.match(answer, /^refused: /, JSON.stringify(message));
        assert.notEqual(answer, 'refused: AbortError');
    }
    assert.deepEqual(await windowsOf(app.pid), [window], 'no dialog was shown');

    // While a save dialog is open, the open picker fails at once, and not as
    // a dismissal; the save dialog stays.
    await page.evaluate(`(() => { window.__save = showSaveFilePicker({ suggestedName: 'a.csv' })
        .then(() => 'saved', (error) => error.name); return true; })()`);
    const saveDialog = await dialogOf(app, [window]);
    const second = await page.evaluate(`showOpenFilePicker({ types: [] }).then(() => 'opened', (error) => error.name)`);
    assert.notEqual(second, 'opened');
    assert.notEqual(second, 'AbortError');
    await sleep(300);
    assert.deepEqual((await windowsOf(app.pid)).sort(), [window, saveDialog].sort());
    await pressKeys(saveDialog, 'Escape');
    assert.equal(await page.evaluate('window.__save'), 'AbortError');
    assert.equal(existsSync(path.join(profile.downloads, 'a.csv')), false);
});
