// The simulation of a case record, checked against the models' definition
// (tests/support/pkReference.mjs), never through the engine itself.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { simulate } from '../../frontend/js/engine/simulation.js';
import { newCase } from '../../frontend/js/case/workingCase.js';
import { MODELS, cpAt, dosesOf } from '../support/pkReference.mjs';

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
