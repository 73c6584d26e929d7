// A rate entered at a point acts over the interval that ends there: every
// rate field says which, entered or carried, to the pointer and to assistive
// technology; the schedule strip says it under the pointer; the help says how
// an infusion is stopped, with one worked example.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, rateField, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const described = (page, selector) =>
    page.evaluate((s) => {
        const field = document.querySelector(s);
        return [field.title, field.getAttribute('aria-description')];
    }, selector);

// The accessible description as Chromium computes it for assistive technology.
async function accessibleDescription(page, selector) {
    const session = await page.context().newCDPSession(page);
    try {
        const { root } = await session.send('DOM.getDocument', { depth: -1 });
        const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector });
        const { nodes } = await session.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
        return nodes[0].description?.value;
    } finally {
        await session.detach();
    }
}

describe('every rate field names the interval it acts over', () => {
    // [locale, interval, field index, text]
    const cases = [
        ['en-GB', 5, 24, 'acts from 115 to 120 min'],
        ['en-GB', 5, 1, 'acts from 0 to 5 min'],
        ['en-GB', 5, 0, 'acts over no interval: the first point only carries its rate on to the next'],
        ['fr-FR', 5, 60, 'agit de 295 à 300 min'],
        ['fr-FR', 1, 3, 'agit de 2 à 3 min'],
        ['zh-CN', 10, 2, '作用于 10 至 20 分钟'],
    ];
    for (const [locale, interval, index, text] of cases) {
        test(`${locale}, every ${interval} min, point ${index}: "${text}", entered or carried`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    if (interval !== 5) {
                        await typeInto(page, '#timerInput', String(interval));
                        await page.keyboard.press('Enter');
                    }
                    assert.deepEqual(await described(page, rateField(index)), [text, text], 'carried');
                    await typeInto(page, rateField(index), '0,3');
                    await page.keyboard.press('Tab');
                    assert.deepEqual(await described(page, rateField(index)), [text, text], 'entered');
                    assert.equal(await accessibleDescription(page, rateField(index)), text);
                },
                { locale, storage: { zavrek_lang: { 'en-GB': 'en', 'fr-FR': 'fr', 'zh-CN': 'cn' }[locale] } },
            );
        });
    }
});

describe('the schedule strip under the pointer', () => {
    test('names the rate with the interval it acts over, and a bolus at its own minute', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                await typeInto(page, bolusField(0), '35');
                await typeInto(page, rateField(4), '0.5');
                await typeInto(page, rateField(8), '0');
                await page.focus('#patientName');
                const strip = page.locator('#scheduleStrip');
                await strip.scrollIntoViewIfNeeded();
                // Where the chart puts its points, the strip's pixels are the chart's.
                const pixelOf = (value) => page.evaluate((v) => Chart.getChart('pkChart').scales.x.getPixelForValue(v), value);
                const box = await strip.boundingBox();
                const titleAt = async (value) => {
                    await page.mouse.move(box.x + (await pixelOf(value)), box.y + box.height / 2);
                    return strip.getAttribute('title');
                };
                assert.equal(await titleAt(3.5), '0.5 mg / kg / h, from 15 to 20 min');
                assert.equal(await titleAt(6.5), '0.5 mg / kg / h, from 30 to 35 min');
                assert.equal(await titleAt(7.5), '', 'the 0 at 40 min stops it from 35 min on');
                assert.equal(await titleAt(0.1), 'Bolus of 35 mg at 0 min');
                assert.equal(await titleAt(2.5), '', 'nothing given from 10 to 15 min');
            },
            { locale: 'en-GB', storage: { zavrek_lang: 'en' } },
        );
    });
});

describe('help on stopping an infusion', () => {
    // [language, the example, the old contradicting advice]
    const cases = [
        ['fr', 'Exemple : 0,25 mg/kg/h de 0 à 120 min : saisissez le débit à 5 min (ou à 0 min) et 0 à 125 min.', 'au point où elle s\'arrête'],
        ['en', 'Example: 0.25 mg/kg/h from 0 to 120 min: enter the rate at 5 min (or 0 min) and 0 at 125 min.', 'at the point where it stops'],
        ['cn', '例如：0 至 120 分钟输注 0.25 mg/kg/h：在 5 分钟（或 0 分钟）处输入该速率，并在 125 分钟处输入 0。', '在停止的时间点输入 0'],
    ];
    for (const [lang, example, contradiction] of cases) {
        test(`${lang}: one worked example, and no word of a 0 at the point where it stops`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    await page.keyboard.press('F1');
                    await page.waitForFunction(() => getComputedStyle(document.getElementById('modalHelp')).opacity === '1');
                    const text = await page.locator('#modalHelp').innerText();
                    assert.ok(text.includes(example), example);
                    assert.ok(!text.includes(contradiction), contradiction);
                },
                { storage: { zavrek_lang: lang } },
            );
        });
    }
});
