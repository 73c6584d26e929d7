// The working case's copy kept by the desktop shell, beside localStorage: used
// where the shell offers it, absent (and harmless) in a browser.
import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';

import { keepInShell, readKeptByShell } from '../../frontend/js/case/storage.js';

afterEach(() => {
    delete globalThis.zavrekWorkingCase;
});

test('without the shell nothing is kept there and nothing is read from it', () => {
    assert.equal(readKeptByShell(), null);
    assert.doesNotThrow(() => keepInShell('{"format":"zavrek-case"}'));
});

test('with the shell, each case is handed over and the one kept at start is read', () => {
    const handed = [];
    globalThis.zavrekWorkingCase = { kept: '{"patientName":"张三"}', keep: (text) => handed.push(text) };
    assert.equal(readKeptByShell(), '{"patientName":"张三"}');
    keepInShell('{"a":1}');
    keepInShell('{"a":2}');
    assert.deepEqual(handed, ['{"a":1}', '{"a":2}']);
});

test('an empty or missing kept case reads as none, and a failing shell is ignored', () => {
    for (const kept of [null, '', undefined, 7]) {
        globalThis.zavrekWorkingCase = { kept, keep: () => {} };
        assert.equal(readKeptByShell(), null, String(kept));
    }
    globalThis.zavrekWorkingCase = { kept: null, keep: () => { throw new Error('gone'); } };
    assert.doesNotThrow(() => keepInShell('{}'));
});
