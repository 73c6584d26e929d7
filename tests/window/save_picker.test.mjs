// window.showSaveFilePicker as the report export uses it: a native save dialog
// answered with the keyboard, then the file on disk.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, lstatSync, readFileSync, readdirSync, readlinkSync, statSync } from 'node:fs';
import { chmod, mkdir, symlink, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { test } from 'node:test';
import { exitOf, makeProfile, openZavrek, pressKeys, sleep, typeText, waitFor, windowsOf } from './harness.mjs';

const execFileAsync = promisify(execFile);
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
        { op: 'write', token: 1, data: 'eA==' },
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

// A PNG's kind of bytes: its signature, zero bytes, 0xFF, every byte value,
// and sequences that are not UTF-8.
const PNG_LIKE = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d]),
    Buffer.from('IHDR'),
    Buffer.from(Array.from({ length: 256 }, (_, value) => value)),
    Buffer.from([0xff, 0xd8, 0xff, 0x00, 0xc3, 0x28, 0xed, 0xa0, 0x80, 0xff]),
]);

// Saves the chunks that `chunksSource` (page JavaScript, with `bytes` holding
// PNG_LIKE) makes, in order, under the suggested name; `afterWrites` runs
// before close(). The outcome lands in window.__pick.
async function startBytesPicker(page, name, chunksSource, afterWrites = '') {
    await page.evaluate(`(() => {
        window.__pick = { state: 'pending' };
        const bytes = new Uint8Array(${JSON.stringify([...PNG_LIKE])});
        showSaveFilePicker({ suggestedName: ${JSON.stringify(name)}, types: [{ description: 'PNG image', accept: { 'image/png': ['.png'] } }] }).then(
            async (handle) => {
                const writable = await handle.createWritable();
                const chunks = ${chunksSource};
                await Promise.all(chunks.map((chunk) => writable.write(chunk)));
                ${afterWrites}
                await writable.close();
                window.__pick = { state: 'written', name: handle.name };
            },
            (error) => {
                window.__pick = { state: 'rejected', name: error.name };
            });
        return true;
    })()`);
}

test('bytes are written unchanged, whatever holds them, and mixed with text in order', async (t) => {
    const profile = await withDownloads(t);
    const { app, window, page } = await openZavrek(t, profile);
    const cases = [
        { name: 'typed-array.png', chunks: '[bytes]', expected: PNG_LIKE },
        { name: 'array-buffer.png', chunks: '[bytes.buffer]', expected: PNG_LIKE },
        { name: 'blob.png', chunks: `[new Blob([bytes], { type: 'image/png' })]`, expected: PNG_LIKE },
        {
            name: 'data-view.png',
            chunks: `[(() => { const padded = new Uint8Array(bytes.length + 5); padded.set(bytes, 3);
                return new DataView(padded.buffer, 3, bytes.length); })()]`,
            expected: PNG_LIKE,
        },
        { name: 'write-params.png', chunks: `[{ type: 'write', data: bytes }]`, expected: PNG_LIKE },
        {
            name: 'wider-typed-array.png',
            chunks: '[new Uint16Array(bytes.buffer, 0, bytes.length >> 1)]',
            expected: PNG_LIKE.subarray(0, PNG_LIKE.length & ~1),
        },
        {
            // A Blob is read later than the text after it, yet lands before it.
            name: 'mixed.csv',
            chunks: `['Nom:,张三 🩺\\n', bytes.subarray(0, 12), new Blob(['été', bytes.subarray(12, 40)]),
                { type: 'write', data: ' fin\\n' }, bytes.subarray(40).buffer.slice(40)]`,
            expected: Buffer.concat([
                Buffer.from('Nom:,张三 🩺\n'), PNG_LIKE.subarray(0, 12), Buffer.from('été'),
                PNG_LIKE.subarray(12, 40), Buffer.from(' fin\n'), PNG_LIKE.subarray(40),
            ]),
        },
        {
            // The bytes as they were when written, not as the page left them.
            name: 'changed-after-write.png',
            chunks: '[bytes, bytes.buffer]',
            afterWrites: 'bytes.fill(0);',
            expected: Buffer.concat([PNG_LIKE, PNG_LIKE]),
        },
        { name: 'empty.png', chunks: `[new Uint8Array(0), '', new Blob([])]`, expected: Buffer.alloc(0) },
    ];
    for (const c of cases) {
        await startBytesPicker(page, c.name, c.chunks, c.afterWrites);
        const dialog = await dialogOf(app, [window]);
        await pressKeys(dialog, 'Return');
        assert.deepEqual(await outcome(page), { state: 'written', name: c.name }, c.name);
        assert.deepEqual(readFileSync(path.join(profile.downloads, c.name)), c.expected, c.name);
    }
});

test('a chart image drawn on a canvas is saved byte for byte', async (t) => {
    const profile = await withDownloads(t);
    const { app, window, page } = await openZavrek(t, profile);
    await page.evaluate(`(() => {
        window.__pick = { state: 'pending' };
        const canvas = document.createElement('canvas');
        canvas.width = 320;
        canvas.height = 200;
        const context = canvas.getContext('2d');
        context.fillStyle = '#ffffff';
        context.fillRect(0, 0, 320, 200);
        context.strokeStyle = '#c0392b';
        context.lineWidth = 3;
        context.beginPath();
        for (let x = 0; x < 320; x += 4) context.lineTo(x, 100 + 80 * Math.sin(x / 30));
        context.stroke();
        context.fillStyle = 'rgba(46, 134, 193, 0.3)';
        context.fillRect(0, 120, 320, 40);
        showSaveFilePicker({ suggestedName: 'chart.png', types: [{ description: 'PNG image', accept: { 'image/png': ['.png'] } }] }).then(
            async (handle) => {
                const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
                const writable = await handle.createWritable();
                await writable.write(blob);
                await writable.close();
                window.__pick = { state: 'written', png: Array.from(new Uint8Array(await blob.arrayBuffer())) };
            },
            (error) => {
                window.__pick = { state: 'rejected', name: error.name };
            });
        return true;
    })()`);
    const dialog = await dialogOf(app, [window]);
    await pressKeys(dialog, 'Return');
    const result = await outcome(page);
    assert.equal(result.state, 'written');
    const png = Buffer.from(result.png);
    assert.deepEqual(png.subarray(0, 8), Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
    assert.ok(png.length > 1000, `a real picture, not a stub (${png.length} bytes)`);
    assert.deepEqual(readFileSync(path.join(profile.downloads, 'chart.png')), png);
});

test('a write the writable cannot take fails the file, which is left unwritten', async (t) => {
    const profile = await withDownloads(t);
    const { app, window, page } = await openZavrek(t, profile);
    const cases = [
        { name: 'number.png', chunk: '42', error: 'TypeError' },
        { name: 'seek.png', chunk: `{ type: 'seek', position: 0 }`, error: 'TypeError' },
        { name: 'position.png', chunk: `{ type: 'write', position: 4, data: bytes }`, error: 'NotSupportedError' },
    ];
    for (const c of cases) {
        await page.evaluate(`(() => {
            window.__pick = { state: 'pending' };
            const bytes = new Uint8Array([1, 2, 3]);
            showSaveFilePicker({ suggestedName: ${JSON.stringify(c.name)} }).then(async (handle) => {
                const writable = await handle.createWritable();
                await writable.write('kept text');
                const write = await writable.write(${c.chunk}).then(() => 'accepted', (error) => error.name);
                const close = await writable.close().then(() => 'closed', (error) => error.name);
                window.__pick = { state: 'done', write, close };
            }, (error) => { window.__pick = { state: 'rejected', name: error.name }; });
            return true;
        })()`);
        const dialog = await dialogOf(app, [window]);
        await pressKeys(dialog, 'Return');
        assert.deepEqual(await outcome(page), { state: 'done', write: c.error, close: c.error }, c.name);
        assert.equal(existsSync(path.join(profile.downloads, c.name)), false, c.name);
    }
});

// Saving over what is already there keeps it the user's: a private file stays
// private, a link stays a link to the file now written, and a pipe is refused
// with a message and left as it was.
test('saving over an existing item keeps its permissions and links and refuses a pipe', async (t) => {
    const profile = await withDownloads(t);
    const cases = path.join(profile.home, 'cases');
    await mkdir(cases);
    const { app, window, page } = await openZavrek(t, profile);
    const table = [
        {
            name: 'private.csv',
            prepare: async (file) => {
                await writeFile(file, 'the old private report\n');
                await chmod(file, 0o600);
            },
            written: true,
            check: (file) => {
                assert.equal(statSync(file).mode & 0o777, 0o600);
                assert.equal(readFileSync(file, 'utf8'), REPORT);
            },
        },
        {
            name: 'linked.csv',
            prepare: async (file) => {
                await writeFile(path.join(cases, 'ward-7.csv'), 'the old linked report\n', { mode: 0o640 });
                await chmod(path.join(cases, 'ward-7.csv'), 0o640);
                await symlink('../cases/ward-7.csv', file);
            },
            written: true,
            check: (file) => {
                assert.ok(lstatSync(file).isSymbolicLink(), 'the link is still a link');
                assert.equal(readlinkSync(file), '../cases/ward-7.csv');
                assert.equal(readFileSync(path.join(cases, 'ward-7.csv'), 'utf8'), REPORT);
                assert.equal(statSync(path.join(cases, 'ward-7.csv')).mode & 0o777, 0o640);
            },
        },
        {
            name: 'pipe.csv',
            prepare: async (file) => execFileAsync('mkfifo', [file]),
            written: false,
            check: (file) => assert.ok(lstatSync(file).isFIFO(), 'the pipe is still a pipe'),
        },
    ];
    for (const c of table) {
        const file = path.join(profile.downloads, c.name);
        await c.prepare(file);
        // A failure of the write, not only of the picker, settles it.
        await page.evaluate(`(() => {
            window.__pick = { state: 'pending' };
            (async () => {
                const handle = await showSaveFilePicker({ suggestedName: ${JSON.stringify(c.name)}, types: [${JSON.stringify(CSV_TYPE)}] });
                const writable = await handle.createWritable();
                await writable.write(${JSON.stringify(REPORT)});
                await writable.close();
            })().then(
                () => { window.__pick = { state: 'written' }; },
                (error) => { window.__pick = { state: 'rejected', name: error.name, message: error.message }; });
            return true;
        })()`);
        const dialog = await dialogOf(app, [window]);
        await pressKeys(dialog, 'Return');
        const confirm = await dialogOf(app, [window, dialog]);
        await pressKeys(confirm, 'Return');
        const result = await outcome(page);
        if (c.written) {
            assert.deepEqual(result, { state: 'written' }, c.name);
        } else {
            assert.equal(result.state, 'rejected', c.name);
            assert.equal(result.name, 'NotAllowedError', c.name);
            assert.match(result.message, /not a regular file/, c.name);
        }
        c.check(file);
        assert.deepEqual(readdirSync(profile.downloads).filter((entry) => entry.startsWith('.')), [], 'no file left half-written');
    }
    assert.deepEqual(await windowsOf(app.pid), [window]);
});
