// Case files: what is written, what reads back, and every kind of file the
// workspace refuses; plus the undo history that shares the case records.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { MAX_CASE_FILE_BYTES, caseFileTimestamp, parseCaseText, savedWeightText, serializeCase } from '../../frontend/js/case/caseFile.js';
import { createHistory, recordStep, stepBack, stepForward } from '../../frontend/js/case/caseHistory.js';

const CASE = Object.freeze({
    patientName: 'Chambre 12, "B" 张三',
    weightText: '72,5',
    infusionUnit: 'mg_h',
    mode: 'RACEMIQUE',
    models: { domino: true, clements: false, kamp: true },
    interval: 7,
    count: 40,
    entries: [
        { point: 0, bolusMg: 35 },
        { point: 1, perfRate: 0 },
        { point: 3, bolusMg: 10, perfRate: 2.5 },
        { point: 40, perfRate: -1 },
    ],
});

function fileWith(changes) {
    const document = JSON.parse(serializeCase(CASE));
    return JSON.stringify({ ...document, ...changes });
}

describe('case file', () => {
    test('written with format, versions and every entered value; read back the same', () => {
        const text = serializeCase(CASE, '1.0.0');
        const document = JSON.parse(text);
        assert.equal(document.format, 'zavrek-case');
        assert.equal(document.formatVersion, 1);
        assert.equal(document.appVersion, '1.0.0');
        assert.equal(document.weightText, '72,5');
        assert.deepEqual(document.entries[1], { point: 1, perfRate: 0 }, 'an explicit stop is kept');
        assert.deepEqual(parseCaseText(text), { record: CASE });
    });

    test('targets are written and read back; a file without them, or with none, has none', () => {
        const targets = [
            { model: 'kamp', target: 150, from: 0, to: 140 },
            { model: 'domino', target: 72.5, from: 7, to: 280 },
        ];
        const text = serializeCase({ ...CASE, targets });
        assert.deepEqual(JSON.parse(text).targets, targets);
        assert.deepEqual(parseCaseText(text), { record: { ...CASE, targets } });
        assert.equal('targets' in JSON.parse(serializeCase(CASE)), false);
        assert.deepEqual(parseCaseText(fileWith({ targets: [] })), { record: CASE });
    });

    test('unknown fields are ignored, entries are put in point order, a byte-order mark is skipped', () => {
        const document = JSON.parse(fileWith({ comment: 'from a colleague', entries: [{ point: 5, bolusMg: 1, note: 'x' }, { point: 2, perfRate: 1 }] }));
        const result = parseCaseText(`\uFEFF${JSON.stringify({ ...document, extra: [1, 2] })}`);
        assert.deepEqual(result.record.entries, [
            { point: 2, perfRate: 1 },
            { point: 5, bolusMg: 1 },
        ]);
    });

    const refused = [
        ['not JSON', 'zavrek,case\n1,2', 'not_json'],
        ['empty', '', 'not_json'],
        ['JSON of another kind', '[1, 2, 3]', 'wrong_format'],
        ['another format name', fileWith({ format: 'other-case' }), 'wrong_format'],
        ['no version', fileWith({ formatVersion: undefined }), 'wrong_format'],
        ['a newer version', fileWith({ formatVersion: 2 }), 'newer_version'],
        ['501 intervals', fileWith({ count: 501 }), 'bad_values'],
        ['no intervals', fileWith({ count: 0 }), 'bad_values'],
        ['a fractional interval', fileWith({ interval: 2.5 }), 'bad_values'],
        ['an infinite rate', fileWith({ entries: [{ point: 1, perfRate: '__INF__' }] }).replace('"__INF__"', '1e999'), 'bad_values'],
        ['a rate given as text', fileWith({ entries: [{ point: 1, perfRate: '2' }] }), 'bad_values'],
        ['a point past the end', fileWith({ entries: [{ point: 41, bolusMg: 1 }] }), 'bad_values'],
        ['the same point twice', fileWith({ entries: [{ point: 1, bolusMg: 1 }, { point: 1, perfRate: 1 }] }), 'bad_values'],
        ['an unknown unit', fileWith({ infusionUnit: 'ml_h' }), 'bad_values'],
        ['an unknown mode', fileWith({ mode: 'S-KETAMINE' }), 'bad_values'],
        ['a model left unsaid', fileWith({ models: { domino: true, kamp: true } }), 'bad_values'],
        ['a weight given as a number', fileWith({ weightText: 72.5 }), 'bad_values'],
        ['a bolus of 1e308 mg', fileWith({ entries: [{ point: 1, bolusMg: 1e308 }] }), 'bad_values'],
        ['a bolus just past the ceiling', fileWith({ entries: [{ point: 1, bolusMg: 10000.5 }] }), 'bad_values'],
        ['a rate of 1e308', fileWith({ entries: [{ point: 1, perfRate: 1e308 }] }), 'bad_values'],
        ['a rate of -20000', fileWith({ entries: [{ point: 1, perfRate: -20000 }] }), 'bad_values'],
        ['a name of 201 characters', fileWith({ patientName: 'x'.repeat(201) }), 'name_too_long'],
        ['targets that are not a list', fileWith({ targets: { model: 'kamp' } }), 'bad_values'],
        ['a target of an unknown model', fileWith({ targets: [{ model: 'marsh', target: 150, from: 0, to: 70 }] }), 'bad_values'],
        ['a target of 0 ng/mL', fileWith({ targets: [{ model: 'kamp', target: 0, from: 0, to: 70 }] }), 'bad_values'],
        ['a target given as text', fileWith({ targets: [{ model: 'kamp', target: '150', from: 0, to: 70 }] }), 'bad_values'],
        ['a target range between points', fileWith({ targets: [{ model: 'kamp', target: 150, from: 0, to: 72 }] }), 'bad_values'],
        ['a target range past the end', fileWith({ targets: [{ model: 'kamp', target: 150, from: 0, to: 287 }] }), 'bad_values'],
        ['a target range backwards', fileWith({ targets: [{ model: 'kamp', target: 150, from: 70, to: 7 }] }), 'bad_values'],
        ['101 targets', fileWith({ targets: Array.from({ length: 101 }, () => ({ model: 'kamp', target: 150, from: 0, to: 7 })) }), 'bad_values'],
    ];
    for (const [label, text, reason] of refused) {
        test(`refused: ${label}`, () => {
            assert.deepEqual(parseCaseText(text), { error: reason });
        });
    }

    test('accepted: doses at the ceiling, negative entries and a name of 200 characters', () => {
        const text = fileWith({
            patientName: 'é'.repeat(200),
            entries: [
                { point: 1, bolusMg: 10000, perfRate: 10000 },
                { point: 2, bolusMg: -5, perfRate: -5 },
            ],
        });
        const { record } = parseCaseText(text);
        assert.equal(record.patientName.length, 200);
        assert.deepEqual(record.entries, [
            { point: 1, bolusMg: 10000, perfRate: 10000 },
            { point: 2, bolusMg: -5, perfRate: -5 },
        ]);
    });

    // Files a user opens: weights no patient has and timelines whose times
    // cannot be held exactly, each with its own reason; the field's own
    // fallbacks (empty, unreadable, 0) and real weights open.
    const opened = [
        ['a weight that reads as infinite', { weightText: '1e999' }, 'bad_weight'],
        ['a weight of minus infinity', { weightText: '-Infinity' }, 'bad_weight'],
        ['a weight next to zero', { weightText: '1e-320' }, 'bad_weight'],
        ['a weight of 0,05 kg', { weightText: '0,05' }, 'bad_weight'],
        ['an interval of 2^53 - 1 over 60 points', { interval: Number.MAX_SAFE_INTEGER, count: 60 }, 'bad_timeline'],
        ['an interval past what the fields keep exact', { interval: Math.floor(Number.MAX_SAFE_INTEGER / 40) + 1 }, 'bad_timeline'],
        ['a weight of 0,1 kg', { weightText: '0,1' }, null],
        ['a negative weight', { weightText: '-5' }, null],
        ['a weight of 0', { weightText: '0' }, null],
        ['an unreadable weight', { weightText: 'abc' }, null],
        ['the longest exact timeline', { interval: Math.floor(Number.MAX_SAFE_INTEGER / 40) }, null],
    ];
    for (const [label, changes, reason] of opened) {
        test(`opened file, ${reason ? 'refused' : 'accepted'}: ${label}`, () => {
            const result = parseCaseText(fileWith(changes), undefined, { strictWeight: true });
            assert.deepEqual(reason ? result : Object.keys(result), reason ? { error: reason } : ['record']);
        });
    }

    test('the kept working case keeps whatever weight was typed; a saved file holds the weight that ran', () => {
        assert.equal(parseCaseText(fileWith({ weightText: '1e-320' })).record.weightText, '1e-320');
        assert.deepEqual(
            ['1e-320', '1e999', '0,05', '72,5', '', 'abc', '0', '-5'].map(savedWeightText),
            ['70', '70', '70', '72,5', '', 'abc', '0', '-5'],
        );
    });

    test('refused: over 1 MiB, before any reading', () => {
        const padded = fileWith({ padding: 'x'.repeat(MAX_CASE_FILE_BYTES) });
        assert.deepEqual(parseCaseText(padded), { error: 'too_large' });
        assert.deepEqual(parseCaseText('{}', MAX_CASE_FILE_BYTES + 1), { error: 'too_large' });
    });
});

describe('case file name', () => {
    test('takes the local date as year-month-day, then hours and minutes', () => {
        for (const [date, stamp] of [
            [new Date(2027, 0, 2, 9, 30, 59), '2027-01-02_0930'],
            [new Date(2026, 11, 31, 23, 5, 0), '2026-12-31_2305'],
            [new Date(2027, 9, 10, 0, 0, 0), '2027-10-10_0000'],
        ]) {
            assert.equal(caseFileTimestamp(date), stamp);
        }
    });
});

describe('undo history', () => {
    test('steps back and forward; a new step clears what could be redone', () => {
        const history = createHistory();
        recordStep(history, 'a');
        recordStep(history, 'b');
        assert.equal(stepBack(history, 'c'), 'b');
        assert.equal(stepBack(history, 'b'), 'a');
        assert.equal(stepBack(history, 'a'), null);
        assert.equal(stepForward(history, 'a'), 'b');
        recordStep(history, 'b');
        assert.equal(stepForward(history, 'x'), null);
        assert.equal(stepBack(history, 'x'), 'b');
    });

    test('keeps the latest steps up to its limit, at least 200', () => {
        const history = createHistory();
        assert.ok(history.limit >= 200);
        for (let i = 0; i < history.limit + 50; i++) {
            recordStep(history, i);
        }
        let oldest;
        let count = 0;
        for (let back = stepBack(history, 'now'); back !== null; back = stepBack(history, back)) {
            oldest = back;
            count++;
        }
        assert.equal(count, history.limit);
        assert.equal(oldest, 50);
    });
});
