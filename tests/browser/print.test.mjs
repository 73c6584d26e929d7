// The printed report as the user gets it: the case typed in, Ctrl+P or the
// print button, then the page printed to PDF at A4 and US Letter and read back
// with poppler (text per page, fonts, and a raster of the first page). And the
// chart image: its PNG bytes as the save picker receives them.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

import { startSuite } from './harness.mjs';
import { bolusField, rateField, setResolution, typeInto, withWorkspace } from './workspace.mjs';
import { pdfPages, pdfText, printToPdf, run } from './printed_pdf.mjs';

let suite;
let scratch;
before(async () => {
    suite = await startSuite();
    scratch = await mkdtemp(path.join(os.tmpdir(), 'zavrek-print-'));
});
after(async () => {
    await suite?.stop();
    if (scratch) await rm(scratch, { recursive: true, force: true });
});

// The page's print command is replaced by one that notes it was called and
// how many table rows the report then held; the PDF is made by the test.
function stubPrint() {
    window.__prints = [];
    window.print = () => window.__prints.push(document.querySelectorAll('#printReport .pr-control tbody tr').length);
}

// A schedule typed as a user would: a name, a weight, boluses and rates.
const ENTRIES = [
    { idx: 0, bolus: '35' },
    { idx: 1, rate: '0,5' },
    { idx: 3, bolus: '10', rate: '0.25' },
    { idx: 12, rate: '0' },
];

async function typeCase(page, { count = 60, name = 'Réveil Été' } = {}) {
    if (count !== 60) await setResolution(page, 5, count);
    await typeInto(page, '#patientName', name);
    await typeInto(page, '#patientWeight', '72.5');
    for (const { idx, bolus, rate } of ENTRIES) {
        if (bolus) await typeInto(page, bolusField(idx), bolus);
        if (rate) await typeInto(page, rateField(idx), rate);
    }
    // The last field's change commits on leaving it.
    await page.locator('#patientName').focus();
}

// The control table on screen, as the cells a user reads there.
async function screenTableRows(page) {
    return page.evaluate(() =>
        [...document.querySelectorAll('#dataTableBody tr')].map((row) => [...row.cells].map((cell) => cell.textContent)),
    );
}

function escape(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// One line of a PDF table: the cells in order, separated by blanks.
function lineOf(cells) {
    return new RegExp(`^\\s*${cells.map(escape).join('\\s+')}\\s*$`, 'm');
}

// The first page as raw RGB (PPM) at a low resolution.
async function firstPageRaster(file) {
    const base = path.join(scratch, `${path.basename(file, '.pdf')}-p1`);
    await run('pdftoppm', ['-r', '40', '-f', '1', '-l', '1', '-singlefile', file, base]);
    const data = await readFile(`${base}.ppm`);
    const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(data.subarray(0, 40).toString('latin1'));
    return { width: Number(header[1]), height: Number(header[2]), pixels: data.subarray(header[0].length) };
}

// Share of pixels that are clearly coloured (not white, grey or black): the
// chart's zone bands and curves, which no other part of the report has.
function colouredShare({ pixels }) {
    let coloured = 0;
    const count = pixels.length / 3;
    for (let i = 0; i < pixels.length; i += 3) {
        const r = pixels[i];
        const g = pixels[i + 1];
        const b = pixels[i + 2];
        if (Math.max(r, g, b) - Math.min(r, g, b) > 40) coloured++;
    }
    return coloured / count;
}

// The fonts the engine used to draw the text of the first element matching
// each selector, with the number of glyphs each font drew.
async function platformFonts(page, selectors) {
    const session = await page.context().newCDPSession(page);
    try {
        await session.send('DOM.enable');
        await session.send('CSS.enable');
        const { root } = await session.send('DOM.getDocument', { depth: -1 });
        const found = {};
        for (const selector of selectors) {
            const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector });
            found[selector] = nodeId ? (await session.send('CSS.getPlatformFontsForNode', { nodeId })).fonts : [];
        }
        return found;
    } finally {
        await session.detach();
    }
}

const TABLE_HEADERS_FR = ['Temps', 'Bolus (mg)', 'Perf. Active', 'Domino (ng/mL)', 'Clements (ng/mL)', 'Kamp (ng/mL)'];
const SCHEDULE_FR = [
    ['0 min', '35', '-'],
    ['0–10 min', '-', '0.5', 'mg / kg / h'],
    ['10–55 min', '-', '0.25', 'mg / kg / h'],
    ['15 min', '10', '-'],
];
// A schedule line: a bolus at its minute, or the interval a rate acts over.
const SCHEDULE_LINE = /^\s*\d+(–\d+)? min\s/gm;

async function checkReport(file, { rows, pages }) {
    assert.equal(await pdfPages(file), pages, 'pages');
    const first = await pdfText(file, 1);
    assert.match(first, /Zavrek v1\.0\.0/);
    assert.match(first, /Rapport de simulation/);
    assert.match(first, /Imprimé le \d{1,2} \S+ 20\d\d/);
    assert.match(first, /Nom du patient:\s+Réveil Été/);
    assert.match(first, /Poids du patient \(kg\):\s+72\.5/);
    assert.match(first, /Unité de perfusion continue:\s+mg \/ kg \/ h/);
    assert.match(first, /Forme du médicament:\s+ESKETAMINE/);
    assert.match(first, lineOf(['Temps', 'Bolus (mg)', 'Débit', 'Unité']));
    for (const line of SCHEDULE_FR) assert.match(first, lineOf(line), line.join(' '));
    // Only the boluses and the intervals rates act over: four schedule lines,
    // the stop ending the second rate's, no table row yet.
    assert.equal((first.match(SCHEDULE_LINE) || []).length, SCHEDULE_FR.length);
    assert.ok(colouredShare(await firstPageRaster(file)) > 0.05, 'the chart is drawn on the first page');

    // The table: every row once, in order, its header on every page it spans.
    const tablePages = [];
    for (let n = 2; n <= pages; n++) tablePages.push(await pdfText(file, n));
    let nextRow = 0;
    for (const text of tablePages) {
        assert.match(text, lineOf(TABLE_HEADERS_FR), 'the header repeats on each page');
        for (const line of text.split('\n')) {
            if (/^\s*\d+ min\s/.test(line)) {
                assert.match(line, lineOf(rows[nextRow]), `row ${nextRow}`);
                nextRow++;
            }
        }
    }
    assert.equal(nextRow, rows.length, 'every row of the control table is printed');
    const last = tablePages.at(-1);
    assert.match(last.replace(/\s+/g, ' '), /Les concentrations sont des prédictions de modèles pharmacocinétiques/);
    await checkFiling(file, { pages, ...FILING.fr, name: 'Réveil Été', weight: '72.5 kg' });
}

// What lets a page be filed on its own, per language: the running header and
// the page count on every page, the signature line on the last one, and the
// PDF's title.
const FILING = {
    fr: { title: 'Rapport de simulation', date: /Imprimé le \d{1,2} \S+ 20\d\d/, pageOf: (n, m) => `Page ${n} sur ${m}`, signature: 'Clinicien (nom et signature) :' },
    en: { title: 'Simulation report', date: /Printed on \d{1,2} \S+ 20\d\d/, pageOf: (n, m) => `Page ${n} of ${m}`, signature: 'Clinician (name and signature):' },
    cn: { title: '模拟报告', date: /打印时间：20\d\d年\d{1,2}月\d{1,2}日/, pageOf: (n, m) => `第 ${n} 页，共 ${m} 页`, signature: '临床医师（姓名及签名）：' },
};

async function checkFiling(file, { pages, title, date, pageOf, signature, name, weight }) {
    const { stdout: info } = await run('pdfinfo', [file]);
    assert.match(info, new RegExp(`^Title:\\s+${escape(title)}\\s*$`, 'm'), 'the PDF is titled as the report');
    for (let n = 1; n <= pages; n++) {
        const text = await pdfText(file, n);
        const lines = text.split('\n').filter((line) => line.trim() !== '');
        // Every page opens with whose report it is, the first one too (above
        // the report's heading), so that a page taken out still says so.
        assert.ok(lines[0].includes(name) && lines[0].includes(weight), `page ${n} starts with whose report it is: ${lines[0]}`);
        assert.match(lines[0], date, `page ${n}: the print date`);
        assert.equal(lines.at(-1).trim(), pageOf(n, pages), `page ${n}: its number`);
    }
    const last = await pdfText(file, pages);
    assert.ok(last.includes(signature), 'the signature line closes the report');
    assert.equal((await pdfText(file)).split(signature).length - 1, 1, 'once');
}

describe('printed report', () => {
    test('61 points: Ctrl+P builds the report; A4 and Letter give the plan on page 1 and the whole table on page 2', async () => {
        await withWorkspace(suite, async (page) => {
            await page.evaluate(stubPrint);
            await typeCase(page);
            const rows = await screenTableRows(page);
            assert.equal(rows.length, 61);
            await page.keyboard.press('Control+p');
            assert.deepEqual(await page.evaluate(() => window.__prints), [61]);
            // Nothing of the report shows on screen.
            assert.equal(await page.locator('#printReport').isVisible(), false);
            for (const format of ['A4', 'Letter']) {
                await checkReport(await printToPdf(page, format, scratch, `case61-${format}.pdf`), { rows, pages: 2 });
            }
        });
    });

    test('501 points through the print button: every row, the header on every page, 58 to 70 rows to a full page', async () => {
        await withWorkspace(suite, async (page) => {
            await page.evaluate(stubPrint);
            await typeCase(page, { count: 500 });
            const rows = await screenTableRows(page);
            assert.equal(rows.length, 501);
            await page.click('#btnPrint');
            assert.deepEqual(await page.evaluate(() => window.__prints), [501]);
            for (const format of ['A4', 'Letter']) {
                const file = await printToPdf(page, format, scratch, `case501-${format}.pdf`);
                const pages = await pdfPages(file);
                // The plan, then pages of a fixed row height: no page is left
                // half empty and none is overfull.
                assert.ok(pages >= 1 + Math.ceil(501 / 70) && pages <= 1 + Math.ceil(501 / 58), `${format}: ${pages} pages`);
                await checkReport(file, { rows, pages });
            }
        });
    });

    test('a schedule too long for the first page runs on under its headers; the control table still starts a page of its own', async () => {
        await withWorkspace(suite, async (page) => {
            await page.evaluate(stubPrint);
            await typeInto(page, '#patientName', 'Réveil Été');
            // A plan to 150 ng/mL over the whole timeline: a rate entered at
            // every point, so a schedule line for each.
            await page.click('#patientWeight');
            await page.keyboard.press('Control+t');
            await page.waitForFunction(() => document.activeElement?.id === 'planTarget');
            await page.keyboard.type('150');
            await page.keyboard.press('Enter');
            // Applied, the dialog closes and the focus is back where it was.
            await page.waitForFunction(() => document.activeElement?.id === 'patientWeight');
            const entries = await page.evaluate(() =>
                [...document.querySelectorAll('#timelineGrid [data-field="perfRate"]')].filter((field) => field.value.trim() !== '').length,
            );
            // A planned 0 stops the rate before it and has no line of its own.
            const running = await page.evaluate(() =>
                [...document.querySelectorAll('#timelineGrid [data-field="perfRate"]')].filter((field) => field.value.trim() !== '' && Number.parseFloat(field.value) !== 0).length,
            );
            assert.ok(entries > 55, `${entries} rates entered`);
            await page.keyboard.press('Control+p');
            for (const format of ['A4', 'Letter']) {
                const file = await printToPdf(page, format, scratch, `long-schedule-${format}.pdf`);
                const pages = await pdfPages(file);
                const texts = [];
                for (let n = 1; n <= pages; n++) texts.push(await pdfText(file, n));
                const tableStart = texts.findIndex((text) => text.includes('Tableau de contrôle des concentrations'));
                assert.ok(tableStart >= 2, `${format}: the schedule takes two pages, the table starts page ${tableStart + 1}`);
                let scheduleLines = 0;
                for (const text of texts.slice(0, tableStart)) {
                    assert.match(text, lineOf(['Temps', 'Bolus (mg)', 'Débit', 'Unité']), 'the schedule\'s headers on each of its pages');
                    scheduleLines += (text.match(SCHEDULE_LINE) || []).length;
                }
                // Every rate that runs once, as its interval, and the loading
                // bolus at 0 min.
                assert.ok(scheduleLines === running || scheduleLines === running + 1, `${format}: ${scheduleLines} schedule lines for ${running} running rates`);
                assert.doesNotMatch(texts[tableStart], lineOf(['Temps', 'Bolus (mg)', 'Débit', 'Unité']));
                await checkFiling(file, { pages, ...FILING.fr, name: 'Réveil Été', weight: '70 kg' });
            }
        });
    });

    test('the browser\'s own print command prints the case of that moment, in the theme-independent light look', async () => {
        await withWorkspace(
            suite,
            async (page) => {
                await typeCase(page);
                const file = await printToPdf(page, 'A4', scratch, 'browser-print.pdf');
                await checkReport(file, { rows: await screenTableRows(page), pages: 2 });
                // Light paper whatever the theme: the page corner is white.
                const { pixels } = await firstPageRaster(file);
                assert.deepEqual([...pixels.subarray(0, 3)], [255, 255, 255]);
            },
            { storage: { zavrek_theme: 'dark' } },
        );
    });

    test('in Chinese the texts print in a CJK font, not as boxes', async () => {
        await withWorkspace(suite, async (page) => {
            await page.selectOption('#selectLang', 'cn');
            await page.waitForFunction(() => document.documentElement.lang === 'cn');
            await page.evaluate(stubPrint);
            await typeCase(page, { name: '张三' });
            await page.keyboard.press('Control+p');
            const file = await printToPdf(page, 'A4', scratch, 'case-cn.pdf');
            assert.equal(await pdfPages(file), 2);
            const text = await pdfText(file);
            for (const expected of ['模拟报告', '给药方案', '浓度对照表', '药物形式', '张三', '浓度为药代动力学模型的预测值']) {
                assert.ok(text.includes(expected), expected);
            }
            assert.match(text, /打印时间：20\d\d年\d{1,2}月\d{1,2}日/);
            // Every character has a glyph: no replacement boxes read back.
            assert.doesNotMatch(text, /[\uFFFD\u25A1]/);
            // Chromium embeds its glyphs without font names, so the fonts that
            // drew the Chinese texts of the report are asked of the engine,
            // on the report built again (printing empties it afterwards).
            await page.keyboard.press('Control+p');
            await page.emulateMedia({ media: 'print' });
            // Laid out in the print look before the engine is asked.
            await page.waitForFunction(() => document.querySelector('#printReport .pr-report-title')?.getClientRects().length > 0);
            const selectors = ['.pr-report-title', '.pr-schedule h2', '.pr-footer', '.pr-patient dd'].map((s) => `#printReport ${s}`);
            for (const [selector, fonts] of Object.entries(await platformFonts(page, selectors))) {
                assert.ok(fonts.length > 0, selector);
                for (const font of fonts) assert.match(font.familyName, /CJK/, `${selector}: ${JSON.stringify(fonts)}`);
            }
            await page.emulateMedia({ media: 'screen' });
            const look = path.join(scratch, 'case-cn-p1');
            await run('pdftoppm', ['-r', '60', '-png', '-f', '1', '-l', '1', '-singlefile', file, look]);
        });
    });
});

describe('every page can be filed on its own', () => {
    for (const [lang, count] of [['en', 60], ['cn', 60], ['en', 500], ['cn', 500]]) {
        test(`${lang}, ${count + 1} points: running header, page count, signature line and title`, async () => {
            await withWorkspace(suite, async (page) => {
                await page.selectOption('#selectLang', lang);
                await page.waitForFunction((code) => document.documentElement.lang === code, lang);
                await page.evaluate(stubPrint);
                // A name that would end a CSS string if it were not escaped.
                const name = 'O\'Brien "Ann" \\ }';
                await typeCase(page, { count, name });
                const ownTitle = await page.title();
                await page.keyboard.press('Control+p');
                const file = await printToPdf(page, 'A4', scratch, `filing-${lang}-${count}.pdf`);
                await checkFiling(file, { pages: await pdfPages(file), ...FILING[lang], name, weight: '72.5 kg' });
                // Printing over, the page has its own title back.
                await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
                assert.equal(await page.title(), ownTitle);
            });
        });
    }
});

// A save picker that keeps the bytes written to the chosen file.
function bytesPicker() {
    window.__saved = { options: null, chunks: [] };
    window.showSaveFilePicker = async (options) => {
        window.__saved.options = JSON.parse(JSON.stringify(options));
        return {
            async createWritable() {
                return {
                    async write(data) {
                        window.__saved.chunks.push({ isBytes: data instanceof Uint8Array, bytes: [...data] });
                    },
                    async close() {},
                    async abort() {},
                };
            },
        };
    };
}

describe('chart image', () => {
    for (const theme of ['dark', 'light']) {
        test(`${theme} theme: a PNG twice the chart's size on screen, over the background the user sees`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    await page.evaluate(bytesPicker);
                    await typeCase(page, { name: 'DUPONT Jean' });
                    const screen = await page.evaluate(() => {
                        const canvas = document.getElementById('pkChart');
                        return { width: canvas.clientWidth, height: canvas.clientHeight };
                    });
                    await page.click('#btnChartImage');
                    await page.waitForFunction(() => window.__saved.chunks.length > 0);
                    const saved = await page.evaluate(() => window.__saved);
                    assert.match(saved.options.suggestedName, /^zavrek_dupont_jean_\d{4}(_\d\d){5}\.png$/);
                    assert.deepEqual(saved.options.types, [{ description: 'Image PNG', accept: { 'image/png': ['.png'] } }]);
                    assert.equal(saved.chunks.length, 1);
                    assert.equal(saved.chunks[0].isBytes, true);
                    const png = Buffer.from(saved.chunks[0].bytes);
                    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
                    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [screen.width * 2, screen.height * 2]);

                    // Decoded by the browser: an opaque corner in the colour
                    // behind the chart, and many colours (bands, curves, text).
                    const look = await page.evaluate(async (data) => {
                        const image = new Image();
                        image.src = URL.createObjectURL(new Blob([new Uint8Array(data)], { type: 'image/png' }));
                        await image.decode();
                        const canvas = document.createElement('canvas');
                        canvas.width = image.width;
                        canvas.height = image.height;
                        const context = canvas.getContext('2d');
                        context.drawImage(image, 0, 0);
                        const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
                        const colours = new Set();
                        for (let i = 0; i < pixels.length; i += 4 * 97) {
                            colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
                        }
                        // What the user sees behind the chart: the panel's
                        // colour over the page's, mixed by the same canvas.
                        const probe = document.createElement('canvas').getContext('2d');
                        probe.canvas.width = probe.canvas.height = 1;
                        const body = getComputedStyle(document.body).backgroundColor;
                        const panel = getComputedStyle(document.querySelector('.chart-panel')).backgroundColor;
                        for (const fill of [body, panel]) {
                            probe.fillStyle = fill;
                            probe.fillRect(0, 0, 1, 1);
                        }
                        return { corner: [...pixels.slice(0, 4)], expected: [...probe.getImageData(0, 0, 1, 1).data], colours: colours.size };
                    }, saved.chunks[0].bytes);
                    assert.deepEqual(look.corner, look.expected);
                    assert.ok(look.colours > 20, `${look.colours} colours`);
                },
                { storage: { zavrek_theme: theme } },
            );
        });
    }
});

describe('a zoomed chart', () => {
    test('prints the whole case, while the image keeps the window the user zoomed to', async () => {
        await withWorkspace(suite, async (page) => {
            await page.evaluate(stubPrint);
            await page.evaluate(bytesPicker);
            await typeCase(page);
            const printedChart = () => page.evaluate(() => document.querySelector('#printReport canvas').toDataURL());
            const savedImage = async () => {
                await page.evaluate(() => (window.__saved.chunks = []));
                await page.click('#btnChartImage');
                await page.waitForFunction(() => window.__saved.chunks.length > 0);
                return page.evaluate(() => window.__saved.chunks[0].bytes.join(','));
            };
            await page.keyboard.press('Control+p');
            const whole = await printedChart();
            const wholeImage = await savedImage();

            // Zoomed in with the keyboard, the chart focused by a click.
            const box = await page.locator('#pkChart').boundingBox();
            await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
            for (let i = 0; i < 3; i++) await page.keyboard.press('+');
            const zoomed = await page.evaluate(() => {
                const { x, y } = Chart.getChart('pkChart').options.scales;
                return x.min !== undefined || y.min !== undefined;
            });
            assert.equal(zoomed, true, 'the chart is zoomed');

            await page.keyboard.press('Control+p');
            assert.equal(await printedChart(), whole, 'the printed chart is the whole case');
            assert.notEqual(await savedImage(), wholeImage, 'the image shows the zoomed window');
        });
    });
});
