import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
    APP_VERSION,
    CalculatorEngine,
    CLINICAL_THRESHOLDS,
    INFUSION_UNITS,
    MODES,
    PK_MODELS,
    formatNumber,
    generateSimulationData,
    infusionRateToMgKgPerMin,
    parseNumber,
    processTimelineEvents,
} from '../../frontend/js/pkCore.js';

function blankRows(interval, steps) {
    return Array.from({ length: steps + 1 }, (_, i) => ({
        time: i * interval,
        bolusMg: 0,
        perfRate: null,
    }));
}

// Default timeline with entries placed by minute: { bolus: {0: 35}, rate: {10: 1} }.
function schedule({ bolus = {}, rate = {}, interval = 5, steps = 60 } = {}) {
    const rows = blankRows(interval, steps);
    for (const [time, mg] of Object.entries(bolus)) {
        rows[Number(time) / interval].bolusMg = mg;
    }
    for (const [time, r] of Object.entries(rate)) {
        rows[Number(time) / interval].perfRate = r;
    }
    return rows;
}

function simulate(modelKey, rows, weightKg = 70, infusionUnit) {
    return generateSimulationData({
        model: PK_MODELS[modelKey],
        weightKg,
        timelineInputs: rows,
        infusionUnit,
    });
}

function cpAt(series, time) {
    const point = series.find((p) => p.time === time);
    assert.ok(point, `no point at ${time} min`);
    return point.cp;
}

function assertSeriesTable(rows, expected, weightKg = 70, unit) {
    for (const [modelKey, values] of Object.entries(expected)) {
        const series = simulate(modelKey, rows, weightKg, unit);
        for (const [time, cp] of Object.entries(values)) {
            assert.equal(cpAt(series, Number(time)), cp, `${modelKey} at ${time} min`);
        }
    }
}

describe('reading numbers', () => {
    const cases = [
        ['12abc', 12],
        ['   7.5', 7.5],
        ['.5', 0.5],
        ['1e3', 1000],
        ['1e', 1],
        ['1,5', 1],
        ['0x10', 0],
        ['-2.5e-1x', -0.25],
        ['+3', 3],
        ['Infinity', Infinity],
        ['-Infinity', -Infinity],
        ['infinity', NaN],
        ['inf', NaN],
        ['nan', NaN],
        ['NaN', NaN],
        ['abc', NaN],
        ['', NaN],
        ['   ', NaN],
        [null, NaN],
        [undefined, NaN],
        [42, 42],
    ];
    for (const [text, expected] of cases) {
        test(`${JSON.stringify(text)} reads as ${expected}`, () => {
            assert.ok(Object.is(parseNumber(text), expected));
        });
    }

    test('a number value passes unchanged, negative zero included', () => {
        assert.ok(Object.is(parseNumber(-0), -0));
        assert.ok(Object.is(parseNumber(NaN), NaN));
    });

    test('number text is the shortest round-tripping decimal', () => {
        const cases = [
            [2, '2'],
            [0.5, '0.5'],
            [1 / 3, '0.3333333333333333'],
            [72.5, '72.5'],
            [-5, '-5'],
            [1e21, '1e+21'],
            [1e-7, '1e-7'],
            [0.000001, '0.000001'],
        ];
        for (const [n, text] of cases) {
            assert.equal(formatNumber(n), text);
        }
    });
});

describe('carry-forward of infusion rates', () => {
    test('entries, stops and carried rates over eight rows', () => {
        const entered = [null, 2, null, 0, 'abc', -1, '', undefined];
        const rows = entered.map((perfRate, i) => ({ time: i * 5, bolusMg: 0, perfRate }));
        const events = processTimelineEvents(rows);
        assert.deepEqual(
            events.map((e) => [e.time, e.isExplicit, e.infusionRate]),
            [
                [0, false, 0],
                [5, true, 2],
                [10, false, 2],
                [15, true, 0],
                [20, true, 0],
                [25, true, -1],
                [30, false, -1],
                [35, false, -1],
            ],
        );
    });

    test('blanks alone count as an entry that stops the infusion', () => {
        const rows = [
            { time: 0, bolusMg: 0, perfRate: 3 },
            { time: 5, bolusMg: 0, perfRate: '  ' },
        ];
        const [, second] = processTimelineEvents(rows);
        assert.equal(second.isExplicit, true);
        assert.equal(second.infusionRate, 0);
    });

    test('bolus reading', () => {
        const cases = [
            [35, 35],
            ['12abc', 12],
            [-5, -5],
            ['abc', 0],
            ['', 0],
            [undefined, 0],
            [0, 0],
        ];
        for (const [bolusMg, expected] of cases) {
            const [event] = processTimelineEvents([{ time: 0, bolusMg, perfRate: null }]);
            assert.ok(Object.is(event.bolusMg, expected), `${bolusMg} gives ${expected}`);
        }
    });

    test('rows are left unchanged and an empty list gives no events', () => {
        const rows = schedule({ bolus: { 0: '12abc' }, rate: { 5: '2' } });
        const copy = structuredClone(rows);
        processTimelineEvents(rows);
        assert.deepEqual(rows, copy);
        assert.deepEqual(processTimelineEvents([]), []);
    });
});

describe('rate conversion to mg/kg/min', () => {
    const cases = [
        [1, 'mg_kg_h', 70, 0.016666666666666666],
        [5, 'mcg_kg_min', 70, 0.005],
        [0.3, 'mg_kg_h', 70, 0.005],
        [70, 'mg_h', 70, 0.016666666666666666],
        [35, 'mg_h', 70, 0.008333333333333333],
        [70, 'mg_h', 0, 0],
        [70, 'mg_h', -10, 0],
        [6, 'furlongs', 70, 0.1],
        [0, 'mg_kg_h', 70, 0],
        [-1, 'mcg_kg_min', 70, 0],
        [NaN, 'mg_h', 70, 0],
    ];
    for (const [rate, unit, weight, expected] of cases) {
        test(`${rate} ${unit} at ${weight} kg`, () => {
            assert.equal(infusionRateToMgKgPerMin(rate, unit, weight), expected);
        });
    }
});

describe('simulation worked examples (70 kg, every 5 min to 300)', () => {
    test('a 35 mg bolus at 0 min', () => {
        assertSeriesTable(schedule({ bolus: { 0: 35 } }), {
            DOMINO: { 0: 4209, 5: 416, 10: 273, 30: 78, 60: 41, 120: 31, 300: 16 },
            CLEMENTS: { 0: 294, 5: 254, 10: 221, 30: 136, 60: 82, 120: 51, 300: 25 },
            KAMP: { 0: 1556, 5: 584, 10: 285, 30: 111, 60: 69, 120: 44, 300: 20 },
        });
    });

    test('a lone bolus gives the closed form whatever the spacing', () => {
        for (const [interval, steps] of [
            [1, 60],
            [10, 6],
        ]) {
            const rows = schedule({ bolus: { 0: 35 }, interval, steps });
            const series = simulate('DOMINO', rows);
            assert.deepEqual(
                [0, 30, 60].map((t) => cpAt(series, t)),
                [4209, 78, 41],
                `every ${interval} min`,
            );
        }
    });

    test('1 mg/kg/h entered at 10 min acts from 5 min on', () => {
        assertSeriesTable(schedule({ rate: { 10: 1 } }), {
            DOMINO: { 0: 0, 5: 0, 10: 174, 15: 230, 20: 268, 30: 313, 60: 373 },
            CLEMENTS: { 0: 0, 5: 0, 10: 46, 15: 85, 20: 119, 30: 177, 60: 291 },
            KAMP: { 0: 0, 5: 0, 10: 162, 15: 230, 20: 268, 30: 317, 60: 412 },
        });
    });

    test('the units agree (Kamp, rate entered at 10 min)', () => {
        const cases = [
            [1, 'mg_kg_h', 70, [162, 230, 412, 709]],
            [70, 'mg_h', 70, [162, 230, 412, 709]],
            [35, 'mg_h', 70, [81, 115, 206, 354]],
            [70, 'mg_h', 35, [325, 460, 823, 1417]],
            [0.3, 'mg_kg_h', 70, [49, 69, 123, 213]],
            [5, 'mcg_kg_min', 70, [49, 69, 123, 213]],
        ];
        for (const [rate, unit, weight, expected] of cases) {
            const rows = schedule({ rate: { 0: 0, 5: 0, 10: rate } });
            const series = simulate('KAMP', rows, weight, unit);
            assert.deepEqual(
                [10, 15, 60, 300].map((t) => cpAt(series, t)),
                expected,
                `${rate} ${unit} at ${weight} kg`,
            );
        }
    });

    test('2 mg/kg/h at 10 min stopped by an explicit 0 at 30 min', () => {
        assertSeriesTable(schedule({ rate: { 10: 2, 30: 0 } }), {
            DOMINO: { 0: 0, 5: 0, 10: 348, 20: 536, 25: 588, 30: 279, 35: 196, 60: 68 },
            CLEMENTS: { 0: 0, 5: 0, 10: 91, 20: 239, 25: 299, 30: 262, 35: 231, 60: 138 },
            KAMP: { 0: 0, 5: 0, 10: 325, 20: 536, 25: 590, 30: 310, 35: 213, 60: 114 },
        });
    });

    test('a bolus and an infusion both entered at 0 min', () => {
        assertSeriesTable(schedule({ bolus: { 0: 35 }, rate: { 0: 1 } }), {
            DOMINO: { 0: 4209, 5: 590, 10: 503, 30: 405, 60: 422, 120: 483, 300: 603 },
            CLEMENTS: { 0: 294, 5: 299, 10: 306, 30: 336, 60: 387, 120: 483, 300: 673 },
            KAMP: { 0: 1556, 5: 746, 10: 515, 30: 448, 60: 493, 120: 575, 300: 732 },
        });
    });
});

describe('simulation edge cases', () => {
    test('weight of 0 or below, or no reference dose, gives zeros at every row time', () => {
        const rows = schedule({ bolus: { 0: 35 }, rate: { 5: 1 }, steps: 4 });
        for (const weightKg of [0, -5]) {
            assert.deepEqual(
                simulate('KAMP', rows, weightKg),
                [0, 5, 10, 15, 20].map((time) => ({ time, cp: 0 })),
            );
        }
        const noRefDose = { ...PK_MODELS.DOMINO, refDose: 0 };
        const series = generateSimulationData({ model: noRefDose, weightKg: 70, timelineInputs: rows });
        assert.ok(series.every((p) => p.cp === 0));
        assert.equal(series.length, 5);
    });

    test('an empty timeline gives an empty series', () => {
        assert.deepEqual(simulate('DOMINO', []), []);
    });

    test('a single row with a 35 mg bolus', () => {
        const rows = [{ time: 0, bolusMg: 35, perfRate: null }];
        assert.deepEqual(
            ['DOMINO', 'CLEMENTS', 'KAMP'].map((k) => simulate(k, rows)[0].cp),
            [4209, 294, 1556],
        );
    });

    test('entries at the last point change only the last point', () => {
        const bolus = simulate('DOMINO', schedule({ bolus: { 300: 35 } }));
        assert.deepEqual([cpAt(bolus, 295), cpAt(bolus, 300)], [0, 4209]);
        const rate = simulate('DOMINO', schedule({ rate: { 300: 1 } }));
        assert.deepEqual([cpAt(rate, 295), cpAt(rate, 300)], [0, 174]);
    });

    test('a rate entered at 0 min alone equals the same rate at 5 min alone', () => {
        for (const key of Object.keys(PK_MODELS)) {
            assert.deepEqual(
                simulate(key, schedule({ rate: { 0: 1 } })),
                simulate(key, schedule({ rate: { 5: 1 } })),
            );
        }
    });

    test('negative bolus and negative rate act as nothing', () => {
        const empty = simulate('KAMP', schedule());
        assert.deepEqual(simulate('KAMP', schedule({ bolus: { 10: -5 } })), empty);
        assert.deepEqual(simulate('KAMP', schedule({ rate: { 10: -1 } })), empty);
    });

    test('C has no effect on a two-term model', () => {
        const rows = schedule({ bolus: { 0: 35 } });
        const withC = { ...PK_MODELS.CLEMENTS, C: 50 };
        assert.deepEqual(
            generateSimulationData({ model: withC, weightKg: 70, timelineInputs: rows }),
            simulate('CLEMENTS', rows),
        );
    });

    test('Cp rounds the summed terms, halves going up', () => {
        // One term of 0.5 and another of 0.5 round to 1 together, to 2 apart.
        const model = { refDose: 1, A: 0.5, alpha: 1, B: 0.5, beta: 1, C: 0.5, gamma: 0 };
        const rows = [{ time: 0, bolusMg: 1, perfRate: null }];
        assert.equal(generateSimulationData({ model, weightKg: 1, timelineInputs: rows })[0].cp, 1);
        const halves = [
            [2.5, 3],
            [272.5, 273],
            [-2.5, -2],
        ];
        for (const [a, cp] of halves) {
            const m = { refDose: 1, A: a, alpha: 1, B: 0, beta: 1, C: 0, gamma: 0 };
            assert.equal(generateSimulationData({ model: m, weightKg: 1, timelineInputs: rows })[0].cp, cp);
        }
    });

    test('the unit defaults to mg/kg/h and inputs are left unchanged', () => {
        const rows = schedule({ rate: { 10: '1' } });
        const copy = structuredClone(rows);
        const series = generateSimulationData({ model: PK_MODELS.DOMINO, weightKg: 70, timelineInputs: rows });
        assert.equal(cpAt(series, 10), 174);
        assert.deepEqual(rows, copy);
    });
});

describe('constants', () => {
    test('models, units, modes and version', () => {
        assert.deepEqual(Object.keys(PK_MODELS), ['DOMINO', 'CLEMENTS', 'KAMP']);
        assert.deepEqual(
            Object.values(PK_MODELS).map((m) => [m.name, m.color]),
            [
                ['Domino (1982)', '#ff9933'],
                ['Clements (1981)', '#6ec46c'],
                ['Kamp (2020)', '#4fafe3'],
            ],
        );
        assert.deepEqual(Object.values(INFUSION_UNITS), ['mg_kg_h', 'mcg_kg_min', 'mg_h']);
        assert.deepEqual(MODES, { ESKETAMINE: 'ESKETAMINE', RACEMIQUE: 'RACEMIQUE' });
        assert.equal(APP_VERSION, '1.0.0');
    });

    test('zones tile the axis, racemic bounds double the esketamine ones', () => {
        const esk = CLINICAL_THRESHOLDS.ESKETAMINE;
        const rac = CLINICAL_THRESHOLDS.RACEMIQUE;
        assert.equal(esk.maxScale, 500);
        assert.equal(rac.maxScale, 1000);
        assert.deepEqual(
            esk.zones.map((z) => [z.zoneKey, z.min, z.max]),
            [
                ['inactive', 0, 10],
                ['anti_hyperalgesic', 10, 50],
                ['analgesia', 50, 150],
                ['psychedelic', 150, 350],
                ['emergence', 350, 500],
                ['narcosis', 500, 1000],
                ['excessive', 1000, Infinity],
            ],
        );
        rac.zones.forEach((zone, i) => {
            assert.equal(zone.min, esk.zones[i].min * 2);
            assert.equal(zone.max, esk.zones[i].max * 2);
            assert.equal(zone.color, esk.zones[i].color);
            assert.equal(zone.textHex, esk.zones[i].textHex);
            if (i > 0) {
                assert.equal(zone.min, rac.zones[i - 1].max);
            }
        });
        assert.deepEqual(
            esk.zones.map((z) => [z.color, z.textHex]),
            [
                ['#a0aa92', '#2a3110'],
                ['#9eb062', '#243f11'],
                ['#ae8b24', '#442900'],
                ['#9a4697', '#2e072a'],
                ['#368ea6', '#002734'],
                ['#086d9f', '#ffffff'],
                ['#bb3737', '#ffffff'],
            ],
        );
    });

    test('calculator conversions multiply first, then divide', () => {
        assert.equal(CalculatorEngine.mgKgHToMicrogKgMin(1), 1000 / 60);
        assert.equal(CalculatorEngine.mgKgHToMicrogKgMin(0.3), (0.3 * 1000) / 60);
        assert.equal(CalculatorEngine.microgKgMinToMgKgH(5), 0.3);
        assert.equal(CalculatorEngine.microgKgMinToMgKgH(1.25), (1.25 * 60) / 1000);
    });
});
