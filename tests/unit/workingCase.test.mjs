// The working case's setters: what an input leaves of the record, in the
// shape a case file keeps.
import assert from 'node:assert/strict';
import { beforeEach, describe, test } from 'node:test';

import {
    copyOfCase,
    newCase,
    replaceCase,
    setEntry,
    setResolution,
    setTargets,
    setWeightText,
    workingCase,
} from '../../frontend/js/case/workingCase.js';
import { parseCaseText, serializeCase } from '../../frontend/js/case/caseFile.js';

describe('working case', () => {
    beforeEach(() => replaceCase(newCase()));

    test('a new case reads back from its own case file unchanged', () => {
        assert.deepEqual(parseCaseText(serializeCase(workingCase())).record, newCase());
    });

    test('values typed at points are listed by point, a bolus of 0 and an emptied rate leaving no entry', () => {
        setEntry(7, 'perfRate', 1.5);
        setEntry(2, 'bolusMg', 30);
        setEntry(7, 'bolusMg', 10);
        setEntry(4, 'perfRate', 0);
        assert.deepEqual(workingCase().entries, [
            { point: 2, bolusMg: 30 },
            { point: 4, perfRate: 0 },
            { point: 7, perfRate: 1.5, bolusMg: 10 },
        ]);
        setEntry(2, 'bolusMg', 0);
        setEntry(7, 'perfRate', null);
        setEntry(9, 'perfRate', null);
        assert.deepEqual(workingCase().entries, [{ point: 4, perfRate: 0 }, { point: 7, bolusMg: 10 }]);
    });

    test('a new resolution keeps the entries given with it', () => {
        setEntry(3, 'bolusMg', 20);
        setResolution(10, 12, [{ point: 1, bolusMg: 20 }]);
        assert.equal(workingCase().interval, 10);
        assert.equal(workingCase().count, 12);
        assert.deepEqual(workingCase().entries, [{ point: 1, bolusMg: 20 }]);
    });

    test('no targets means no targets field, as a case file has it', () => {
        setTargets([{ model: 'kamp', target: 100, from: 0, to: 30 }]);
        assert.deepEqual(workingCase().targets, [{ model: 'kamp', target: 100, from: 0, to: 30 }]);
        setTargets([]);
        assert.equal('targets' in workingCase(), false);
    });

    test('a case taken in or given out is a copy: later inputs do not reach it', () => {
        const opened = { ...newCase(), entries: [{ point: 1, bolusMg: 5 }] };
        replaceCase(opened);
        setEntry(1, 'bolusMg', 50);
        setWeightText('80');
        assert.deepEqual(opened.entries, [{ point: 1, bolusMg: 5 }]);
        const kept = copyOfCase();
        setEntry(1, 'bolusMg', 60);
        assert.deepEqual(kept.entries, [{ point: 1, bolusMg: 50 }]);
        assert.equal(kept.weightText, '80');
    });
});
