// Opens the real window, types one schedule (a small bolus with an analgesic
// infusion, stopped after two hours) and saves the window as the X server
// shows it, once per theme: screenshot.png in the default theme,
// screenshot-<theme>.png in the others.
//   node scripts/screenshots.mjs <folder>      (under an X server)
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';

import { focusByClick, makeProfile, openZavrek, pressKeys, sleep, typeText, waitFor } from '../tests/window/harness.mjs';

const run = promisify(execFile);
const folder = process.argv[2];
if (!folder) {
    console.error('usage: node scripts/screenshots.mjs <folder>');
    process.exit(2);
}

const THEMES = ['dark', 'light', 'monokai'];
const DEFAULT_THEME = 'dark';
const SCHEDULE = [
    ['bolusMg', 0, '10'],
    ['perfRate', 0, '0.25'],
    ['perfRate', 24, '0'],
];

// The harness cleans up after a test; here the script is the test.
const cleanups = [];
const session = { after: (cleanup) => cleanups.push(cleanup) };

async function typeInField(window, page, selector, text) {
    await focusByClick(window, page, selector);
    await pressKeys(window, 'ctrl+a');
    await typeText(window, text);
    await pressKeys(window, 'Tab');
    const shown = () => page.evaluate(`document.querySelector(${JSON.stringify(selector)}).value`);
    await waitFor(`${selector} to show ${text}`, async () => ((await shown()) === text ? true : undefined)).catch(async (error) => {
        throw new Error(`${error.message} (it shows ${JSON.stringify(await shown())})`);
    });
}

async function main() {
    const profile = await makeProfile(session);
    const { window, page } = await openZavrek(session, profile);
    await waitFor('the first simulation', async () =>
        (await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined,
    );
    await typeInField(window, page, '#patientName', 'DOE Jane');
    for (const [field, row, value] of SCHEDULE) {
        await typeInField(window, page, `#timelineGrid [data-field="${field}"][data-idx="${row}"]`, value);
    }
    for (const theme of THEMES) {
        // The theme selector opens a native pop-up, which would hide the page.
        await page.evaluate(`(() => {
            const select = document.getElementById('selectTheme');
            select.value = ${JSON.stringify(theme)};
            select.dispatchEvent(new Event('change', { bubbles: true }));
            document.activeElement?.blur();
            for (const element of document.querySelectorAll('*')) element.scrollLeft = 0;
            window.scrollTo(0, 0);
        })()`);
        await sleep(1500); // the chart's own transition
        const file = path.join(folder, theme === DEFAULT_THEME ? 'screenshot.png' : `screenshot-${theme}.png`);
        await run('import', ['-window', window, '-strip', '-define', 'png:exclude-chunks=date,time', `png:${file}`]);
        console.log(file);
    }
}

try {
    await main();
} finally {
    for (const cleanup of cleanups.reverse()) await cleanup();
}
