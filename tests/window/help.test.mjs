// The real window: F1 opens the help in each language and Escape closes it;
// About names the licence and the three sources; with GTK's animations turned
// off in the profile's own settings a change of dose reaches the screen in
// one frame (and with them on it still animates); the high-contrast theme,
// chosen by keys, passes axe-core in each language.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { clickElement, focusReaches as focusWithin, makeProfile, openZavrek, pressKeys, sleep, typeText, waitFor } from './harness.mjs';

const bolus = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;
// Up to 15 s for the focus to arrive, as these tests have always waited.
const focusReaches = (page, expected) => focusWithin(page, expected, 15000);

const catalogue = (lang) => JSON.parse(readFileSync(new URL(`../../frontend/locales/${lang}.json`, import.meta.url), 'utf8'));

// Shown (opaque, reachable) or hidden (inert), once any fade is over.
const dialogShown = (page, id) =>
    page.evaluate(`(() => {
        const modal = document.getElementById(${JSON.stringify(id)});
        if (modal.getAnimations().length > 0) return null;
        return getComputedStyle(modal).opacity === '1' && !modal.inert;
    })()`);

async function dialogReaches(page, id, shown) {
    await waitFor(`${id} ${shown ? 'shown' : 'hidden'}`, async () => ((await dialogShown(page, id)) === shown ? true : undefined));
}

async function openWorkspace(t, options) {
    const profile = await makeProfile(t);
    if (options?.gtkSettings) {
        // GTK's own settings, in the profile's configuration folder, as a
        // user who changed them in the desktop's settings has them.
        await mkdir(path.join(profile.configHome, 'gtk-4.0'), { recursive: true });
        await writeFile(path.join(profile.configHome, 'gtk-4.0', 'settings.ini'), `[Settings]\n${options.gtkSettings.join('\n')}\n`);
    }
    const opened = await openZavrek(t, profile, { env: options?.env });
    await waitFor('the first simulation', async () => ((await opened.page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    return opened;
}

// A selector of the header chosen by keys: a click on its icon gives it the
// focus (its label's), then arrow keys step through its choices.
async function chooseByKeys(window, page, selectId, key, presses, expected) {
    await clickElement(window, page, `label:has(#${selectId}) > span`);
    await focusReaches(page, selectId);
    for (let i = 0; i < presses; i++) {
        await pressKeys(window, key);
    }
    await waitFor(`${selectId} on ${expected}`, async () =>
        (await page.evaluate(`document.getElementById(${JSON.stringify(selectId)}).value`)) === expected ? true : undefined,
    );
}

// From the English start, each language in turn, chosen on the selector by
// arrow keys: [key, presses, language].
const LANGUAGE_STEPS = [
    [null, 0, 'en'],
    ['Down', 1, 'cn'],
    ['Up', 2, 'fr'],
];

async function useLanguage(window, page, key, presses, lang) {
    await chooseByKeys(window, page, 'selectLang', key, presses, lang);
    await waitFor(`the page in ${lang}`, async () => ((await page.evaluate('document.documentElement.lang')) === lang ? true : undefined));
}

test('F1 opens the help in each language, Escape closes it and gives the focus back', async (t) => {
    // C.UTF-8 reads as English.
    const { window, page } = await openWorkspace(t);
    for (const [key, presses, lang] of LANGUAGE_STEPS) {
        if (key) {
            await useLanguage(window, page, key, presses, lang);
        }
        await clickElement(window, page, bolus(4));
        await focusReaches(page, 'bolusMg:4');
        await pressKeys(window, 'F1');
        await dialogReaches(page, 'modalHelp', true);
        await focusReaches(page, 'btnCloseHelp');
        const texts = catalogue(lang);
        assert.equal(await page.evaluate("document.getElementById('helpTitle').textContent"), texts.help.title, lang);
        const shown = await page.evaluate("document.querySelector('#modalHelp [role=dialog]').innerText");
        assert.ok(shown.includes(texts.help.doses_rule), `${lang}: the rule of the rates`);
        assert.ok(shown.includes(texts.zones.narcosis), `${lang}: the bands`);
        await pressKeys(window, 'Escape');
        await dialogReaches(page, 'modalHelp', false);
        await focusReaches(page, 'bolusMg:4');
    }
});

test('About names the MIT licence and the source of each model', async (t) => {
    const { window, page } = await openWorkspace(t);
    await clickElement(window, page, '#btnAbout');
    await dialogReaches(page, 'modalAbout', true);
    const shown = await page.evaluate("document.querySelector('#modalAbout [role=dialog]').innerText");
    assert.match(shown, /released under the MIT licence/);
    assert.match(shown, /Chart\.js 4\.4\.1 — MIT/);
    assert.match(shown, /Domino et al\. Anesthesia & Analgesia, 1982/);
    assert.match(shown, /Clements et al\. British Journal of Anaesthesia, 1981/);
    assert.match(shown, /Kamp et al\. Pharmacokinetics of ketamine and its major metabolites .*British Journal of Anaesthesia, 2020; 125: 750/s);
    await pressKeys(window, 'Escape');
    await dialogReaches(page, 'modalAbout', false);
    await focusReaches(page, 'btnAbout');
});

// Reads the chart at every frame after Ctrl+Z takes back the second of two
// boluses: whether an animation runs, and whether every point is drawn where
// its value puts it. Frames from the first changed one on, at least 30 and a
// second and a half of them.
async function framesOfAnUndo(window, page) {
    for (const [idx, dose] of [
        [2, '35'],
        [6, '20'],
    ]) {
        await clickElement(window, page, bolus(idx));
        await focusReaches(page, `bolusMg:${idx}`);
        await typeText(window, dose);
    }
    await pressKeys(window, 'Tab');
    await waitFor('the two boluses in the table', async () =>
        (await page.evaluate("[...document.querySelectorAll('#dataTableBody tr')].map((row) => row.cells[1].textContent).slice(2, 7).join()")) === '35,-,-,-,20'
            ? true
            : undefined,
    );
    await sleep(2000);
    await page.evaluate(`(() => {
        const chart = Chart.getChart('pkChart');
        const snapshot = () => JSON.stringify(chart.data.datasets.map((dataset) => dataset.data));
        const settled = () => chart.data.datasets.every((dataset, i) =>
            chart.getDatasetMeta(i).data.every((point, j) => Math.abs(point.y - chart.scales.y.getPixelForValue(dataset.data[j])) < 0.5));
        const start = snapshot();
        const frames = [];
        let changedAt = null;
        window.motionFrames = null;
        const tick = (now) => {
            if (changedAt === null && snapshot() !== start) changedAt = now;
            if (changedAt !== null) frames.push({ running: Chart.animator.running(chart), settled: settled() });
            if (changedAt !== null && frames.length >= 30 && now - changedAt >= 1500) window.motionFrames = frames;
            else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
        return true;
    })()`);
    await pressKeys(window, 'ctrl+z');
    return waitFor('the frames after the undo', () => page.evaluate('window.motionFrames'), { timeoutMs: 60000 });
}

test('GTK animations off: the page is told, and an undone dose reaches the screen in one frame', async (t) => {
    const { window, page } = await openWorkspace(t, { gtkSettings: ['gtk-enable-animations=0'] });
    assert.equal(await page.evaluate("matchMedia('(prefers-reduced-motion: reduce)').matches"), true);
    const frames = await framesOfAnUndo(window, page);
    assert.deepEqual(
        frames.filter((frame) => frame.running || !frame.settled),
        [],
        `every frame still and in place (${frames.length} frames)`,
    );
    assert.equal(await page.evaluate("getComputedStyle(document.getElementById('modalHelp')).transitionDuration"), '0s');
});

test('GTK animations as the desktop has them by default: the same undo animates', async (t) => {
    const { window, page } = await openWorkspace(t);
    assert.equal(await page.evaluate("matchMedia('(prefers-reduced-motion: reduce)').matches"), false);
    const frames = await framesOfAnUndo(window, page);
    assert.ok(
        frames.some((frame) => frame.running && !frame.settled),
        `some frame shows the curves on their way (${frames.length} frames)`,
    );
});

test('a desktop in GTK\'s high-contrast theme gets the high-contrast theme at the first start, and the selector still chooses another', async (t) => {
    const { window, page } = await openWorkspace(t, { gtkSettings: ['gtk-theme-name=HighContrast'] });
    assert.equal(await page.evaluate("matchMedia('(prefers-contrast: more)').matches"), true);
    assert.equal(await page.evaluate("matchMedia('(prefers-contrast: less)').matches"), false);
    assert.equal(await page.evaluate("document.documentElement.getAttribute('data-theme')"), 'contrast');
    assert.equal(await page.evaluate("document.getElementById('selectTheme').value"), 'contrast');
    // High contrast, then (wrapping no further) Monokai, chosen by keys.
    await chooseByKeys(window, page, 'selectTheme', 'Up', 1, 'monokai');
    assert.equal(await page.evaluate("document.documentElement.getAttribute('data-theme')"), 'monokai');
});

test('a desktop in its default theme starts dark', async (t) => {
    const { page } = await openWorkspace(t);
    assert.equal(await page.evaluate("matchMedia('(prefers-contrast: more)').matches"), false);
    assert.equal(await page.evaluate("document.documentElement.getAttribute('data-theme')"), 'dark');
});

const axeSource = readFileSync(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');

test('the high-contrast theme, chosen by keys, passes axe-core in each language', async (t) => {
    const { window, page } = await openWorkspace(t);
    // Dark, light, Monokai, then high contrast.
    await chooseByKeys(window, page, 'selectTheme', 'Down', 3, 'contrast');
    assert.equal(await page.evaluate("document.documentElement.getAttribute('data-theme')"), 'contrast');
    // The inspector's socket takes axe-core's source in pieces only.
    await page.evaluate("(window.axeSource = '', true)");
    for (let at = 0; at < axeSource.length; at += 50000) {
        await page.evaluate(`(window.axeSource += ${JSON.stringify(axeSource.slice(at, at + 50000))}, true)`);
    }
    assert.equal(await page.evaluate('((0, eval)(window.axeSource), typeof axe.run)', 30000), 'function');
    for (const [key, presses, lang] of LANGUAGE_STEPS) {
        if (key) {
            await useLanguage(window, page, key, presses, lang);
        }
        const findings = await page.evaluate(
            `axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] } })
                .then((results) => results.violations.flatMap((violation) => violation.nodes.map((node) => violation.id + ': ' + node.target.join(' '))))`,
            120000,
        );
        // Not about colour: "cn" is no valid language tag.
        const accepted = lang === 'cn' ? ['html-lang-valid: html'] : [];
        assert.deepEqual(
            findings.filter((finding) => !accepted.includes(finding)),
            [],
            lang,
        );
    }
});
