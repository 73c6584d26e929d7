// The syringe: kept in case files, undo steps and copies; each bolus in mL
// and each rate in mL/h, checked against the doses worked out from the model
// definition's own unit rules (tests/support/doseReference.mjs).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { parseCaseText, serializeCase } from '../../frontend/js/case/caseFile.js';
import { copyOfCase, newCase } from '../../frontend/js/case/workingCase.js';
import { simulate } from '../../frontend/js/engine/simulation.js';
import { clockAt, mlText, syringeRecord } from '../../frontend/js/engine/syringe.js';
import { readClockText, syringeOfTexts } from '../../frontend/js/workspace/syringeFields.js';
import { rateMgKgMin } from '../support/doseReference.mjs';

const HALF_STEP = 0.005 + 1e-9;
const withSyringe = (fields) => ({ ...newCase(), ...fields });

describe('syringe in the case', () => {
    test('a file keeps the syringe and the start time, and reads them back the same', () => {
        for (const extra of [{ syringe: { mgPerMl: 10, volumeMl: 50 }, startClock: '08:30' }, { syringe: { mgPerMl: 2.5 } }, { startClock: '23:59' }]) {
            const record = withSyringe(extra);
            const text = serializeCase(record);
            assert.deepEqual(JSON.parse(text).syringe, extra.syringe);
            assert.deepEqual(parseCaseText(text), { record: copyOfCase(record) });
        }
    });

    test('a file without a syringe opens as before, and is written without one', () => {
        const text = serializeCase(newCase());
        assert.equal('syringe' in JSON.parse(text), false);
        assert.equal('startClock' in JSON.parse(text), false);
        const { record } = parseCaseText(text);
        assert.equal('syringe' in record, false);
        assert.equal(simulate(record).syringe, null);
    });

    test('a syringe or start time no case could have refuses the file', () => {
        const bad = [
            { syringe: { mgPerMl: 0 } },
            { syringe: { mgPerMl: -10 } },
            { syringe: { mgPerMl: '10' } },
            { syringe: { mgPerMl: 1e9 } },
            { syringe: { mgPerMl: 10, volumeMl: 0 } },
            { syringe: { mgPerMl: 10, volumeMl: null } },
            { syringe: null },
            { syringe: [10] },
            { startClock: '24:00' },
            { startClock: '8:30' },
            { startClock: 830 },
        ];
        for (const extra of bad) {
            const text = JSON.stringify({ ...JSON.parse(serializeCase(newCase())), ...extra });
            assert.deepEqual(parseCaseText(text), { error: 'bad_values' }, JSON.stringify(extra));
        }
    });

    test('a copy of the case is its own: later changes to the syringe do not reach it', () => {
        const source = withSyringe({ syringe: { mgPerMl: 10, volumeMl: 20 } });
        const copy = copyOfCase(source);
        source.syringe.mgPerMl = 50;
        assert.equal(copy.syringe.mgPerMl, 10);
    });

    test('field texts read by the one number rule; what names no syringe gives none', () => {
        assert.deepEqual(syringeOfTexts('10', ''), { mgPerMl: 10 });
        assert.deepEqual(syringeOfTexts(' 2,5 mg', '50'), { mgPerMl: 2.5, volumeMl: 50 });
        assert.deepEqual(syringeOfTexts('10', '0'), { mgPerMl: 10 });
        for (const text of ['', '0', '-5', 'abc', '1e999']) {
            assert.equal(syringeOfTexts(text, '50'), null, text);
        }
        assert.equal(syringeRecord(NaN, 20), null);
        assert.equal(readClockText('8:05'), '08:05');
        assert.equal(readClockText(' 17:45 '), '17:45');
        for (const text of ['', '25:00', '12:60', '1205', 'noon']) {
            assert.equal(readClockText(text), null, text);
        }
        assert.equal(clockAt('23:30', 45), '00:15');
        assert.equal(clockAt('08:00', 300), '13:00');
    });
});

describe('doses in mL and mL/h', () => {
    // Rates in each unit, at a child's, an adult's and the heaviest weight.
    const CASES = [];
    for (const [unit, rate] of [['mg_kg_h', 0.35], ['mcg_kg_min', 7.5], ['mg_h', 17.3]]) {
        for (const weight of [3, 70, 250]) {
            for (const mgPerMl of [1, 10, 50]) {
                CASES.push({ unit, rate, weight, mgPerMl });
            }
        }
    }

    test('each point: bolus mg ÷ concentration, rate in force as mg/h ÷ concentration', () => {
        for (const { unit, rate, weight, mgPerMl } of CASES) {
            const record = withSyringe({
                weightText: String(weight),
                infusionUnit: unit,
                count: 6,
                entries: [{ point: 0, bolusMg: 12.3 }, { point: 2, perfRate: rate }, { point: 4, perfRate: 0 }],
                syringe: { mgPerMl },
            });
            const { syringe, data } = simulate(record);
            const label = `${unit} ${weight} kg ${mgPerMl} mg/mL`;
            assert.equal(syringe.points.length, 7, label);
            // In force: none at 0 and 1, `rate` over the intervals ending at 2 and 3, stopped after.
            const inForce = [0, 0, rate, rate, 0, 0, 0];
            data.timeline.forEach((event, i) => {
                const mgPerHour = rateMgKgMin(inForce[i], unit, weight) * weight * 60;
                // Shown to 0.01 mL: within half that of the exact figure.
                assert.ok(Math.abs(Number(mlText(syringe.points[i].rateMlH)) - mgPerHour / mgPerMl) <= HALF_STEP, `${label} rate at ${i}`);
                const exactBolus = i === 0 ? 12.3 / mgPerMl : 0;
                assert.ok(Math.abs(Number(mlText(syringe.points[i].bolusMl)) - exactBolus) <= HALF_STEP, `${label} bolus at ${i}`);
                assert.ok(Math.abs(syringe.points[i].rateMlH - mgPerHour / mgPerMl) <= 1e-9 * (1 + mgPerHour), `${label} unrounded rate at ${i}`);
            });
        }
    });
});
