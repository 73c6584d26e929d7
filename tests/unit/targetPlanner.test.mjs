// Reading the planner's fields against the case on screen, and writing a plan
// into a case record: what is refused, and what the record then holds.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { planCase, readPlanRequest } from '../../frontend/js/workspace/targetPlanner.js';
import { entriesOfRows, rowsOfCase } from '../../frontend/js/case/caseRows.js';

const RECORD = Object.freeze({
    patientName: '',
    weightText: '72,5',
    infusionUnit: 'mg_kg_h',
    mode: 'ESKETAMINE',
    models: { domino: true, clements: true, kamp: true },
    interval: 5,
    count: 60,
    entries: [{ point: 3, bolusMg: 20 }, { point: 40, perfRate: 1 }],
});

const FIELDS = { model: 'kamp', target: '150', from: '0', to: '120', loading: true, maxRate: '' };

describe('the planner reads its fields', () => {
    const cases = [
        // changed fields, record changes, what comes out
        [{}, {}, { target: 150, from: 0, to: 120, maxRate: null, weightKg: 72.5 }],
        [{ target: ' 72,5 ', from: '10', to: '300', maxRate: '0,5' }, {}, { target: 72.5, from: 10, to: 300, maxRate: 0.5, weightKg: 72.5 }],
        [{}, { weightText: '' }, { target: 150, from: 0, to: 120, maxRate: null, weightKg: 70 }],
        [{ target: 'abc' }, {}, 'plan.error_target'],
        [{ target: '0' }, {}, 'plan.error_target'],
        [{ target: 'Infinity' }, {}, 'plan.error_target'],
        [{ from: '7' }, {}, 'plan.error_range'],
        [{ from: '120', to: '120' }, {}, 'plan.error_range'],
        [{ from: '120', to: '60' }, {}, 'plan.error_range'],
        [{ to: '305' }, {}, 'plan.error_range'],
        [{ to: '' }, {}, 'plan.error_range'],
        [{}, { weightText: '-70' }, 'plan.error_weight'],
        [{ maxRate: '0' }, {}, 'plan.error_max'],
        [{ maxRate: 'fast' }, {}, 'plan.error_max'],
    ];
    for (const [fields, changes, expected] of cases) {
        test(`${JSON.stringify(fields)} ${JSON.stringify(changes)}`, () => {
            const { request, error } = readPlanRequest({ ...FIELDS, ...fields }, { ...RECORD, ...changes });
            if (typeof expected === 'string') {
                assert.equal(error.key, expected);
                assert.equal(request, undefined);
            } else {
                assert.equal(error, undefined);
                assert.deepEqual(
                    { target: request.segment.target, from: request.segment.from, to: request.segment.to, maxRate: request.maxRate, weightKg: request.weightKg },
                    expected,
                );
            }
        });
    }
});

describe('a plan written into a case record', () => {
    test('rows and entries convert both ways', () => {
        assert.deepEqual(entriesOfRows(rowsOfCase(RECORD)), RECORD.entries);
    });

    test('the record gets the planned entries and the target; an earlier target inside the range of the same model goes', () => {
        const { request } = readPlanRequest({ ...FIELDS, to: '100' }, RECORD);
        const earlier = [
            { model: 'kamp', target: 100, from: 10, to: 50 },
            { model: 'domino', target: 100, from: 10, to: 50 },
        ];
        const { record, spans } = planCase(RECORD, request, earlier);
        assert.deepEqual(record.targets, [earlier[1], { model: 'kamp', target: 150, from: 0, to: 100 }]);
        const points = record.entries.map((entry) => entry.point);
        assert.deepEqual(points.slice(0, 22), Array.from({ length: 22 }, (_, i) => i), 'a bolus at 0, then every rate to 100 min and the stop at 105');
        assert.deepEqual(record.entries[21], { point: 21, perfRate: 0 });
        assert.equal(record.entries[3].bolusMg, 20, "the user's bolus stays");
        assert.deepEqual(record.entries.at(-1), { point: 40, perfRate: 1 });
        assert.ok(spans.every((span) => span.from % 5 === 0 && span.to % 5 === 0), 'spans in minutes');
    });
});
