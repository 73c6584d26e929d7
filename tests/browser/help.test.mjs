// Help and About as a user meets them: F1 from wherever the focus is, the
// panel in the language in force, the keyboard kept inside it, Escape back to
// where one was; About naming the licence, the libraries and the sources.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { LANGUAGES } from '../../frontend/js/text/languages.js';
import { bolusField, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

const LANGS = LANGUAGES.map((language) => language.code);
const catalogue = (lang) => JSON.parse(readFileSync(new URL(`../../frontend/locales/${lang}.json`, import.meta.url), 'utf8'));

const dialogState = (page, id) =>
    page.evaluate((modalId) => {
        const modal = document.getElementById(modalId);
        const style = getComputedStyle(modal);
        return {
            shown: style.opacity === '1' && style.pointerEvents !== 'none',
            inert: modal.inert,
            hidden: modal.getAttribute('aria-hidden'),
            focusInside: modal.contains(document.activeElement),
        };
    }, id);

async function waitShown(page, id, shown) {
    await page.waitForFunction(
        ([modalId, wanted]) => {
            const modal = document.getElementById(modalId);
            return modal.getAnimations().length === 0 && (getComputedStyle(modal).opacity === '1') === wanted;
        },
        [id, shown],
    );
}

const focusedId = (page) =>
    page.evaluate(() => {
        const active = document.activeElement;
        return active.hasAttribute('data-idx') ? `${active.getAttribute('data-field')}:${active.getAttribute('data-idx')}` : active.id;
    });

describe('help', () => {
    for (const lang of LANGS) {
        test(`${lang}: F1 in a grid field opens the help in that language; Escape closes it and the field has the focus again`, async () => {
            const texts = catalogue(lang);
            await withWorkspace(
                suite,
                async (page) => {
                    assert.deepEqual(await dialogState(page, 'modalHelp'), { shown: false, inert: true, hidden: 'true', focusInside: false });
                    assert.equal(await page.getByRole('dialog').count(), 0);

                    await page.locator(bolusField(3)).focus();
                    await page.keyboard.press('F1');
                    await waitShown(page, 'modalHelp', true);
                    assert.deepEqual(await dialogState(page, 'modalHelp'), { shown: true, inert: false, hidden: null, focusInside: true });
                    const dialog = page.getByRole('dialog', { name: texts.help.title, exact: true });
                    assert.equal(await dialog.count(), 1);

                    // What it explains, in the language in force.
                    const shown = await dialog.innerText();
                    for (const key of ['doses_rule', 'doses_stop', 'doses_comma', 'key_plan', 'planner_text', 'reference_text', 'limits_text', 'privacy_text']) {
                        assert.ok(shown.includes(texts.help[key]), `${lang}: help.${key} is shown`);
                    }
                    // The band table names the bands in that language with the
                    // bounds of both forms.
                    const bands = await page.locator('#helpBands tr').evaluateAll((rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
                    assert.deepEqual(bands[0], [texts.zones.inactive, '0 – 10', '0 – 20']);
                    assert.deepEqual(bands[2], [texts.zones.analgesia, '50 – 150', '100 – 300']);
                    assert.deepEqual(bands[6], [texts.zones.excessive, '≥ 1000', '≥ 2000']);

                    // The only control inside is the close button: Tab stays on it.
                    assert.equal(await focusedId(page), 'btnCloseHelp');
                    await page.keyboard.press('Tab');
                    assert.equal(await focusedId(page), 'btnCloseHelp');
                    await page.keyboard.press('Shift+Tab');
                    assert.equal(await focusedId(page), 'btnCloseHelp');

                    await page.keyboard.press('Escape');
                    await waitShown(page, 'modalHelp', false);
                    assert.deepEqual(await dialogState(page, 'modalHelp'), { shown: false, inert: true, hidden: 'true', focusInside: false });
                    assert.equal(await focusedId(page), 'bolusMg:3');
                },
                { storage: { zavrek_lang: lang } },
            );
        });
    }

    test('the button opens it too, the close button closes it and gives the focus back to the button', async () => {
        await withWorkspace(suite, async (page) => {
            await page.click('#btnHelp');
            await waitShown(page, 'modalHelp', true);
            await page.click('#btnCloseHelp');
            await waitShown(page, 'modalHelp', false);
            assert.equal(await focusedId(page), 'btnHelp');
        });
    });

    test('F1 over the open calculator leaves it alone', async () => {
        await withWorkspace(suite, async (page) => {
            await page.click('#btnOpenCalc');
            await waitShown(page, 'modalCalc', true);
            await page.keyboard.press('F1');
            await page.waitForTimeout(300);
            assert.equal((await dialogState(page, 'modalHelp')).shown, false);
            assert.equal(await focusedId(page), 'calcWeight');
        });
    });

    test('the help follows a change of language', async () => {
        await withWorkspace(suite, async (page) => {
            await page.selectOption('#selectLang', 'en');
            await page.waitForFunction(() => document.documentElement.lang === 'en');
            await page.keyboard.press('F1');
            await waitShown(page, 'modalHelp', true);
            assert.equal(await page.getByRole('dialog').getAttribute('aria-labelledby'), 'helpTitle');
            assert.equal(await page.textContent('#helpTitle'), 'Help');
            assert.equal(await page.locator('#helpBands tr').first().locator('td').first().textContent(), 'Inactive');
        });
    });
});

describe('about', () => {
    for (const lang of LANGS) {
        test(`${lang}: name, version, the MIT licence, the libraries and the three sources`, async () => {
            const texts = catalogue(lang);
            await withWorkspace(
                suite,
                async (page) => {
                    await page.click('#btnAbout');
                    await waitShown(page, 'modalAbout', true);
                    assert.equal(await focusedId(page), 'btnCloseAbout');
                    const dialog = page.getByRole('dialog', { name: texts.about.title, exact: true });
                    const shown = await dialog.innerText();
                    assert.ok(shown.includes('Zavrek'));
                    assert.ok(shown.includes(texts.about.version.replace('{version}', '1.0.0')), shown);
                    assert.ok(shown.includes(texts.about.licence) && texts.about.licence.includes('MIT'));
                    for (const library of ['Chart.js 4.4.1 — MIT', 'chartjs-plugin-annotation 3.0.1 — MIT', 'chartjs-plugin-zoom 2.2.0 — MIT']) {
                        assert.ok(shown.includes(library), library);
                    }
                    const sources = await page.locator('#aboutSources li').allTextContents();
                    assert.equal(sources.length, 3);
                    assert.match(sources[0], /^Domino \(1982\)\. Domino et al\. Anesthesia & Analgesia, 1982\. /);
                    assert.match(sources[1], /^Clements \(1981\)\. Clements et al\. British Journal of Anaesthesia, 1981\. /);
                    assert.match(sources[2], /^Kamp \(2020\)\. Kamp et al\. Pharmacokinetics of ketamine .* British Journal of Anaesthesia, 2020; 125: 750\. doi:10\.1016\/j\.bja\.2020\.06\.067$/);
                    assert.ok(sources[0].endsWith(texts.about.unconfirmed));

                    await page.keyboard.press('Escape');
                    await waitShown(page, 'modalAbout', false);
                    assert.equal(await focusedId(page), 'btnAbout');
                },
                { storage: { zavrek_lang: lang } },
            );
        });
    }
});
