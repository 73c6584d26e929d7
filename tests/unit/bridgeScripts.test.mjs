// The desktop shell's page scripts for the file pickers, run against a
// stand-in for the native message handlers: what they refuse before anything
// is posted, and how a reply reaches the page.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import vm from 'node:vm';

const GTK = path.join(import.meta.dirname, '../../src/gtk');

// A window with the one handler `name`, answering each message with `reply`.
function windowWith(script, name, reply) {
    const posted = [];
    const window = {
        webkit: {
            messageHandlers: {
                [name]: {
                    postMessage(message) {
                        posted.push(message);
                        return reply(message);
                    },
                },
            },
        },
    };
    const context = vm.createContext({ window, DOMException, File, TypeError, TextEncoder, Blob, atob, btoa, Uint8Array, Promise });
    vm.runInContext(readFileSync(path.join(GTK, script), 'utf8'), context);
    return { window, posted };
}

const manyTypes = (count) => Array.from({ length: count }, (_, n) => ({ description: `t${n}`, accept: { 'text/plain': ['.txt'] } }));
const manyExtensions = (count) => [{ description: 'x', accept: { 'text/plain': Array.from({ length: count }, (_, n) => `.e${n}`) } }];
const manyMimeTypes = (count) => [{ description: 'x', accept: Object.fromEntries(Array.from({ length: count }, (_, n) => [`text/x${n}`, ['.x']])) }];

describe('open picker script', () => {
    const open = () => windowWith('open_picker.js', 'zavrekOpenFile', () => Promise.resolve({ name: 'a.zavrek', data: btoa('{}'), modified: 0 }));
    const lists = [
        ['64 types', manyTypes(64), true],
        ['65 types', manyTypes(65), false],
        ['1,000,000 types', manyTypes(1_000_000), false],
        ['64 extensions', manyExtensions(64), true],
        ['65 extensions', manyExtensions(65), false],
        ['65 MIME types', manyMimeTypes(65), false],
    ];
    for (const [label, types, accepted] of lists) {
        test(`${label}: ${accepted ? 'posted' : 'refused before anything is posted'}`, async () => {
            const { window, posted } = open();
            const picking = window.showOpenFilePicker({ types });
            if (accepted) {
                await picking;
                assert.equal(posted.length, 1);
            } else {
                await assert.rejects(picking, TypeError);
                assert.equal(posted.length, 0);
            }
        });
    }

    test('a file over the size limit fails getFile() as too large; another unreadable one does not say so', async () => {
        for (const [reply, tooLarge] of [
            [{ name: 'huge.zavrek', unreadable: 'The file is larger than 8 MiB.', tooLarge: true }, true],
            [{ name: 'gone.zavrek', unreadable: 'The file could not be read.', tooLarge: false }, false],
        ]) {
            const { window } = windowWith('open_picker.js', 'zavrekOpenFile', () => Promise.resolve(reply));
            const [handle] = await window.showOpenFilePicker({});
            await assert.rejects(handle.getFile(), (error) => error.name === 'NotReadableError' && error.tooLarge === tooLarge);
        }
    });
});

describe('save picker script', () => {
    test('65 types, extensions or MIME types are refused before anything is posted; 64 are posted', async () => {
        for (const [types, accepted] of [
            [manyTypes(64), true],
            [manyTypes(65), false],
            [manyExtensions(65), false],
            [manyMimeTypes(65), false],
        ]) {
            const { window, posted } = windowWith('save_picker.js', 'zavrekSaveFile', () => Promise.resolve({ token: 1, name: 'a.csv' }));
            const picking = window.showSaveFilePicker({ suggestedName: 'a.csv', types });
            if (accepted) {
                await picking;
                assert.equal(posted.length, 1);
            } else {
                await assert.rejects(picking, TypeError);
                assert.equal(posted.length, 0);
            }
        }
    });

    test('a token that is not a plain number is refused at once, never posted', async () => {
        for (const token of [{ valueOf: () => 1 }, '1', null, Number.NaN]) {
            const { window, posted } = windowWith('save_picker.js', 'zavrekSaveFile', () => Promise.resolve({ token, name: 'a.csv' }));
            const handle = await window.showSaveFilePicker({ suggestedName: 'a.csv' });
            await assert.rejects(handle.createWritable(), TypeError);
            assert.equal(posted.length, 1, 'only the pick was posted');
        }
    });
});

// Objects made in the script's own realm, compared as plain data.
const plain = (value) => JSON.parse(JSON.stringify(value));

describe('working case script', () => {
    function keeper() {
        const posted = [];
        const window = {
            zavrekShell: {
                request(name, json) {
                    posted.push([name, json]);
                    return Promise.resolve('{"written":true}');
                },
            },
        };
        const context = vm.createContext({ window, atob, TextDecoder, Uint8Array, JSON, Promise });
        const source = readFileSync(path.join(GTK, '../shell/working_case.js'), 'utf8');
        vm.runInContext(`(${source})('', '')`, context);
        return { copy: window.zavrekWorkingCase, posted };
    }

    test('a case that would not open again is refused, never sent', async () => {
        const refused = ['{"a":"x\u0000y"}', '{"a":"\ud800"}', '{"a":', 'garbage', '[1]', 'null'];
        for (const text of refused) {
            const { copy, posted } = keeper();
            assert.deepEqual(plain(await copy.keep(text)), { written: false, reason: 'not_a_case' }, JSON.stringify(text));
            assert.deepEqual(posted, []);
        }
        const { copy, posted } = keeper();
        const good = JSON.stringify({ patientName: '张三 🩺 \ud800' });
        assert.deepEqual(plain(await copy.keep(good)), { written: true });
        assert.deepEqual(posted, [['keepCase', good]], 'JSON escapes a lone surrogate, so the text goes whole');
    });
});
