// The high-contrast theme: axe-core finds nothing in it, in any language, on
// the workspace with its notices and in every dialog, without the colour
// exceptions the other themes are allowed; it is chosen at the first start
// when the desktop asks for more contrast, and remembered like the others.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import AxeBuilder from '@axe-core/playwright';

import { startSuite, waitForApp } from './harness.mjs';
import { LANGUAGES } from '../../frontend/js/text/languages.js';
import { bolusField, chartState, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite?.stop();
});

const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];

// Every finding as "rule: target". The one accepted is not about colour:
// "cn", the Chinese page's language code, is no valid language tag.
async function findings(page, lang) {
    const results = await new AxeBuilder({ page }).withTags(TAGS).analyze();
    return results.violations.flatMap((violation) =>
        violation.nodes
            .filter((node) => !(violation.id === 'html-lang-valid' && lang === 'cn' && node.target.join(' ') === 'html'))
            .map((node) => `${violation.id}: ${node.target.join(' ')} (${node.failureSummary?.split('\n')[1]?.trim()})`),
    );
}

async function openDialog(page, button, modal) {
    await page.click(button);
    await page.waitForFunction((id) => getComputedStyle(document.getElementById(id)).opacity === '1', modal);
}

async function closeDialog(page, modal) {
    await page.keyboard.press('Escape');
    await page.waitForFunction((id) => getComputedStyle(document.getElementById(id)).opacity === '0', modal);
}

describe('axe-core finds nothing in the high-contrast theme', () => {
    for (const { code: lang } of LANGUAGES) {
        test(`${lang}: workspace with doses and their notices, open table, calculator, help, about`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    assert.equal(await page.getAttribute('html', 'data-theme'), 'contrast');
                    // A high bolus (named in amber) and a dose that is none (in red).
                    await typeInto(page, bolusField(1), '500');
                    await typeInto(page, bolusField(3), '20000');
                    await page.click('details summary');
                    assert.deepEqual(await findings(page, lang), [], 'workspace');
                    for (const [button, modal] of [
                        ['#btnOpenCalc', 'modalCalc'],
                        ['#btnHelp', 'modalHelp'],
                        ['#btnAbout', 'modalAbout'],
                    ]) {
                        await openDialog(page, button, modal);
                        assert.deepEqual(await findings(page, lang), [], modal);
                        await closeDialog(page, modal);
                    }
                },
                { storage: { zavrek_theme: 'contrast', zavrek_lang: lang } },
            );
        });
    }
});

describe('chosen, remembered, and the first start', () => {
    test('chosen from the selector, it recolours the chart, tick labels included, and is back after a restart', async () => {
        const { page, context } = await suite.open({ storage: { zavrek_lang: 'en' } });
        try {
            assert.equal(await page.locator('#selectTheme option[value="contrast"]').textContent(), 'High contrast');
            await page.selectOption('#selectTheme', 'contrast');
            await page.reload();
            await waitForApp(page);
            assert.equal(await page.getAttribute('html', 'data-theme'), 'contrast');
            assert.equal(await page.inputValue('#selectTheme'), 'contrast');
            assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(0, 0, 0)');
            const { colors } = await chartState(page);
            assert.deepEqual(colors, {
                yTitle: '#ffffff',
                yGrid: 'rgba(255, 255, 255, 0.45)',
                xTitle: '#ffffff',
                xGrid: 'rgba(255, 255, 255, 0.45)',
                legend: '#ffffff',
                ticks: '#ffffff',
            });
            // The keyboard's focus shows as a yellow ring against the black.
            await page.locator('#selectLang').focus();
            await page.keyboard.press('Tab');
            // The button eases its colours in; the ring is read once it is still.
            await page.waitForFunction(() => document.activeElement.getAnimations().length === 0);
            assert.deepEqual(
                await page.evaluate(() => {
                    const style = getComputedStyle(document.activeElement);
                    return [style.outlineStyle, style.outlineColor];
                }),
                ['solid', 'rgb(255, 255, 0)'],
            );
            // Back to another theme, the tick labels take the library's grey again.
            await page.selectOption('#selectTheme', 'light');
            assert.equal((await chartState(page)).colors.ticks, '#666');
        } finally {
            await context.close();
        }
    });

    const firstStarts = [
        // [what the desktop asks for, what was stored, the theme in force]
        ['more', undefined, 'contrast'],
        ['no-preference', undefined, 'dark'],
        ['more', 'dark', 'dark'],
        ['more', 'monokai', 'monokai'],
    ];
    for (const [contrast, stored, expected] of firstStarts) {
        test(`the desktop asking for ${contrast} contrast, ${stored ?? 'nothing'} stored: ${expected}`, async () => {
            const storage = stored ? { zavrek_theme: stored } : undefined;
            const { page, context } = await suite.open({ storage, media: { contrast } });
            try {
                assert.equal(await page.getAttribute('html', 'data-theme'), expected);
                assert.equal(await page.inputValue('#selectTheme'), expected);
                assert.equal(await page.evaluate(() => localStorage.getItem('zavrek_theme')), expected);
            } finally {
                await context.close();
            }
        });
    }

    test('a theme chosen after a first start in high contrast stays chosen', async () => {
        const { page, context } = await suite.open({ media: { contrast: 'more' } });
        try {
            assert.equal(await page.getAttribute('html', 'data-theme'), 'contrast');
            await page.selectOption('#selectTheme', 'light');
            await page.reload();
            await waitForApp(page);
            assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
        } finally {
            await context.close();
        }
    });
});
