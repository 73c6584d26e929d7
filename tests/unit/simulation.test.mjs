// The simulation of a case record, checked against the models' definition
// (tests/support/pkReference.mjs), never through the engine itself.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { simulate } from '../../frontend/js/engine/simulation.js';
import { newCase } from '../../frontend/js/case/workingCase.js';
import { MODELS, cpAt, dosesOf, referenceDose, referenceFigures } from '../support/pkReference.mjs';

const FIELDS = { domino: 'DOMINO', clements: 'CLEMENTS', kamp: 'KAMP' };

function caseOf(changes) {
    return { ...newCase(), ...changes };
}

// Cp is given in whole ng/mL: the reference's figure rounded, or either
// neighbour where it lies a hair from a half.
function close(actual, expected, what) {
    const near = [Math.round(expected - 1e-6), Math.round(expected + 1e-6)];
    assert.ok(near.includes(actual), `${what}: ${actual} against ${expected}`);
}

// The record's entries as the reference reads them: by time, not point.
function referenceDoses(record, weightKg, unit) {
    const times = Array.from({ length: record.count + 1 }, (_, point) => point * record.interval);
    const entries = record.entries.map(({ point, ...doses }) => ({ time: point * record.interval, ...doses }));
    return dosesOf({ times, entries, weightKg, unit });
}

describe('simulate', () => {
    test('a new case: 61 points from 0 to 300 min, three models at 0, 70 kg in mg/kg/h', () => {
        const snapshot = simulate(newCase());
        assert.equal(snapshot.weightKg, 70);
        assert.equal(snapshot.infusionUnit, 'mg_kg_h');
        assert.equal(snapshot.data.timeline.length, 61);
        assert.equal(snapshot.data.timeline.at(-1).time, 300);
        for (const field of Object.keys(FIELDS)) {
            assert.equal(snapshot.data[field].length, 61);
            assert.ok(snapshot.data[field].every((point) => point.cp === 0), field);
        }
        assert.deepEqual(snapshot.models.map((entry) => entry.field), ['domino', 'clements', 'kamp']);
        assert.deepEqual(snapshot.targets, []);
    });

    for (const unit of ['mg_kg_h', 'mcg_kg_min', 'mg_h']) {
        test(`each model's series is the model's definition: a bolus, a rate, a stop and a bolus later, in ${unit}`, () => {
            const record = caseOf({
                weightText: '72,5',
                infusionUnit: unit,
                interval: 5,
                count: 24,
                entries: [
                    { point: 0, bolusMg: 35 },
                    { point: 1, perfRate: unit === 'mg_h' ? 30 : 0.4 },
                    { point: 9, perfRate: 0 },
                    { point: 14, bolusMg: 10 },
                ],
            });
            const snapshot = simulate(record);
            assert.equal(snapshot.weightKg, 72.5);
            const doses = referenceDoses(record, 72.5, unit);
            for (const [field, key] of Object.entries(FIELDS)) {
                const series = snapshot.data[field];
                assert.equal(series.length, 25);
                series.forEach((point, i) => {
                    assert.equal(point.time, i * 5);
                    close(point.cp, cpAt(MODELS[key], doses, 72.5, point.time), `${field} at ${point.time} min`);
                });
            }
        });
    }

    test('an unticked model has no series and is not among the models simulated', () => {
        const snapshot = simulate(caseOf({ models: { domino: true, clements: false, kamp: true }, entries: [{ point: 0, bolusMg: 20 }] }));
        assert.equal(snapshot.data.clements, null);
        assert.ok(snapshot.data.domino[1].cp > 0);
        assert.deepEqual(snapshot.models.map((entry) => entry.field), ['domino', 'kamp']);
    });

    test('a weight that reads as nothing or 0 simulates as 70 kg', () => {
        for (const weightText of ['', '0', 'abc']) {
            assert.equal(simulate(caseOf({ weightText })).weightKg, 70, JSON.stringify(weightText));
        }
    });

    test('a dose past every ceiling does not run, is marked impossible and is not kept', () => {
        const record = caseOf({ entries: [{ point: 0, bolusMg: 20000 }, { point: 2, bolusMg: 10 }] });
        const snapshot = simulate(record);
        assert.equal(snapshot.marks[0].bolus.state, 'impossible');
        assert.equal(snapshot.rows[0].bolusMg, 0);
        assert.equal(snapshot.entered[0].bolusMg, 20000);
        assert.deepEqual(snapshot.record.entries, [{ point: 2, bolusMg: 10 }]);
        const doses = referenceDoses({ ...record, entries: [{ point: 2, bolusMg: 10 }] }, 70, 'mg_kg_h');
        close(snapshot.data.kamp[4].cp, cpAt(MODELS.KAMP, doses, 70, 20), 'Kamp at 20 min');
    });

    test('the targets come with the snapshot', () => {
        const targets = [{ model: 'kamp', target: 120, from: 10, to: 60 }];
        assert.deepEqual(simulate(caseOf({ targets })).targets, targets);
    });

    test('it changes nothing of the record and gives the same snapshot twice', () => {
        const record = caseOf({ entries: [{ point: 3, bolusMg: 25, perfRate: 1 }], targets: [{ model: 'domino', target: 80, from: 0, to: 30 }] });
        const before = structuredClone(record);
        const first = simulate(record);
        assert.deepEqual(record, before);
        assert.deepEqual(simulate(record), first);
    });
});

describe('the snapshot\'s summary and reference', () => {
    const current = caseOf({ weightText: '80', entries: [{ point: 0, bolusMg: 40 }, { point: 2, perfRate: 0.5 }, { point: 30, perfRate: 0 }] });
    // Another weight, unit, interval and length than the case it is set beside.
    const pinned = caseOf({ weightText: '60', infusionUnit: 'mcg_kg_min', mode: 'RACEMIQUE', interval: 10, count: 12, entries: [{ point: 0, bolusMg: 30 }, { point: 1, perfRate: 5 }] });

    function assertFigures(summary, record, weightKg, unit, mode, what) {
        const doses = referenceDoses(record, weightKg, unit);
        for (const row of summary.models) {
            const expected = referenceFigures(FIELDS[row.field], doses, weightKg, mode);
            assert.ok(Math.abs(row.peak - expected.peak) < 1e-6 * Math.max(1, expected.peak), `${what} ${row.field} peak`);
            assert.ok(Math.abs(row.last - expected.last) < 1e-6 * Math.max(1, expected.last), `${what} ${row.field} last`);
            assert.ok(Math.abs(row.auc - expected.auc) < 1e-4 * Math.max(1, expected.auc), `${what} ${row.field} AUC`);
            for (const [band, minutes] of Object.entries(expected.bands)) {
                assert.ok(Math.abs(row.bands[band] - minutes) < 1e-3, `${what} ${row.field} ${band}: ${row.bands[band]} against ${minutes}`);
            }
        }
        const dose = referenceDose(doses, weightKg);
        assert.ok(Math.abs(summary.doseMg - dose.doseMg) < 1e-9 * Math.max(1, dose.doseMg), `${what} dose`);
    }

    for (const mode of ['ESKETAMINE', 'RACEMIQUE']) {
        test(`in ${mode}, the case's figures and its reference's, each from its own schedule, counted in the bands of the case's mode`, () => {
            const snapshot = simulate({ ...current, mode }, pinned);
            assertFigures(snapshot.summary, current, 80, 'mg_kg_h', mode, 'case');
            assert.equal(snapshot.reference.weightKg, 60);
            assert.equal(snapshot.reference.record, pinned);
            assertFigures(snapshot.reference.summary, pinned, 60, 'mcg_kg_min', mode, 'reference');
        });
    }

    test("the reference's curves are read at the case's times, and decay undosed past its last point", () => {
        const snapshot = simulate(current, pinned);
        // Its doses end with its last point, at 120 min.
        const doses = referenceDoses(pinned, 60, 'mcg_kg_min');
        assert.deepEqual(snapshot.reference.curves.map((curve) => curve.field), ['domino', 'clements', 'kamp']);
        for (const curve of snapshot.reference.curves) {
            assert.equal(curve.values.length, 61);
            curve.values.forEach((value, i) => {
                const expected = cpAt(MODELS[FIELDS[curve.field]], doses, 60, i * 5);
                assert.ok(Math.abs(value - expected) < 1e-6 * Math.max(1, expected), `${curve.field} at ${i * 5} min: ${value} against ${expected}`);
            });
        }
    });

    test('only the ticked models have reference curves and figures; no reference, none', () => {
        const snapshot = simulate({ ...current, models: { domino: false, clements: true, kamp: false } }, pinned);
        assert.deepEqual(snapshot.reference.curves.map((curve) => curve.field), ['clements']);
        assert.deepEqual(snapshot.reference.summary.models.map((row) => row.field), ['clements']);
        assert.deepEqual(snapshot.summary.models.map((row) => row.field), ['clements']);
        assert.equal(simulate(current).reference, null);
    });

    test("a keystroke in the case leaves the reference's run as it was; other times give it at those times", () => {
        const first = simulate(current, pinned);
        const typed = simulate({ ...current, entries: [...current.entries, { point: 40, bolusMg: 10 }] }, pinned);
        assert.deepEqual(typed.reference, first.reference);
        const shorter = simulate({ ...current, count: 20 }, pinned);
        assert.deepEqual(shorter.reference.curves.map((curve) => curve.values.length), [21, 21, 21]);
        shorter.reference.curves[0].values.forEach((value, i) => assert.equal(value, first.reference.curves[0].values[i]));
        const other = simulate(current, { ...pinned, weightText: '90' });
        const expected = cpAt(MODELS[FIELDS.domino], referenceDoses(pinned, 90, 'mcg_kg_min'), 90, 30);
        assert.ok(Math.abs(other.reference.curves[0].values[6] - expected) < 1e-6 * expected, 'a new reference record is run again');
    });

    test('neither record changes, and the same records give the same snapshot', () => {
        const before = [structuredClone(current), structuredClone(pinned)];
        const first = simulate(current, pinned);
        assert.deepEqual([current, pinned], before);
        assert.deepEqual(simulate(current, pinned), first);
    });
});
