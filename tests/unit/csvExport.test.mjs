import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { PK_MODELS, generateSimulationData, processTimelineEvents } from '../../frontend/js/pkCore.js';
import { FIRST_EXAMPLE_FR, SECOND_EXAMPLE_EN } from '../fixtures/csvReports.mjs';
import {
    buildCsvReport,
    buildDataUrl,
    buildFileName,
    csvNameField,
    exportSimulationToCSV,
    getFormattedTimestamp,
    slugify,
} from '../../frontend/js/csvExport.js';
import { percentEncodeUtf8 } from '../../frontend/js/case/fileSave.js';
import { LANGUAGES } from '../../frontend/js/text/languages.js';

const catalogues = Object.fromEntries(
    LANGUAGES.map(({ code: lang }) => [
        lang,
        JSON.parse(readFileSync(new URL(`../../frontend/locales/${lang}.json`, import.meta.url))),
    ]),
);

// The same lookup rule as the interface: dotted key into the catalogue, the key
// itself when there is no text.
function lookupIn(lang) {
    return (key) => {
        let node = catalogues[lang];
        for (const part of key.split('.')) {
            node = node && typeof node === 'object' ? node[part] : undefined;
        }
        return typeof node === 'string' && node !== '' ? node : key;
    };
}

function rows(interval, steps, entries = {}) {
    return Array.from({ length: steps + 1 }, (_, i) => {
        const time = i * interval;
        const entry = entries[time] || {};
        return { time, bolusMg: entry.bolus ?? 0, perfRate: entry.rate ?? null };
    });
}

function simulationData(timelineInputs, weightKg, infusionUnit, models) {
    const run = (key) =>
        models.includes(key)
            ? generateSimulationData({ model: PK_MODELS[key], weightKg, timelineInputs, infusionUnit })
            : null;
    return {
        timeline: processTimelineEvents(timelineInputs),
        domino: run('DOMINO'),
        clements: run('CLEMENTS'),
        kamp: run('KAMP'),
    };
}

const FIRST_EXAMPLE = {
    data: simulationData(
        rows(5, 4, { 0: { bolus: 35 }, 5: { rate: 0.5 }, 15: { bolus: 10, rate: 0.25 } }),
        72.5,
        'mg_kg_h',
        ['DOMINO', 'KAMP'],
    ),
    patient: { name: 'Réveil Été', weight: 72.5, infusionUnit: 'mg_kg_h' },
    date: new Date(2026, 2, 14, 9, 5, 7),
};

const SECOND_EXAMPLE = {
    data: simulationData(rows(10, 3, { 0: { bolus: 20, rate: 5 } }), 70, 'mcg_kg_min', [
        'DOMINO',
        'CLEMENTS',
        'KAMP',
    ]),
    patient: { name: '', weight: 70, infusionUnit: 'mcg_kg_min' },
    date: new Date(2026, 2, 5, 14, 7, 9),
};

describe('report text, worked examples', () => {
    test('French example: bytes, length and file name', () => {
        const text = buildCsvReport(FIRST_EXAMPLE.data, FIRST_EXAMPLE.patient, lookupIn('fr'));
        assert.equal(text, FIRST_EXAMPLE_FR);
        const bytes = Buffer.from(text, 'utf8');
        assert.equal(bytes.length, 346);
        assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
        assert.ok(!bytes.includes(0x0d), 'no carriage return anywhere');
        assert.equal(
            buildFileName(FIRST_EXAMPLE.patient.name, getFormattedTimestamp(FIRST_EXAMPLE.date)),
            'zavrek_reveil_ete_2026_14_03_09_05_07.csv',
        );
    });

    test('the same schedule in English differs only in its labels', () => {
        const text = buildCsvReport(FIRST_EXAMPLE.data, FIRST_EXAMPLE.patient, lookupIn('en'));
        const expected = FIRST_EXAMPLE_FR.replace('Zavrek - Rapport de donnees brutes', 'Zavrek - Raw Data Report')
            .replace('Nom du patient:', 'Patient Name:')
            .replace('Poids du patient (kg):', 'Patient weight (kg):')
            .replace('Unite de perfusion:', 'Infusion unit:')
            .replace('Version application:', 'App version:')
            .replace('Temps (min),Bolus (mg),Perfusion active,', 'Time (min),Bolus (mg),Active infusion,');
        assert.equal(text, expected);
    });

    test('English example without a name: bytes and file name', () => {
        const text = buildCsvReport(SECOND_EXAMPLE.data, SECOND_EXAMPLE.patient, lookupIn('en'));
        assert.equal(text, SECOND_EXAMPLE_EN);
        assert.equal(buildFileName('', getFormattedTimestamp(SECOND_EXAMPLE.date)), 'zavrek_2026_05_03_14_07_09.csv');
    });

    test('Chinese header; numbers, codes and N/A unchanged', () => {
        const text = buildCsvReport(FIRST_EXAMPLE.data, FIRST_EXAMPLE.patient, lookupIn('cn'));
        const lines = text.slice(1).split('\n');
        assert.equal(lines[6], '时间 (min),负荷剂量 (mg),有效输注速率,Domino (ng/mL),Clements (ng/mL),Kamp (ng/mL)');
        assert.deepEqual(lines.slice(7), FIRST_EXAMPLE_FR.slice(1).split('\n').slice(7));
        assert.equal(lines[3], '输注单位:,mg_kg_h');
    });

    test('a missing label stands as its key', () => {
        const text = buildCsvReport(SECOND_EXAMPLE.data, SECOND_EXAMPLE.patient, (key) => key);
        assert.ok(text.startsWith('\uFEFFcsv.title\ncsv.weight:,70\ncsv.unit:,mcg_kg_min\ncsv.version:,v1.0.0\n\n'));
    });
});

describe('report text, edge cases', () => {
    const en = lookupIn('en');
    const base = SECOND_EXAMPLE.data;
    const lines = (data, patient) => buildCsvReport(data, patient, en).slice(1).split('\n');

    const nameCases = [
        ['empty: no name line', '', null],
        ['blanks only: kept as typed', '   ', 'Patient Name:,   '],
        ['blanks around: kept', '  Dupont  ', 'Patient Name:,  Dupont  '],
        ['Chinese: unchanged', '张三', 'Patient Name:,张三'],
        ['comma: quoted into one cell', 'Chambre 12, Lit B', 'Patient Name:,"Chambre 12, Lit B"'],
        ['double quote: doubled and quoted', 'Jean "Jojo" Dupont', 'Patient Name:,"Jean ""Jojo"" Dupont"'],
        ['line break: quoted', 'a\nb', 'Patient Name:,"a\nb"'],
        ['carriage return: quoted', 'a\rb', 'Patient Name:,"a\rb"'],
        ['apostrophe and semicolon: plain', "l'Étage; 2", "Patient Name:,l'Étage; 2"],
    ];
    for (const [label, name, expectedLine] of nameCases) {
        test(`name ${label}`, () => {
            const body = buildCsvReport(base, { name, weight: 70, infusionUnit: 'mg_kg_h' }, en).slice(1);
            const nameLine = expectedLine === null ? '' : `${expectedLine}\n`;
            assert.ok(body.startsWith(`Zavrek - Raw Data Report\n${nameLine}Patient weight (kg):,70\n`), body);
        });
    }

    test('RFC 4180 quoting of the name field', () => {
        const cases = [
            ['plain', 'plain'],
            ['a,b', '"a,b"'],
            ['"', '""""'],
            ['say "hi"', '"say ""hi"""'],
            ['x\r\ny', '"x\r\ny"'],
            // A spreadsheet would run these as formulas: the apostrophe keeps them text.
            ['=1+2', "'=1+2"],
            ['+33 6', "'+33 6"],
            ['-5', "'-5"],
            ['@SUM(A1)', "'@SUM(A1)"],
            ['\t=1', "'\t=1"],
            ['\r=1', '"\'\r=1"'],
            ['=HYPERLINK("http://x","y")', '"\'=HYPERLINK(""http://x"",""y"")"'],
            [' =1', ' =1'],
            ['a=1', 'a=1'],
            ["O'Brien", "O'Brien"],
        ];
        for (const [input, expected] of cases) {
            assert.equal(csvNameField(input), expected, input);
        }
    });

    test('weights are written as number text; an unusable weight (none, infinite, next to zero) as 70, the weight that ran', () => {
        const cases = [
            [70, '70'],
            [72.5, '72.5'],
            [-5, '-5'],
            [1 / 3, '0.3333333333333333'],
            [1e21, '1e+21'],
            [0.1, '0.1'],
            [1e-7, '70'],
            [Infinity, '70'],
            [undefined, '70'],
            [Number.NaN, '70'],
        ];
        for (const [weight, expected] of cases) {
            const line = lines(base, { name: '', weight, infusionUnit: 'mg_kg_h' })[1];
            assert.equal(line, `Patient weight (kg):,${expected}`);
        }
    });

    test('switched-off models write N/A; a Cp of 0 from a model that is on writes 0', () => {
        const timelineInputs = rows(5, 2);
        const patient = { name: '', weight: 70, infusionUnit: 'mg_kg_h' };
        const none = simulationData(timelineInputs, 70, 'mg_kg_h', []);
        const onlyClements = simulationData(timelineInputs, 70, 'mg_kg_h', ['CLEMENTS']);
        assert.deepEqual(lines(none, patient).slice(6, 9), [
            '0,0,0,N/A,N/A,N/A',
            '5,0,0,N/A,N/A,N/A',
            '10,0,0,N/A,N/A,N/A',
        ]);
        assert.deepEqual(lines(onlyClements, patient).slice(6, 9), [
            '0,0,0,N/A,0,N/A',
            '5,0,0,N/A,0,N/A',
            '10,0,0,N/A,0,N/A',
        ]);
    });

    test('rates carry forward as entered: 0 and negative entries included', () => {
        const timelineInputs = rows(5, 5, { 5: { rate: 2 }, 15: { rate: 0 }, 20: { rate: -1, bolus: -5 } });
        const data = simulationData(timelineInputs, 70, 'mg_h', []);
        const dataLines = lines(data, { name: '', weight: 70, infusionUnit: 'mg_h' }).slice(6, 12);
        assert.deepEqual(
            dataLines.map((l) => l.split(',').slice(0, 3).join(',')),
            ['0,0,0', '5,0,2', '10,0,2', '15,0,0', '20,-5,-1', '25,0,-1'],
        );
    });

    test('the unit line holds the code', () => {
        const line = lines(base, { name: '', weight: 70, infusionUnit: 'mcg_kg_min' })[2];
        assert.equal(line, 'Infusion unit:,mcg_kg_min');
    });

    test('line counts for the default and the largest timeline', () => {
        for (const [interval, steps, expected] of [
            [5, 60, 61],
            [1, 500, 501],
        ]) {
            const data = simulationData(rows(interval, steps), 70, 'mg_kg_h', ['DOMINO', 'CLEMENTS', 'KAMP']);
            const text = buildCsvReport(data, { name: '', weight: 70, infusionUnit: 'mg_kg_h' }, en);
            assert.ok(text.endsWith('0,0,0\n'));
            const all = text.slice(1, -1).split('\n');
            const dataLines = all.slice(all.indexOf('') + 2);
            assert.equal(dataLines.length, expected);
            assert.ok(dataLines.every((l) => l.split(',').length === 6));
        }
    });

    test('nothing to report: no data or no timeline', () => {
        for (const data of [null, undefined, {}, { timeline: null }, { timeline: 'x' }]) {
            assert.equal(buildCsvReport(data, { name: '', weight: 70, infusionUnit: 'mg_kg_h' }, en), null);
        }
    });

    test('a series shorter than the timeline writes N/A past its end instead of failing', () => {
        const data = { ...base, domino: base.domino.slice(0, 2) };
        const dataLines = lines(data, { name: '', weight: 70, infusionUnit: 'mcg_kg_min' }).slice(6, 10);
        assert.deepEqual(
            dataLines.map((l) => l.split(',')[3]),
            ['2405', '225', 'N/A', 'N/A'],
        );
    });
});

describe('slug', () => {
    const cases = [
        ['Réveil Été', 'reveil_ete'],
        ['DUPONT Jean', 'dupont_jean'],
        ['  Lit  ', 'lit'],
        ["Bloc n°2 - l'Étage", 'bloc_n_2_l_etage'],
        ['Chambre 12, Lit B', 'chambre_12_lit_b'],
        ['Patient 12', 'patient_12'],
        ['Ça__va', 'ca_va'],
        ['Łódź Żółć', 'odz_zo_c'],
        ['Straße', 'stra_e'],
        ['张三', ''],
        ['   ', ''],
        ['', ''],
        ['E\u0301te\u0301 (decomposed)', 'ete_decomposed'],
        ['ÆSIR', 'sir'],
    ];
    for (const [input, expected] of cases) {
        test(`${JSON.stringify(input)} gives ${JSON.stringify(expected)}`, () => {
            assert.equal(slugify(input), expected);
        });
    }

    test('file names with and without a slug', () => {
        const stamp = '2026_14_03_09_05_07';
        const cases = [
            ['张三', 'zavrek_2026_14_03_09_05_07.csv'],
            ['   ', 'zavrek_2026_14_03_09_05_07.csv'],
            ['', 'zavrek_2026_14_03_09_05_07.csv'],
            [' Patient 12 ', 'zavrek_patient_12_2026_14_03_09_05_07.csv'],
        ];
        for (const [name, expected] of cases) {
            assert.equal(buildFileName(name, stamp), expected);
        }
    });

    test('a long name is cut so the whole file name fits in 255 bytes', () => {
        const stamp = '2026_14_03_09_05_07';
        const fits = 'a'.repeat(224);
        assert.equal(buildFileName(fits, stamp), `zavrek_${fits}_${stamp}.csv`);
        assert.equal(buildFileName(fits, stamp).length, 255);
        for (const name of ['a'.repeat(225), 'b'.repeat(300), 'Dupont '.repeat(60)]) {
            const fileName = buildFileName(name, stamp);
            assert.ok(new TextEncoder().encode(fileName).length <= 255, fileName);
            assert.ok(fileName.endsWith(`_${stamp}.csv`), fileName);
            assert.match(fileName, /^zavrek_[a-z0-9][a-z0-9_]*[a-z0-9]_2026/);
        }
        assert.equal(buildFileName('b'.repeat(300), stamp), `zavrek_${'b'.repeat(224)}_${stamp}.csv`);
        // A longer extension leaves less room for the slug.
        assert.equal(buildFileName('b'.repeat(300), stamp, '.zavrek').length, 255);
    });
});

describe('timestamp', () => {
    const cases = [
        [new Date(2026, 2, 14, 9, 5, 7), '2026_14_03_09_05_07'],
        [new Date(2026, 2, 5, 14, 7, 9), '2026_05_03_14_07_09'],
        [new Date(2025, 11, 1, 9, 5, 7), '2025_01_12_09_05_07'],
        [new Date(2025, 0, 31, 0, 0, 0), '2025_31_01_00_00_00'],
        [new Date(2025, 11, 31, 23, 59, 59), '2025_31_12_23_59_59'],
    ];
    for (const [date, expected] of cases) {
        test(expected, () => assert.equal(getFormattedTimestamp(date), expected));
    }

    test('without a date it stamps the present moment', () => {
        const before = getFormattedTimestamp(new Date());
        const stamp = getFormattedTimestamp();
        const after = getFormattedTimestamp(new Date());
        assert.match(stamp, /^\d{4}(_\d{2}){5}$/);
        assert.ok(stamp === before || stamp === after);
    });
});

describe('data URL encoding', () => {
    test('marks, bytes and upper-case hex', () => {
        const cases = [
            ['\uFEFF', '%EF%BB%BF'],
            [',', '%2C'],
            ['\n', '%0A'],
            [' ', '%20'],
            ["AZaz09-_.!~*'()", "AZaz09-_.!~*'()"],
            ['é', '%C3%A9'],
            ['张', '%E5%BC%A0'],
            ['"#%&+/:;=?@', '%22%23%25%26%2B%2F%3A%3B%3D%3F%40'],
            ['\uD800', '%EF%BF%BD'],
        ];
        for (const [input, expected] of cases) {
            assert.equal(percentEncodeUtf8(input), expected, JSON.stringify(input));
        }
    });

    test('decodes back to the report bytes', () => {
        const url = buildDataUrl(FIRST_EXAMPLE_FR);
        assert.ok(url.startsWith('data:text/csv;charset=utf-8,%EF%BB%BFZavrek%20-%20Rapport'));
        const decoded = Buffer.from(decodeURIComponent(url.slice(url.indexOf(',') + 1)), 'utf8');
        assert.deepEqual(decoded, Buffer.from(FIRST_EXAMPLE_FR, 'utf8'));
    });
});

// The saving branches, with a stand-in window and document that record what
// the export did.
describe('saving', () => {
    let log;
    let savedGlobals;

    function fakeDocument() {
        const body = {
            children: [],
            appendChild(el) {
                el.parentNode = body;
                body.children.push(el);
            },
            removeChild(el) {
                body.children.splice(body.children.indexOf(el), 1);
                el.parentNode = null;
            },
        };
        return {
            body,
            createElement(tag) {
                return {
                    tag,
                    style: {},
                    parentNode: null,
                    click() {
                        log.downloads.push({
                            href: this.href,
                            download: this.download,
                            attached: this.parentNode === body,
                        });
                    },
                };
            },
        };
    }

    function fakeWritable({ failOn } = {}) {
        return {
            async write(data) {
                if (failOn === 'write') {
                    throw new Error('disk full');
                }
                log.written.push(data);
            },
            async close() {
                if (failOn === 'close') {
                    throw new Error('close failed');
                }
                log.closed += 1;
            },
            async abort() {
                log.aborted += 1;
            },
        };
    }

    beforeEach(() => {
        log = { downloads: [], written: [], closed: 0, aborted: 0, warnings: [], pickerCalls: [] };
        savedGlobals = { window: globalThis.window, document: globalThis.document, warn: console.warn };
        globalThis.document = fakeDocument();
        globalThis.window = {};
        console.warn = (...args) => log.warnings.push(args);
    });
    afterEach(() => {
        globalThis.window = savedGlobals.window;
        globalThis.document = savedGlobals.document;
        console.warn = savedGlobals.warn;
    });

    const patient = { name: 'Réveil Été', weight: 72.5, infusionUnit: 'mg_kg_h' };
    const fileNamePattern = /^zavrek_reveil_ete_\d{4}(_\d{2}){5}\.csv$/;

    function installPicker(behaviour) {
        globalThis.window.showSaveFilePicker = async (options) => {
            log.pickerCalls.push(options);
            return behaviour();
        };
    }

    test('picker chosen: one write of the whole report, closed, no download', async () => {
        installPicker(() => ({ createWritable: async () => fakeWritable() }));
        await exportSimulationToCSV(FIRST_EXAMPLE.data, patient);
        assert.equal(log.pickerCalls.length, 1);
        const [options] = log.pickerCalls;
        assert.match(options.suggestedName, fileNamePattern);
        assert.deepEqual(options.types, [{ description: 'Fichier CSV', accept: { 'text/csv': ['.csv'] } }]);
        assert.equal(log.written.length, 1);
        assert.equal(log.written[0], buildCsvReport(FIRST_EXAMPLE.data, patient));
        assert.equal(log.closed, 1);
        assert.deepEqual(log.downloads, []);
        assert.deepEqual(log.warnings, []);
    });

    test('picker dismissed: nothing written, downloaded or logged', async () => {
        installPicker(() => {
            throw new DOMException('The user aborted a request.', 'AbortError');
        });
        await exportSimulationToCSV(FIRST_EXAMPLE.data, patient);
        assert.equal(log.pickerCalls.length, 1);
        assert.deepEqual(log.written, []);
        assert.deepEqual(log.downloads, []);
        assert.deepEqual(log.warnings, []);
    });

    const failures = [
        [
            'the picker fails',
            () => {
                throw new DOMException('blocked', 'SecurityError');
            },
            0,
        ],
        ['the write fails', () => ({ createWritable: async () => fakeWritable({ failOn: 'write' }) }), 1],
        ['the close fails', () => ({ createWritable: async () => fakeWritable({ failOn: 'close' }) }), 1],
        [
            'opening the file for writing fails',
            () => ({
                createWritable: async () => {
                    throw new TypeError('no permission');
                },
            }),
            0,
        ],
    ];
    for (const [label, behaviour, aborts] of failures) {
        test(`${label}: warning, then the download`, async () => {
            installPicker(behaviour);
            await exportSimulationToCSV(FIRST_EXAMPLE.data, patient);
            assert.equal(log.warnings.length, 1);
            assert.equal(log.warnings[0][0], 'Fallback vers Data URI :');
            assert.ok(log.warnings[0][1] instanceof Error);
            assert.equal(log.aborted, aborts);
            assert.equal(log.downloads.length, 1);
            assert.match(log.downloads[0].download, fileNamePattern);
            assert.equal(log.downloads[0].href, buildDataUrl(buildCsvReport(FIRST_EXAMPLE.data, patient)));
        });
    }

    test('no picker: a hidden link, clicked while attached, removed 200 ms later', async (t) => {
        t.mock.timers.enable({ apis: ['setTimeout'] });
        await exportSimulationToCSV(FIRST_EXAMPLE.data, patient);
        assert.equal(log.downloads.length, 1);
        assert.ok(log.downloads[0].attached);
        assert.match(log.downloads[0].download, fileNamePattern);
        assert.equal(log.downloads[0].href, buildDataUrl(buildCsvReport(FIRST_EXAMPLE.data, patient)));
        const [link] = globalThis.document.body.children;
        assert.equal(link.style.display, 'none');
        t.mock.timers.tick(199);
        assert.equal(globalThis.document.body.children.length, 1);
        t.mock.timers.tick(1);
        assert.equal(globalThis.document.body.children.length, 0);
        assert.deepEqual(log.warnings, []);
    });

    test('a link already removed by someone else is left alone', async (t) => {
        t.mock.timers.enable({ apis: ['setTimeout'] });
        await exportSimulationToCSV(FIRST_EXAMPLE.data, patient);
        const [link] = globalThis.document.body.children;
        globalThis.document.body.removeChild(link);
        assert.doesNotThrow(() => t.mock.timers.tick(200));
    });

    test('content and file name are fixed before the picker is answered', async () => {
        let release;
        const mutablePatient = { ...patient };
        const data = { ...FIRST_EXAMPLE.data, timeline: [...FIRST_EXAMPLE.data.timeline] };
        installPicker(
            () =>
                new Promise((resolve) => {
                    release = () => resolve({ createWritable: async () => fakeWritable() });
                }),
        );
        const done = exportSimulationToCSV(data, mutablePatient);
        mutablePatient.name = 'Someone Else';
        data.timeline.length = 1;
        // Let the export reach the picker before answering it.
        while (!release) {
            await new Promise((resolve) => setImmediate(resolve));
        }
        release();
        await done;
        assert.match(log.pickerCalls[0].suggestedName, fileNamePattern);
        assert.equal(log.written[0], buildCsvReport(FIRST_EXAMPLE.data, patient));
    });

    test('nothing to export: no picker, no download', async () => {
        installPicker(() => ({ createWritable: async () => fakeWritable() }));
        for (const data of [null, undefined, { domino: [] }]) {
            await exportSimulationToCSV(data, patient);
        }
        assert.deepEqual(log.pickerCalls, []);
        assert.deepEqual(log.downloads, []);
    });

    test('never rejects: missing patient record, missing document body', async () => {
        globalThis.document = { body: null, createElement: () => ({}) };
        await assert.doesNotReject(exportSimulationToCSV(FIRST_EXAMPLE.data, undefined));
        await assert.doesNotReject(exportSimulationToCSV(FIRST_EXAMPLE.data, null));
    });
});
