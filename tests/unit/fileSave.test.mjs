// The general save path: picker options and data URLs for any file type,
// text written as UTF-8 and bytes written unchanged.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { buildDataUrl, pickerOptions } from '../../frontend/js/case/fileSave.js';

const PNG = Object.freeze({ description: 'Image PNG', mime: 'image/png', extension: '.png' });
const CASE = Object.freeze({ description: 'Cas Zavrek', mime: 'application/json', extension: '.zavrek' });

describe('file types', () => {
    test('the picker is offered the caller\'s description, MIME type and extension', () => {
        assert.deepEqual(pickerOptions('zavrek_2026.png', PNG), {
            suggestedName: 'zavrek_2026.png',
            types: [{ description: 'Image PNG', accept: { 'image/png': ['.png'] } }],
        });
        assert.deepEqual(pickerOptions('a.zavrek', CASE).types[0].accept, { 'application/json': ['.zavrek'] });
    });

    test('bytes travel unchanged in a data URL, text as UTF-8 with its charset', () => {
        const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0xff, 0x25]);
        const url = buildDataUrl(bytes, PNG);
        assert.ok(url.startsWith('data:image/png,%89PNG%0D%0A%1A%0A%00%FF%25'), url);
        const body = url.slice(url.indexOf(',') + 1);
        const decoded = Uint8Array.from(body.matchAll(/%([0-9A-F]{2})|./g), (m) => (m[1] ? parseInt(m[1], 16) : m[0].charCodeAt(0)));
        assert.deepEqual(decoded, bytes);

        assert.equal(buildDataUrl('{"a":"é"}', CASE), 'data:application/json;charset=utf-8,%7B%22a%22%3A%22%C3%A9%22%7D');
    });
});
