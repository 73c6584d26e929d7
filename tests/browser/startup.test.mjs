// What the user finds on opening the workspace: the default schedule, the
// remembered or browser-derived language, a catalogue that cannot load, and
// the remembered theme.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite, waitForApp } from './harness.mjs';
import { MODEL_NAMES, chartState, gridState, storedValue, textOf, zoneSpans } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

async function open(options) {
    const opened = await suite.open(options);
    return opened;
}

describe('default start', () => {
    test('61 points over 300 min, three flat curves, axis to 50 and two bands', async () => {
        const { page, context, consoleMessages, pageErrors } = await open();
        try {
            const chart = await chartState(page);
            assert.equal(chart.labels.length, 61);
            assert.equal(chart.labels[0], "0'");
            assert.equal(chart.labels[1], "5'");
            assert.equal(chart.labels[60], "300'");
            assert.deepEqual(
                chart.datasets.map((d) => [d.label, d.borderColor, d.borderWidth, d.tension]),
                [
                    [MODEL_NAMES[0], '#ff9933', 3, 0.2],
                    [MODEL_NAMES[1], '#6ec46c', 3, 0.2],
                    [MODEL_NAMES[2], '#4fafe3', 3, 0.2],
                ],
            );
            for (const dataset of chart.datasets) {
                assert.deepEqual(dataset.data, new Array(61).fill(0));
            }
            assert.equal(chart.yMax, 50);
            assert.equal(chart.drawnYMax, 50);
            assert.equal(chart.drawnYMin, 0);
            assert.deepEqual(zoneSpans(chart), [
                ['zone_0', 0, 10],
                ['zone_1', 10, 50],
            ]);
            assert.deepEqual(
                Object.values(chart.zones).map((z) => [z.label, z.fill, z.textColor]),
                [
                    ['Inactif', '#a0aa92', '#2a3110'],
                    ['Anti-hyperalgésique', '#9eb062', '#243f11'],
                ],
            );
            assert.deepEqual(chart.titles, ['Cp (ng/mL)', 'Temps (minutes)']);

            const grid = await gridState(page);
            assert.equal(grid.length, 61);
            assert.equal(grid[0].head, '0 min');
            assert.equal(grid[60].head, '300 min');
            assert.deepEqual(grid[0].captions, ['Bolus (mg)', 'Débit perf.']);
            assert.ok(grid.every((column) => column.bolus === '' && column.rate === '' && !column.explicit));
            assert.equal(await page.locator(`#timelineGrid input[placeholder="0"]`).count(), 122);

            assert.equal(await textOf(page, '#totalTimespanDisplay'), 'Durée totale : 300 min');
            assert.equal(await textOf(page, '[data-i18n="timeline.title"]'), 'Saisie Chronologique Doses & Perfusion (0 - 300 min)');
            assert.equal(
                await textOf(page, '[data-i18n="table.summary_title"]'),
                '🔍 Tableau de contrôle des concentrations calculées (0 - 300 min)',
            );
            assert.equal(await textOf(page, '[data-i18n="app.version"]'), 'v1.0.0 • Dr Ostravin');
            assert.equal(await textOf(page, '[data-i18n="patient.timer_label"]'), 'Intervalles (min)');
            assert.equal(await textOf(page, '[data-i18n="patient.timespan_label"]'), "Nombre d'Intervalles");
            assert.equal(await textOf(page, '[data-i18n="models.title"]'), 'Modèles Pharmacocinétiques');
            assert.equal(await textOf(page, '[data-i18n="calculator.title"]'), 'Calculateur & Conversions de Doses');

            assert.equal(await page.inputValue('#patientWeight'), '70');
            assert.equal(await page.inputValue('#timerInput'), '5');
            assert.equal(await page.inputValue('#timespanInput'), '60');
            assert.equal(await page.inputValue('#infusionUnitSelect'), 'mg_kg_h');
            assert.equal(await page.inputValue('#selectLang'), 'fr');
            assert.equal(await page.inputValue('#selectTheme'), 'dark');
            assert.equal(await page.isVisible('#weightWarning'), false);
            for (const id of ['chkDomino', 'chkClements', 'chkKamp']) {
                assert.equal(await page.isChecked(`#${id}`), true);
            }
            const modeLooks = await page.evaluate(() =>
                ['btnEsk', 'btnRac'].map((id) => getComputedStyle(document.getElementById(id)).backgroundColor),
            );
            assert.deepEqual(modeLooks, ['rgb(254, 154, 0)', 'rgba(0, 0, 0, 0)']);

            assert.equal(await page.getAttribute('html', 'lang'), 'fr');
            assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
            assert.equal(await storedValue(page, 'zavrek_theme'), 'dark');
            assert.equal(await storedValue(page, 'zavrek_lang'), 'fr');
            assert.deepEqual(pageErrors, []);
            assert.deepEqual(consoleMessages.filter((m) => m.type === 'error' || m.type === 'warning'), []);
        } finally {
            await context.close();
        }
    });

    test('the logo fits its 150 x 50 box and is drawn sharp enough for 3x screens', async () => {
        const { page, context } = await open();
        try {
            const logo = await page.evaluate(() => {
                const img = document.querySelector('header img');
                const box = img.getBoundingClientRect();
                return { alt: img.alt, width: box.width, height: box.height, natural: [img.naturalWidth, img.naturalHeight] };
            });
            assert.equal(logo.alt, 'Zavrek');
            assert.ok(logo.width <= 150 && logo.height <= 50, JSON.stringify(logo));
            assert.ok(logo.width === 150 || logo.height === 50, 'scaled to fill one side of the box');
            assert.ok(logo.natural[0] >= 3 * logo.width - 1 && logo.natural[1] >= 3 * logo.height - 1, JSON.stringify(logo));
        } finally {
            await context.close();
        }
    });
});

describe('first start language', () => {
    const cases = [
        ['en-GB', undefined, 'en', 'Patient Weight (kg)'],
        ['en-US', undefined, 'en', 'Patient Weight (kg)'],
        ['fr-FR', undefined, 'fr', 'Poids du patient (kg)'],
        ['zh-CN', undefined, 'fr', 'Poids du patient (kg)'],
        ['de-DE', undefined, 'fr', 'Poids du patient (kg)'],
        ['en-US', 'cn', 'cn', '患者体重 (kg)'],
        ['zh-CN', 'en', 'en', 'Patient Weight (kg)'],
    ];
    for (const [locale, stored, expected, weightCaption] of cases) {
        test(`browser ${locale}, stored ${stored ?? 'nothing'}: ${expected}`, async () => {
            const storage = stored ? { zavrek_lang: stored } : undefined;
            const { page, context } = await open({ locale, storage });
            try {
                assert.equal(await textOf(page, '[data-i18n="patient.weight_label"]'), weightCaption);
                assert.equal(await page.getAttribute('html', 'lang'), expected);
                assert.equal(await page.inputValue('#selectLang'), expected);
                assert.equal(await storedValue(page, 'zavrek_lang'), expected);
            } finally {
                await context.close();
            }
        });
    }

    test('an English start never shows the page in French, and shows it on the theme background meanwhile', async () => {
        const context = await suite.browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 800 } });
        try {
            // Each frame drawn from the first on: what the weight's caption reads
            // and the page's background, as far as the page is drawn at all.
            await context.addInitScript(() => {
                window.__frames = [];
                const look = () => {
                    const body = document.body;
                    const shown = Boolean(body) && getComputedStyle(body).display !== 'none';
                    const caption = document.querySelector('[data-i18n="patient.weight_label"]');
                    window.__frames.push({
                        shown,
                        caption: shown && caption ? caption.textContent : null,
                        background: getComputedStyle(document.documentElement).backgroundColor,
                    });
                    if (window.__frames.length < 600) requestAnimationFrame(look);
                };
                requestAnimationFrame(look);
            });
            const page = await context.newPage();
            await page.goto(suite.url);
            await waitForApp(page);
            const frames = await page.evaluate(() => window.__frames);
            assert.ok(frames.some((frame) => frame.shown), 'the page is shown');
            const captions = [...new Set(frames.filter((frame) => frame.shown).map((frame) => frame.caption))];
            assert.deepEqual(captions, ['Patient Weight (kg)']);
            const backgrounds = [...new Set(frames.map((frame) => frame.background))];
            assert.deepEqual(backgrounds, ['rgb(15, 23, 42)'], 'the dark theme\'s background from the first frame');
        } finally {
            await context.close();
        }
    });

    test('a Chinese start keeps the icons of the two Chinese headings', async () => {
        const { page, context } = await open({ storage: { zavrek_lang: 'cn' } });
        try {
            assert.equal(await textOf(page, '[data-i18n="models.title"]'), '📈 药代动力学模型');
            assert.equal(await textOf(page, '[data-i18n="timeline.title"]'), '⏱️ 给药与输注按时间录入 (0 - 300 min)');
            assert.equal(await textOf(page, '[data-i18n="calculator.title"]'), '计算器与剂量转换');
            assert.equal(await textOf(page, '#totalTimespanDisplay'), '总时长：300 分钟');
            const chart = await chartState(page);
            assert.deepEqual(
                Object.values(chart.zones).map((z) => z.label),
                ['无活性', '抗痛觉过敏'],
            );
        } finally {
            await context.close();
        }
    });
});

describe('a catalogue that cannot be loaded', () => {
    test('a stored code without a catalogue: built-in French texts, keys where the controller writes', async () => {
        const { page, context, consoleMessages, pageErrors } = await open({ storage: { zavrek_lang: 'de' } });
        try {
            const errors = consoleMessages.filter((m) => m.type === 'error' && m.text.startsWith('Erreur de chargement'));
            assert.equal(errors.length, 1);
            assert.match(errors[0].text, /^Erreur de chargement de la langue de: /);
            assert.deepEqual(pageErrors, []);

            assert.equal(await textOf(page, '[data-i18n="patient.timer_label"]'), 'Timer (min)');
            assert.equal(await textOf(page, '[data-i18n="patient.timespan_label"]'), 'Timespan (valeurs)');
            assert.equal(await textOf(page, '[data-i18n="models.title"]'), '📈 Modèles Pharmacocinétiques');
            assert.equal(await textOf(page, '[data-i18n="app.version"]'), 'app.version');
            assert.equal(await textOf(page, '[data-i18n="timeline.title"]'), 'timeline.title');
            assert.equal(await textOf(page, '[data-i18n="table.summary_title"]'), 'table.summary_title');
            assert.equal(await textOf(page, '#totalTimespanDisplay'), 'patient.total_label');
            const grid = await gridState(page);
            assert.deepEqual(grid[0].captions, ['timeline.bolus', 'timeline.perf']);
            const chart = await chartState(page);
            assert.deepEqual(
                Object.values(chart.zones).map((z) => z.label),
                ['zones.inactive', 'zones.anti_hyperalgesic'],
            );
            assert.equal(chart.datasets.length, 3);
            assert.equal(await page.getAttribute('html', 'lang'), 'fr');
            assert.equal(await storedValue(page, 'zavrek_lang'), 'de');
        } finally {
            await context.close();
        }
    });

    test('a switch to a language whose file is broken leaves the page as it was', async () => {
        const { page, context, consoleMessages } = await open();
        try {
            await page.route('**/locales/en.json', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: '{ "app": ' }));
            await page.selectOption('#selectLang', 'en');
            await page.waitForFunction(() => localStorage.getItem('zavrek_lang') === 'en');
            await page.waitForFunction(() => document.querySelector('#timelineGrid [data-idx]') !== null);
            await page.waitForTimeout(100);
            assert.ok(consoleMessages.some((m) => m.type === 'error' && m.text.startsWith('Erreur de chargement de la langue en:')));
            assert.equal(await textOf(page, '[data-i18n="patient.weight_label"]'), 'Poids du patient (kg)');
            assert.equal(await textOf(page, '#totalTimespanDisplay'), 'Durée totale : 300 min');
            assert.equal(await page.getAttribute('html', 'lang'), 'fr');
            assert.equal(await page.inputValue('#selectLang'), 'en');
        } finally {
            await context.close();
        }
    });
});

describe('remembered theme', () => {
    const cases = [
        [undefined, 'dark', 'rgb(15, 23, 42)'],
        ['light', 'light', 'rgb(241, 245, 249)'],
        ['monokai', 'monokai', 'rgb(39, 40, 34)'],
        ['Light', 'dark', 'rgb(15, 23, 42)'],
        ['blue', 'dark', 'rgb(15, 23, 42)'],
    ];
    for (const [stored, expected, background] of cases) {
        test(`stored ${stored ?? 'nothing'}: opens in ${expected}`, async () => {
            const storage = stored ? { zavrek_theme: stored } : undefined;
            const { page, context } = await open({ storage });
            try {
                assert.equal(await page.getAttribute('html', 'data-theme'), expected);
                assert.equal(await page.inputValue('#selectTheme'), expected);
                assert.equal(await storedValue(page, 'zavrek_theme'), expected);
                assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), background);
            } finally {
                await context.close();
            }
        });
    }

    test('a theme and a language chosen are back after a restart', async () => {
        const { page, context } = await open();
        try {
            await page.selectOption('#selectTheme', 'monokai');
            await page.selectOption('#selectLang', 'en');
            await page.waitForFunction(() => document.documentElement.lang === 'en');
            await page.reload();
            await waitForApp(page);
            assert.equal(await page.getAttribute('html', 'data-theme'), 'monokai');
            assert.equal(await page.inputValue('#selectTheme'), 'monokai');
            assert.equal(await page.inputValue('#selectLang'), 'en');
            assert.equal(await textOf(page, '[data-i18n="nav.raz"]'), 'Reset');
            const chart = await chartState(page);
            assert.equal(chart.colors.legend, '#f8f8f2');
            assert.equal(chart.colors.yTitle, '#a6a599');
            assert.equal(chart.colors.yGrid, 'rgba(117, 113, 94, 0.35)');
        } finally {
            await context.close();
        }
    });
});
