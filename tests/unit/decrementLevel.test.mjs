// The level whose fall the summary times, as a case keeps it: in the working
// case through its setter, in case files only when one was chosen.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { parseCaseText, serializeCase } from '../../frontend/js/case/caseFile.js';
import { copyOfCase, newCase } from '../../frontend/js/case/workingCase.js';

describe('the level in case files', () => {
    test('a chosen level is written and read back; none is no field at all', () => {
        const plain = newCase();
        assert.equal('decrementLevel' in JSON.parse(serializeCase(plain)), false);
        assert.deepEqual(parseCaseText(serializeCase(plain)).record, copyOfCase(plain));
        const chosen = { ...plain, decrementLevel: 99.5 };
        const text = serializeCase(chosen);
        assert.equal(JSON.parse(text).decrementLevel, 99.5);
        assert.equal(parseCaseText(text).record.decrementLevel, 99.5);
        assert.equal(copyOfCase(chosen).decrementLevel, 99.5);
    });

    test('a level that is no concentration refuses the file, as any bad value does', () => {
        const base = JSON.parse(serializeCase(newCase()));
        for (const level of [0, -5, '100', null, 1e9, [100]]) {
            const text = JSON.stringify({ ...base, decrementLevel: level });
            assert.deepEqual(parseCaseText(text), { error: 'bad_values' }, JSON.stringify(level));
        }
    });

    test('a case carries no level it could not keep', () => {
        for (const level of [0, -1, NaN, Infinity, 1e9, '80']) {
            assert.equal('decrementLevel' in copyOfCase({ ...newCase(), decrementLevel: level }), false, String(level));
        }
    });
});
