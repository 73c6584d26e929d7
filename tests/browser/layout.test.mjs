// What fits where at the default window size, in every language: the toolbar
// on one line, headings and captions whole, the control table's header row
// pinned over its rows, and the band names readable over the curves.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { LANGUAGES } from '../../frontend/js/text/languages.js';
import { bolusField, rateField, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const LANGS = LANGUAGES.map((language) => language.code);

async function useLanguage(page, lang) {
    await page.selectOption('#selectLang', lang);
    await page.waitForFunction((code) => document.documentElement.lang === code, lang);
}

describe('header at 1280 px', () => {
    for (const lang of LANGS) {
        test(`${lang}: the toolbar is one line; a button without its text is named by it`, async () => {
            await withWorkspace(suite, async (page) => {
                await useLanguage(page, lang);
                const toolbar = await page.evaluate(() => {
                    const bar = document.getElementById('toolbar');
                    const shown = [...bar.children].filter((child) => child.getClientRects().length > 0);
                    const lineHeight = Math.max(...shown.map((child) => child.getBoundingClientRect().height));
                    const buttons = [...bar.querySelectorAll('button')].map((button) => {
                        const label = button.querySelector('.btn-label');
                        return {
                            id: button.id,
                            text: label ? label.textContent.trim() : '',
                            textShown: Boolean(label) && label.getClientRects().length > 0,
                            name: button.getAttribute('aria-label'),
                            title: button.getAttribute('title') || '',
                        };
                    });
                    return { height: bar.getBoundingClientRect().height, lineHeight, buttons };
                });
                assert.ok(toolbar.height <= toolbar.lineHeight + 1, `one line: ${toolbar.height} px for buttons ${toolbar.lineHeight} px high`);
                for (const button of toolbar.buttons) {
                    if (!button.text) continue;
                    assert.equal(button.name, button.text, `${button.id}: its accessible name is its text`);
                    if (!button.textShown) {
                        assert.ok(button.title.startsWith(button.text), `${button.id}: its tooltip names it (${button.title})`);
                    }
                }
            });
        });
    }

    test('a wide window shows the texts again, with the shortcuts as tooltips', async () => {
        await withWorkspace(suite, async (page) => {
            await page.setViewportSize({ width: 1920, height: 900 });
            await page.waitForFunction(() => !document.getElementById('headerRow').classList.contains('toolbar-compact'));
            assert.equal(await page.getAttribute('#btnSaveCase', 'title'), 'Ctrl+S');
            assert.equal(await page.locator('#btnSaveCase .btn-label').isVisible(), true);
        });
    });
});

describe('sidebar captions at 1280 px', () => {
    for (const lang of LANGS) {
        test(`${lang}: no word of the models heading is broken, no resolution caption is cut`, async () => {
            await withWorkspace(suite, async (page) => {
                await useLanguage(page, lang);
                const found = await page.evaluate(() => {
                    const heading = document.querySelector('[data-i18n="models.title"]');
                    const text = heading.firstChild;
                    const broken = [];
                    for (const match of text.data.matchAll(/\S+/g)) {
                        const range = document.createRange();
                        range.setStart(text, match.index);
                        range.setEnd(text, match.index + match[0].length);
                        if (range.getClientRects().length > 1) broken.push(match[0]);
                    }
                    const cut = ['timer_label', 'timespan_label']
                        .map((key) => document.querySelector(`[data-i18n="patient.${key}"]`))
                        .filter((label) => label.scrollWidth > label.clientWidth || label.scrollHeight > label.clientHeight)
                        .map((label) => label.textContent);
                    const fields = ['timerInput', 'timespanInput'].map((id) => document.getElementById(id).getBoundingClientRect().top);
                    return { broken, cut, fields };
                });
                assert.deepEqual(found.broken, []);
                assert.deepEqual(found.cut, []);
                assert.equal(found.fields[0], found.fields[1], 'the two fields stay side by side');
            });
        });
    }
});

describe('control table', () => {
    test('scrolled, its header row sits flush at the top and no row shows through it', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                await page.click('details > summary');
                const region = page.locator('[role="region"][aria-labelledby="tableSummaryTitle"]');
                await region.hover();
                await page.mouse.wheel(0, 400);
                await page.waitForFunction(() => document.querySelector('[aria-labelledby="tableSummaryTitle"]').scrollTop > 100);
                const place = await page.evaluate(() => {
                    const scroller = document.querySelector('[aria-labelledby="tableSummaryTitle"]');
                    const head = scroller.querySelector('thead');
                    const top = scroller.getBoundingClientRect().top + scroller.clientTop;
                    // Probing the header's colour: a canvas paints it as the
                    // engine composites it, over whatever lies beneath.
                    const styles = getComputedStyle(head);
                    return { head: head.getBoundingClientRect().top, top, image: styles.backgroundImage, color: styles.backgroundColor };
                });
                assert.ok(Math.abs(place.head - place.top) < 1, `flush: ${place.head} against ${place.top}`);
                // What shows at the header's place is the header: the element
                // at its top edge is one of its cells, not a row beneath.
                const atTop = await page.evaluate(() => {
                    const scroller = document.querySelector('[aria-labelledby="tableSummaryTitle"]');
                    const box = scroller.querySelector('thead').getBoundingClientRect();
                    return document.elementFromPoint(box.left + 10, box.top + 1).closest('thead') !== null;
                });
                assert.equal(atTop, true);
                // Opaque: its colour ends with a solid layer.
                assert.match(place.color, /^rgb\(/, `a solid last layer: ${place.color}`);
            },
            { storage: { zavrek_theme: 'dark' } },
        );
    });
});

// The pure white pixels in a window around the narcosis band's name on the
// chart's own canvas: the letters, white on that band's blue.
function namePixels() {
    const chart = Chart.getChart('pkChart');
    const box = Object.values(chart.options.plugins.annotation.annotations).find((b) => b.label.content === 'Narcose');
    const y = chart.scales.y;
    const ratio = chart.currentDevicePixelRatio;
    const centreX = (chart.chartArea.left + chart.chartArea.right) / 2;
    const centreY = (y.getPixelForValue(box.yMin) + y.getPixelForValue(box.yMax)) / 2 + (box.label.yAdjust || 0);
    const left = Math.round((centreX - 60) * ratio);
    const top = Math.round((centreY - 12) * ratio);
    const width = Math.round(120 * ratio);
    const height = Math.round(24 * ratio);
    const { data } = chart.ctx.getImageData(left, top, width, height);
    const white = [];
    for (let p = 0; p < width * height; p++) {
        if (data[p * 4] === 255 && data[p * 4 + 1] === 255 && data[p * 4 + 2] === 255) white.push(p);
    }
    return { shown: box.label.display, white };
}

describe('band names', () => {
    test('after a bolus and an infusion whose curves cross the name, every letter still shows', async () => {
        await withWorkspace(suite, async (page) => {
            // 50 mg then 1.5 mg/kg/h: the three curves pass through the
            // narcosis band at the middle of the timeline, where its name is.
            await typeInto(page, bolusField(0), '50');
            await typeInto(page, rateField(1), '1,5');
            await page.waitForTimeout(1300);
            const withCurves = await page.evaluate(namePixels);
            assert.equal(withCurves.shown, true);
            // The same name with the curves hidden from the legend, as a user
            // would: the letters alone.
            for (let i = 0; i < 3; i++) {
                const hit = await page.evaluate((index) => {
                    const chart = Chart.getChart('pkChart');
                    const canvas = chart.canvas.getBoundingClientRect();
                    const item = chart.legend.legendHitBoxes[index];
                    return { x: canvas.left + item.left + item.width / 2, y: canvas.top + item.top + item.height / 2 };
                }, i);
                await page.mouse.click(hit.x, hit.y);
            }
            await page.waitForTimeout(1300);
            const alone = await page.evaluate(namePixels);
            assert.equal(alone.shown, true);
            assert.ok(alone.white.length > 40, `the name is drawn: ${alone.white.length} pixels`);
            const kept = new Set(withCurves.white);
            const hidden = alone.white.filter((p) => !kept.has(p));
            assert.deepEqual(hidden, [], 'no letter pixel is covered by a curve');
        });
    });
});
