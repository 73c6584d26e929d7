import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';

import {
    LANG_STORAGE_KEY,
    chooseInitialLang,
    fillPlaceholders,
    getCurrentLang,
    getNestedTranslation,
    initI18n,
    t,
} from '../../frontend/js/i18n.js';

const FAKE_FR = {
    app: { version: 'v{version} • Dr Ostravin' },
    csv: { col_time: 'Temps (min)', empty: '' },
    patient: { total_label: 'Durée totale : {total} min' },
    zones: { analgesia: 'Analgésie' },
};
const FAKE_EN = {
    patient: { total_label: 'Total duration: {total} min' },
    zones: { analgesia: 'Analgesia' },
};

// A fetch whose answers the test releases by hand, to order overlapping loads.
function controlledFetch() {
    const pending = new Map();
    const calls = [];
    const fetch = (url) => {
        calls.push(url);
        return new Promise((resolve, reject) => pending.set(url, { resolve, reject }));
    };
    const answer = (url, body, status = 200) => {
        const text = typeof body === 'string' ? body : JSON.stringify(body);
        pending.get(url).resolve({ ok: status >= 200 && status < 300, status, text: async () => text });
    };
    const fail = (url, error) => pending.get(url).reject(error);
    return { fetch, answer, fail, calls };
}

function installFetch(catalogues) {
    globalThis.fetch = async (url) => {
        const lang = /locales\/(.*)\.json$/.exec(url)[1];
        if (!(lang in catalogues)) {
            return { ok: true, status: 200, text: async () => '<!DOCTYPE html><html></html>' };
        }
        return { ok: true, status: 200, text: async () => JSON.stringify(catalogues[lang]) };
    };
}

function installStorage() {
    const store = new Map();
    globalThis.localStorage = {
        getItem: (key) => (store.has(key) ? store.get(key) : null),
        setItem: (key, value) => store.set(key, String(value)),
    };
    return store;
}

function captureConsoleErrors() {
    const errors = [];
    const original = console.error;
    console.error = (...args) => errors.push(args);
    return { errors, restore: () => (console.error = original) };
}

const flush = () => new Promise((resolve) => setImmediate(resolve));

afterEach(() => {
    delete globalThis.fetch;
    delete globalThis.localStorage;
});

describe('initial language choice', () => {
    const cases = [
        [null, 'en-US', 'en'],
        [null, 'en', 'en'],
        [null, 'en-GB', 'en'],
        [null, 'fr-FR', 'fr'],
        [null, 'zh-CN', 'fr'],
        [null, 'de-DE', 'fr'],
        [null, 'EN-US', 'fr'],
        [null, undefined, 'fr'],
        ['', 'en-US', 'en'],
        ['cn', 'en-US', 'cn'],
        ['en', 'zh-CN', 'en'],
        ['de', 'en-US', 'de'],
    ];
    for (const [stored, browser, expected] of cases) {
        test(`stored ${JSON.stringify(stored)}, browser ${browser} -> ${expected}`, () => {
            assert.equal(chooseInitialLang(stored, browser), expected);
        });
    }
});

describe('key walk', () => {
    const cases = [
        ['csv.col_time', 'Temps (min)'],
        ['csv', undefined],
        ['csv.col_time.x', undefined],
        ['csv.missing', undefined],
        ['missing.key', undefined],
        ['', undefined],
        ['csv.', undefined],
        ['csv.toString', undefined],
        ['__proto__', undefined],
        ['csv.empty', ''],
    ];
    for (const [key, expected] of cases) {
        test(`${JSON.stringify(key)} -> ${JSON.stringify(expected)}`, () => {
            assert.equal(getNestedTranslation(key, FAKE_FR), expected);
        });
    }

    test('a catalogue that is not an object yields nothing', () => {
        assert.equal(getNestedTranslation('a.b', null), undefined);
        assert.equal(getNestedTranslation('a', 'text'), undefined);
        assert.equal(getNestedTranslation('0', ['x']), undefined);
    });
});

describe('placeholders', () => {
    const cases = [
        ['Durée totale : {total} min', { total: 300 }, 'Durée totale : 300 min'],
        ['{total} min', { total: 2.5 }, '2.5 min'],
        ['{total} min', { total: 1e21 }, '1e+21 min'],
        ['{a} and {a}', { a: 'x' }, 'x and {a}'],
        ['{total} min', {}, '{total} min'],
        ['{total} min', { other: 1 }, '{total} min'],
        ['v{version}', { version: '$&$1' }, 'v$&$1'],
        ['{a}{b}', { b: 'B', a: '{b}' }, '{b}B'],
        // Pairs apply in order to the text as it stands, inserted values included.
        ['{a}{b}', { a: '{b}', b: 'B' }, 'B{b}'],
    ];
    for (const [text, params, expected] of cases) {
        test(`${text} with ${JSON.stringify(params)}`, () => {
            assert.equal(fillPlaceholders(text, params), expected);
        });
    }
});

describe('loading a language', () => {
    test('a successful load installs the catalogue and stores the code', async () => {
        const store = installStorage();
        installFetch({ fr: FAKE_FR, en: FAKE_EN });
        await initI18n('fr');
        assert.equal(getCurrentLang(), 'fr');
        assert.equal(store.get(LANG_STORAGE_KEY), 'fr');
        assert.equal(t('patient.total_label', { total: 300 }), 'Durée totale : 300 min');
        assert.equal(t('app.version', { version: '1.0.0' }), 'v1.0.0 • Dr Ostravin');
        assert.equal(t('patient.total_label'), 'Durée totale : {total} min');
    });

    test('t answers the key itself for a missing key, a group and an empty text', async () => {
        installFetch({ fr: FAKE_FR });
        await initI18n('fr');
        assert.equal(t('zones.missing'), 'zones.missing');
        assert.equal(t('csv'), 'csv');
        assert.equal(t('csv.empty'), 'csv.empty');
        assert.equal(t('zones.analgesia'), 'Analgésie');
    });

    test('a new catalogue replaces the old one whole', async () => {
        installFetch({ fr: FAKE_FR, en: FAKE_EN });
        await initI18n('fr');
        await initI18n('en');
        assert.equal(t('zones.analgesia'), 'Analgesia');
        assert.equal(t('csv.col_time'), 'csv.col_time');
    });

    const failures = [
        ['a body that is not JSON', (ctl) => ctl.answer('locales/de.json', '<!DOCTYPE html>')],
        ['JSON that is not an object', (ctl) => ctl.answer('locales/de.json', '[1, 2]')],
        ['JSON null', (ctl) => ctl.answer('locales/de.json', 'null')],
        ['a missing file', (ctl) => ctl.answer('locales/de.json', '{}', 404)],
        ['a network failure', (ctl) => ctl.fail('locales/de.json', new TypeError('Failed to fetch'))],
    ];
    for (const [name, respond] of failures) {
        test(`${name} keeps the catalogue in force and logs the failure`, async () => {
            const store = installStorage();
            installFetch({ en: FAKE_EN });
            await initI18n('en');
            const ctl = controlledFetch();
            globalThis.fetch = ctl.fetch;
            const console = captureConsoleErrors();
            try {
                const loading = initI18n('de');
                await flush();
                respond(ctl);
                await loading;
            } finally {
                console.restore();
            }
            assert.equal(console.errors.length, 1);
            assert.equal(console.errors[0][0], 'Erreur de chargement de la langue de:');
            assert.ok(console.errors[0][1] instanceof Error);
            assert.equal(getCurrentLang(), 'de');
            assert.equal(store.get(LANG_STORAGE_KEY), 'de');
            assert.equal(t('zones.analgesia'), 'Analgesia');
        });
    }

    test('without an argument the language in force is loaded again', async () => {
        installStorage();
        installFetch({ fr: FAKE_FR, en: FAKE_EN });
        await initI18n('en');
        const ctl = controlledFetch();
        globalThis.fetch = ctl.fetch;
        const loading = initI18n();
        await flush();
        assert.deepEqual(ctl.calls, ['locales/en.json']);
        ctl.answer('locales/en.json', FAKE_EN);
        await loading;
        assert.equal(getCurrentLang(), 'en');
    });

    const overlaps = [
        ['the earlier answer arrives last', ['locales/en.json', 'locales/fr.json']],
        ['the earlier answer arrives first', ['locales/fr.json', 'locales/en.json']],
    ];
    for (const [name, answerOrder] of overlaps) {
        test(`overlapping switches end in the last choice when ${name}`, async () => {
            installStorage();
            const ctl = controlledFetch();
            globalThis.fetch = ctl.fetch;
            const first = initI18n('fr');
            const second = initI18n('en');
            await flush();
            for (const url of answerOrder) {
                ctl.answer(url, url.includes('fr') ? FAKE_FR : FAKE_EN);
                await flush();
            }
            await Promise.all([first, second]);
            assert.equal(getCurrentLang(), 'en');
            assert.equal(t('zones.analgesia'), 'Analgesia');
        });
    }

    test('a superseded load that fails is still logged but changes nothing', async () => {
        installStorage();
        installFetch({ fr: FAKE_FR });
        await initI18n('fr');
        const ctl = controlledFetch();
        globalThis.fetch = ctl.fetch;
        const console = captureConsoleErrors();
        try {
            const first = initI18n('xx');
            const second = initI18n('en');
            await flush();
            ctl.answer('locales/en.json', FAKE_EN);
            await second;
            ctl.answer('locales/xx.json', 'not json');
            await first;
        } finally {
            console.restore();
        }
        assert.equal(console.errors.length, 1);
        assert.equal(getCurrentLang(), 'en');
        assert.equal(t('zones.analgesia'), 'Analgesia');
    });
});
