import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { describe, test } from 'node:test';
import { LANGUAGES } from '../../frontend/js/text/languages.js';

const root = new URL('../../frontend/', import.meta.url);
const LANGS = LANGUAGES.map((language) => language.code);
// The workspace's own twelve groups come first; groups added by later
// features follow them. Of the twelve, only the theme group grew since: the
// fourth theme's name closes it.
const GROUPS = ['app', 'csv', 'nav', 'patient', 'units', 'buttons', 'table', 'zones', 'models', 'timeline', 'calculator', 'theme'];
const OWN_TEXTS = 62;

function readCatalogue(lang) {
    const bytes = readFileSync(new URL(`locales/${lang}.json`, root));
    return { bytes, catalogue: JSON.parse(bytes.toString('utf8')) };
}

function flatten(catalogue) {
    const entries = [];
    for (const [group, keys] of Object.entries(catalogue)) {
        for (const [key, text] of Object.entries(keys)) {
            entries.push([`${group}.${key}`, text]);
        }
    }
    return entries;
}

const catalogues = Object.fromEntries(LANGS.map((lang) => [lang, readCatalogue(lang)]));
const flat = Object.fromEntries(LANGS.map((lang) => [lang, new Map(flatten(catalogues[lang].catalogue))]));

describe('catalogue shape', () => {
    for (const lang of LANGS) {
        test(`${lang}: UTF-8 without byte-order mark, twelve groups in order, 61 texts and the fourth theme, then any added groups`, () => {
            const { bytes, catalogue } = catalogues[lang];
            assert.notDeepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
            assert.deepEqual(Object.keys(catalogue).slice(0, GROUPS.length), GROUPS);
            const own = [...flat[lang].keys()].filter((key) => GROUPS.includes(key.split('.')[0]));
            assert.equal(own.length, OWN_TEXTS);
            assert.equal(own.at(-1), 'theme.contrast');
            assert.deepEqual([...flat[lang].keys()].slice(0, OWN_TEXTS), own, 'added texts come after the workspace\'s own');
        });

        test(`${lang}: every text is a non-empty NFC string, two levels only`, () => {
            for (const [key, text] of flat[lang]) {
                assert.equal(typeof text, 'string', key);
                assert.notEqual(text, '', key);
                assert.equal(text, text.normalize('NFC'), key);
            }
        });
    }

    test('the three catalogues hold the same keys in the same order', () => {
        const order = [...flat.fr.keys()];
        assert.deepEqual([...flat.en.keys()], order);
        assert.deepEqual([...flat.cn.keys()], order);
    });

    test('placeholders sit exactly in the four texts that take them', () => {
        const expected = {
            'app.version': ['{version}'],
            'patient.total_label': ['{total}'],
            'table.summary_title': ['{total}'],
            'timeline.title': ['{total}'],
        };
        const placeholders = (text) => (text.match(/\{[a-z_]+\}/g) || []).sort();
        for (const lang of LANGS) {
            for (const [key, text] of flat[lang]) {
                if (GROUPS.includes(key.split('.')[0])) {
                    assert.deepEqual(placeholders(text), expected[key] || [], `${lang} ${key}`);
                } else {
                    assert.deepEqual(placeholders(text), placeholders(flat.fr.get(key)), `${lang} ${key}: same placeholders as French`);
                }
            }
        }
    });
});

describe('exact texts', () => {
    const cases = [
        ['fr', 'patient.total_label', 'Durée totale : {total} min'],
        ['en', 'patient.total_label', 'Total duration: {total} min'],
        ['cn', 'patient.total_label', '总时长\uFF1A{total} 分钟'],
        ['cn', 'patient.timer_label', '计时器\uFF08分钟\uFF09'],
        ['cn', 'patient.name_placeholder', '例如\uFF1A张三'],
        ['cn', 'patient.weight_warning', '\u26A0\uFE0F 药代动力学模型仅在 30 - 120 kg 范围内保证准确性\u3002'],
        ['fr', 'patient.weight_warning', '\u26A0\uFE0F Modèles pharmacocinétiques non garantis hors de la plage 30 - 120 kg.'],
        ['fr', 'units.mcg_kg_min', '\u00B5g / kg / min'],
        ['cn', 'calculator.rate_ugkgmin', '速率 (\u00B5g/kg/min)'],
        ['fr', 'app.version', 'v{version} \u2022 Dr Ostravin'],
        ['cn', 'app.version', 'v{version} \u2022 Dr Ostravin'],
        ['fr', 'nav.mode_rac', 'RAC\u00C9MIQUE'],
        ['en', 'nav.mode_rac', 'RACEMIC'],
        ['fr', 'nav.raz', 'RAZ'],
        ['en', 'nav.raz', 'Reset'],
        ['fr', 'patient.timer_label', 'Intervalles (min)'],
        ['fr', 'patient.timespan_label', "Nombre d'Intervalles"],
        ['en', 'patient.timespan_label', 'Timespan (values)'],
        ['fr', 'csv.title', 'Zavrek - Rapport de donnees brutes'],
        ['fr', 'csv.unit', 'Unite de perfusion'],
        ['fr', 'models.title', 'Modèles Pharmacocinétiques'],
        ['cn', 'models.title', '\u{1F4C8} 药代动力学模型'],
        ['cn', 'timeline.title', '\u23F1\uFE0F 给药与输注按时间录入 (0 - {total} min)'],
        ['fr', 'timeline.title', 'Saisie Chronologique Doses & Perfusion (0 - {total} min)'],
        ['en', 'timeline.scroll_hint', 'Horizontal scroll \u{1F449}'],
        ['fr', 'table.summary_title', '\u{1F50D} Tableau de contrôle des concentrations calculées (0 - {total} min)'],
        ['en', 'buttons.export_csv', '\u{1F4CA} Export CSV values (ng/mL)'],
        ['en', 'calculator.title', 'Calculator & Dose Conversions'],
        ['fr', 'zones.emergence', '\u00C9mergence'],
        ['cn', 'zones.excessive', '过量'],
        ['cn', 'theme.monokai', 'Monokai'],
        ['fr', 'theme.contrast', 'Contraste élevé'],
        ['en', 'theme.contrast', 'High contrast'],
        ['cn', 'theme.contrast', '高对比度'],
        ['fr', 'chart.reset_zoom', 'Réinitialiser le zoom'],
        ['en', 'chart.reset_zoom', 'Reset zoom'],
        ['cn', 'chart.reset_zoom', '重置缩放'],
    ];
    for (const [lang, key, expected] of cases) {
        test(`${lang} ${key}`, () => {
            assert.equal(flat[lang].get(key), expected);
        });
    }

    test('no text but the Chinese headings begins with an icon it was not given', () => {
        for (const lang of ['fr', 'en']) {
            assert.match(flat[lang].get('models.title'), /^[A-Z]/);
            assert.match(flat[lang].get('timeline.title'), /^[A-Z]/);
        }
        for (const lang of LANGS) {
            assert.doesNotMatch(flat[lang].get('calculator.title'), /\u{1F9EE}/u);
        }
    });
});

describe('the page and the catalogues agree', () => {
    const page = readFileSync(new URL('index.html', root), 'utf8');
    const pageKeys = [...page.matchAll(/data-i18n(?:-placeholder|-aria-label)?="([^"]+)"/g)].map((match) => match[1]);

    test('every key marked in the page has a text in every language', () => {
        assert.ok(pageKeys.length >= 40);
        for (const lang of LANGS) {
            for (const key of pageKeys) {
                assert.ok(flat[lang].has(key), `${lang} lacks ${key}`);
            }
        }
    });

    test('every key of the screen groups is used by the page or by a module', () => {
        const modules = readdirSync(new URL('js/', root), { recursive: true })
            .filter((name) => name.endsWith('.js'))
            .map((name) => readFileSync(new URL(`js/${name}`, root), 'utf8'))
            .join('\n');
        // Keys looked up by a built name, such as t(`case.error_${reason}`).
        const builtPrefixes = [...modules.matchAll(/t\(`([a-z_]+\.[a-z_]*)\$\{/g)].map((match) => match[1]);
        for (const key of flat.fr.keys()) {
            const group = key.split('.')[0];
            if (group === 'zones' || group === 'csv') {
                continue;
            }
            const used = pageKeys.includes(key) || modules.includes(`'${key}'`) || builtPrefixes.some((prefix) => key.startsWith(prefix));
            assert.ok(used, `${key} is never shown`);
        }
    });
});
