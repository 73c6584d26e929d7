// The program's windows as the X server of the test run (xvfb-run) sees them,
// and real keyboard and pointer input into them through xdotool.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { CLOSE_WINDOW, START_TIMEOUT_MS, giveUpIfEnded, sleep, waitFor } from './process.mjs';

const run = promisify(execFile);

export async function xdotool(...args) {
    const { stdout } = await run('xdotool', args);
    return stdout.trim();
}

// Visible top-level windows of a process, as X window ids.
export async function windowsOf(pid) {
    try {
        return (await xdotool('search', '--onlyvisible', '--pid', String(pid))).split('\n').filter(Boolean);
    } catch {
        return []; // xdotool exits 1 when nothing matches
    }
}

export async function windowName(id) {
    return xdotool('getwindowname', id);
}

// The main window: the visible window of the program titled exactly "Zavrek".
export async function mainWindow(app, timeoutMs = START_TIMEOUT_MS) {
    return waitFor(
        'the Zavrek window',
        async () => {
            await giveUpIfEnded(app, 'before its window showed');
            let ids;
            try {
                ids = (await xdotool('search', '--onlyvisible', '--name', '^Zavrek$')).split('\n');
            } catch {
                return undefined;
            }
            for (const id of ids) {
                if ((await xdotool('getwindowpid', id).catch(() => '')) === String(app.pid)) return id;
            }
            return undefined;
        },
        { timeoutMs },
    );
}

// Client size and position as xwininfo reports them.
export async function geometry(id) {
    const { stdout } = await run('xwininfo', ['-id', id]);
    const read = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(stdout)[1]);
    return { width: read('Width'), height: read('Height'), x: read('Absolute upper-left X'), y: read('Absolute upper-left Y') };
}

export async function xprop(id, property) {
    const { stdout } = await run('xprop', ['-id', id, property]);
    return stdout;
}

// Sends WM_DELETE_WINDOW, as a window manager's close button would.
export async function closeWindow(id) {
    await run(CLOSE_WINDOW, [id]);
}

// Real keyboard input into a window.
export async function pressKeys(id, ...keys) {
    await xdotool('windowfocus', '--sync', id);
    await xdotool('key', '--clearmodifiers', ...keys);
}

export async function typeText(id, text) {
    await xdotool('windowfocus', '--sync', id);
    // After '--', a text starting with '-' is typed, not read as an option.
    await xdotool('type', '--delay', '30', '--', text);
}

// Answers a native file dialog as a user who knows the path: Ctrl+L, the path
// typed into the location entry, Enter. GTK's chooser loads its folder and
// completes the typed name in the background and may ignore an Enter that
// arrives in the middle of that, so Enter is pressed again, as a user would,
// while the dialog stays open.
export async function chooseInDialog(pid, dialog, filePath) {
    const closed = async () => !(await windowsOf(pid)).includes(dialog) || undefined;
    await pressKeys(dialog, 'ctrl+l');
    await typeText(dialog, filePath);
    for (let attempt = 0; attempt < 4; attempt++) {
        await sleep(300);
        if (await closed()) return;
        await pressKeys(dialog, 'Return');
        if (await waitFor('the file dialog to close', closed, { timeoutMs: 2000 }).catch(() => false)) return;
    }
    throw new Error(`the file dialog stayed open after ${filePath} was typed`);
}

// Real pointer input: moves the pointer over the middle of the element that
// `selector` names (scrolled into view first) and presses `button` there
// (1 the left button, 4 and 5 the wheel up and down) `times` times.
// `block`: where scrolling puts the element, as scrollIntoView takes it
// ('nearest' scrolls only as far as it takes).
export async function clickElement(id, page, selector, { button = 1, times = 1, block = 'center' } = {}) {
    // Measured a frame after scrolling, once the layout has settled.
    const rect = await page.evaluate(`(async () => {
        const element = document.querySelector(${JSON.stringify(selector)});
        element.scrollIntoView({ block: ${JSON.stringify(block)}, inline: 'center' });
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const box = element.getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    })()`);
    await xdotool('windowfocus', '--sync', id);
    await xdotool('mousemove', '--window', id, '--sync', String(rect.x), String(rect.y));
    await xdotool('click', '--repeat', String(times), '--delay', '50', String(button));
}

// The focused element as "field:index" for a grid field, else its id.
export const focusedElement = (page) =>
    page.evaluate(`(() => {
        const active = document.activeElement;
        return active.hasAttribute('data-idx') ? active.getAttribute('data-field') + ':' + active.getAttribute('data-idx') : active.id;
    })()`);

// Waits until the focus is on `expected` (as focusedElement names it); a
// failure says where the focus is instead.
export async function focusReaches(page, expected, timeoutMs = 10000) {
    let last;
    try {
        await waitFor(`the focus on ${expected}`, async () => ((last = await focusedElement(page)) === expected ? true : undefined), { timeoutMs });
    } catch (error) {
        throw new Error(`${error.message} (it is on ${last})`);
    }
}

// Clicks into a field and waits until the page has given it the keyboard
// focus: the web view takes pointer events in its own time.
export async function focusByClick(id, page, selector, options) {
    await clickElement(id, page, selector, options);
    await waitFor(`focus in ${selector}`, async () =>
        (await page.evaluate(`document.activeElement === document.querySelector(${JSON.stringify(selector)})`)) ? true : undefined,
    );
}

// Clicks into a field, types `text` with real key presses and waits until the
// field shows it.
export async function typeInto(id, page, selector, text) {
    await focusByClick(id, page, selector);
    await typeText(id, text);
    const read = `document.querySelector(${JSON.stringify(selector)}).value`;
    await waitFor(`${selector} to show ${text}`, async () => ((await page.evaluate(read)) === text ? true : undefined));
}
