// What assistive technology finds on the page: axe-core's WCAG 2.1 A/AA and
// best-practice rules in every theme and language, the names of the controls
// in the language in force, and the chart's text alternative.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import AxeBuilder from '@axe-core/playwright';

import { startSuite } from './harness.mjs';
import { LANGUAGES } from '../../frontend/js/text/languages.js';
import { bolusField, chartState, rateField, setResolution, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const THEMES = ['dark', 'light', 'monokai'];
const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];

// Findings that the page's given colours and language codes make, accepted as
// they are: text in the fixed accent colours (each node by its axe target and
// text colour, in the themes where it falls short), and "cn", the Chinese
// page's language code, which is no valid language tag.
const ACCENT_TEXTS = [
    [/^\.tl-col:nth-child\(\d+\) > \.tl-head$/, '#ffb900'], // grid column headers
    ['#calcTitle', '#ffb900'],
    ['span[data-i18n="nav.export_csv"]', '#ffffff'], // white on the header's green export button
    ['span[data-i18n="nav.raz"]', '#ff637e'],
    ['.text-\\[\\#ff8904\\]', '#ff8904'], // Domino row
    ['.text-\\[\\#00d492\\].font-bold.text-xs', '#00d492'], // Clements row
    ['.text-\\[\\#00bcff\\]', '#00bcff'], // Kamp row
    ['.text-\\[\\#00d3f2\\]', '#00d3f2'], // table heading, Domino
    ['th[data-i18n="table.col_clements"]', '#00d492'],
    ['.text-\\[\\#c27aff\\]', '#c27aff'], // table heading, Kamp
];

const KNOWN_EXCEPTIONS = {
    'color-contrast': (node) => {
        const target = node.target.join(' ');
        const colour = node.any[0]?.data?.fgColor;
        return ACCENT_TEXTS.some(([where, fg]) => (typeof where === 'string' ? where === target : where.test(target)) && fg === colour);
    },
    'html-lang-valid': (node, { lang }) => lang === 'cn' && node.target.join(' ') === 'html',
};

function isKnown(violation, node, where) {
    const known = KNOWN_EXCEPTIONS[violation.id];
    return Boolean(known) && known(node, where);
}

// Every finding that is not a known exception, as "rule: target".
async function newFindings(page, where) {
    const results = await new AxeBuilder({ page }).withTags(TAGS).analyze();
    const found = [];
    for (const violation of results.violations) {
        for (const node of violation.nodes) {
            if (!isKnown(violation, node, where)) {
                found.push(`${violation.id}: ${node.target.join(' ')} (${node.failureSummary?.split('\n')[1]?.trim()})`);
            }
        }
    }
    return found;
}

// Each theme once and each language once: contrast depends on the theme,
// names and the language code on the language.
const COMBINATIONS = [
    ['dark', 'fr'],
    ['light', 'cn'],
    ['monokai', 'en'],
];

describe('axe-core finds nothing new', () => {
    for (const [theme, lang] of COMBINATIONS) {
        test(`${theme}, ${lang}: workspace, open table, and each dialog open`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    const where = { theme, lang };
                    assert.deepEqual(await newFindings(page, where), []);
                    await page.click('details summary');
                    for (const [button, modal] of [
                        ['#btnOpenCalc', 'modalCalc'],
                        ['#btnHelp', 'modalHelp'],
                        ['#btnAbout', 'modalAbout'],
                    ]) {
                        await page.click(button);
                        await page.waitForFunction((id) => getComputedStyle(document.getElementById(id)).opacity === '1', modal);
                        assert.deepEqual(await newFindings(page, where), [], modal);
                        await page.keyboard.press('Escape');
                        await page.waitForFunction((id) => getComputedStyle(document.getElementById(id)).opacity === '0', modal);
                    }
                },
                { storage: { zavrek_theme: theme, zavrek_lang: lang } },
            );
        });
    }
});

describe('names and structure', () => {
    const NAMES = {
        fr: { theme: 'Thème', lang: 'Langue', bolus: 'Bolus à 10 min', rate: 'Débit de perfusion à 10 min', close: 'Fermer' },
        en: { theme: 'Theme', lang: 'Language', bolus: 'Bolus at 10 min', rate: 'Infusion rate at 10 min', close: 'Close' },
        cn: { theme: '主题', lang: '语言', bolus: '10 分钟时的负荷剂量', rate: '10 分钟时的输注速率', close: '关闭' },
    };

    test('one level-one heading and the four landmarks', async () => {
        await withWorkspace(suite, async (page) => {
            assert.equal(await page.getByRole('heading', { level: 1 }).count(), 1);
            assert.equal(await page.getByRole('heading', { level: 1 }).textContent(), 'Pharmaco Kinetics');
            assert.equal(await page.getByRole('banner').count(), 1);
            assert.equal(await page.getByRole('complementary', { name: 'Patient et modèles' }).count(), 1);
            assert.equal(await page.getByRole('region', { name: 'Graphique des concentrations' }).locator('#pkChart').count(), 1);
            const gridRegion = page.getByRole('region', { name: /Saisie Chronologique/ });
            assert.equal(await gridRegion.locator('#timelineGrid').count(), 1);
            // The closed calculator is absent from the tree.
            assert.equal(await page.getByRole('dialog').count(), 0);
            await page.click('#btnOpenCalc');
            assert.equal(await page.getByRole('dialog', { name: 'Calculateur & Conversions de Doses' }).count(), 1);
        });
    });

    test('controls speak the language in force, across a switch and a rebuild of the grid', async () => {
        await withWorkspace(suite, async (page) => {
            for (const { code: lang } of LANGUAGES) {
                await page.selectOption('#selectLang', lang);
                await page.waitForFunction((code) => document.documentElement.lang === code, lang);
                const names = NAMES[lang];
                assert.equal(await page.getByRole('combobox', { name: names.theme, exact: true }).getAttribute('id'), 'selectTheme', lang);
                assert.equal(await page.getByRole('combobox', { name: names.lang, exact: true }).getAttribute('id'), 'selectLang', lang);
                assert.equal(await page.getByRole('textbox', { name: names.bolus, exact: true }).getAttribute('data-idx'), '2', lang);
                assert.equal(await page.getByRole('textbox', { name: names.rate, exact: true }).getAttribute('data-idx'), '2', lang);
                const dialogClose = page.locator('#modalCalc').getByRole('button', { name: names.close, exact: true, includeHidden: true });
                assert.equal(await dialogClose.getAttribute('id'), 'btnCloseCalc', lang);
            }
            // A 3-minute timeline: the field of the third point now says 6 min.
            await setResolution(page, 3, 60);
            assert.equal(await page.locator(bolusField(2)).getAttribute('aria-label'), '6 分钟时的负荷剂量');
            assert.equal(await page.locator(rateField(60)).getAttribute('aria-label'), '180 分钟时的输注速率');
        });
    });

    test('the header buttons keep their names when a narrow window hides their words', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                for (const [id, name] of [
                    ['btnOpenCalc', 'Calculator'],
                    ['btnExportCSVNav', 'Export CSV'],
                    ['btnRaz', 'Reset'],
                ]) {
                    assert.equal(await page.getByRole('button', { name, exact: true }).getAttribute('id'), id);
                }
            },
            { storage: { zavrek_lang: 'en' }, viewport: { width: 600, height: 800 } },
        );
    });

    test('the chart is an image whose text follows every recompute', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                const chartName = () => page.locator('#pkChart').getAttribute('aria-label');
                assert.equal(await page.getByRole('img', { name: /^Simulated plasma concentrations\./ }).getAttribute('id'), 'pkChart');
                assert.equal(
                    await chartName(),
                    'Simulated plasma concentrations. Domino (1982): peak 0 ng/mL at 0 min, 0 ng/mL at 300 min. ' +
                        'Clements (1981): peak 0 ng/mL at 0 min, 0 ng/mL at 300 min. Kamp (2020): peak 0 ng/mL at 0 min, 0 ng/mL at 300 min.',
                );

                await typeInto(page, bolusField(2), '35');
                const chart = await chartState(page);
                const expected = chart.datasets.map((dataset) => {
                    const peak = Math.max(...dataset.data);
                    const peakTime = Number.parseInt(chart.labels[dataset.data.indexOf(peak)], 10);
                    return `${dataset.label}: peak ${peak} ng/mL at ${peakTime} min, ${dataset.data.at(-1)} ng/mL at 300 min.`;
                });
                assert.equal(await chartName(), `Simulated plasma concentrations. ${expected.join(' ')}`);
                assert.match(expected[0], /^Domino \(1982\): peak [1-9]\d* ng\/mL at 10 min/);

                await page.click('#chkDomino');
                await page.click('#chkKamp');
                assert.equal(await chartName(), `Simulated plasma concentrations. ${expected[1]}`);
                await page.click('#chkClements');
                assert.equal(await chartName(), 'Simulated plasma concentrations. No model shown.');
            },
            { storage: { zavrek_lang: 'en' } },
        );
    });
});

describe('focus is always visible', () => {
    for (const theme of THEMES) {
        test(`${theme}: a ring in the accent colour on keyboard focus`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    await page.locator('#selectLang').focus();
                    const activeId = () => page.evaluate(() => document.activeElement.id);
                    for (let presses = 0; presses < 10 && (await activeId()) !== 'btnOpenCalc'; presses++) {
                        await page.keyboard.press('Tab');
                    }
                    const rings = [];
                    for (const expectedId of ['btnOpenCalc', 'btnExportCSVNav']) {
                        if (expectedId !== 'btnOpenCalc') {
                            await page.keyboard.press('Tab');
                        }
                        rings.push(
                            await page.evaluate(() => {
                                const style = getComputedStyle(document.activeElement);
                                return [document.activeElement.id, style.outlineStyle, style.outlineWidth, style.outlineColor];
                            }),
                        );
                        assert.equal(rings.at(-1)[0], expectedId);
                    }
                    await page.locator(bolusField(0)).focus();
                    await page.keyboard.press('ArrowDown');
                    rings.push(await page.evaluate(() => {
                        const style = getComputedStyle(document.activeElement);
                        return [document.activeElement.getAttribute('data-field'), style.outlineStyle, style.outlineWidth, style.outlineColor];
                    }));
                    assert.deepEqual(rings, [
                        ['btnOpenCalc', 'solid', '2px', 'rgb(254, 154, 0)'],
                        ['btnExportCSVNav', 'solid', '2px', 'rgb(254, 154, 0)'],
                        ['perfRate', 'solid', '2px', 'rgb(254, 154, 0)'],
                    ]);
                },
                { storage: { zavrek_theme: theme } },
            );
        });
    }
});
