// The working case in hostile conditions. A data folder that will not take it
// (a full disk, a read-only one, a folder in the file's place, set up by the
// test as the machine's condition): the user is told at once, the notice stays
// while the condition lasts, and the case is kept once the folder takes writes
// again. A key typed before Restore, and a damaged kept file: no earlier case
// is lost.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { mkdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { chooseInDialog, clickElement, closeWindow, exitOf, focusByClick, makeProfile, openZavrek, pressKeys, sleep, startZavrek, typeInto, typeText, waitFor, windowsOf } from './harness.mjs';

const APP_FOLDER = 'org.zavrek.Zavrek';
const bolus = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;

const mount = (...args) => execFileSync('mount', args, { stdio: 'pipe' });

function keptBolus(file) {
    try {
        return JSON.parse(readFileSync(file, 'utf8')).entries.find((entry) => entry.point === 0)?.bolusMg;
    } catch {
        return undefined;
    }
}

const noticeText = (page) => page.evaluate(`(() => {
    const notice = document.getElementById('keepNotice');
    return notice && !notice.classList.contains('hidden') ? document.getElementById('keepNoticeText').textContent : null;
})()`);

// Each condition: how the data folder is made unwritable once the program has
// started, and how it is given back.
const conditions = [
    {
        what: 'a full disk',
        expected: /^Your work is not being kept: the disk is full \(.*org\.zavrek\.Zavrek\)\. Save the case to keep it\.$/,
        async setUp(profile) {
            mount('-t', 'tmpfs', '-o', 'size=8m', 'tmpfs', profile.dataHome);
        },
        async block(profile) {
            // Every block taken, as a disk filled by something else.
            const filler = path.join(profile.dataHome, 'filler');
            try {
                execFileSync('dd', ['if=/dev/zero', `of=${filler}`, 'bs=64k'], { stdio: 'ignore' });
            } catch {
                // dd ends with "no space left", which is the point.
            }
            try {
                execFileSync('dd', ['if=/dev/zero', `of=${filler}-tail`, 'bs=512'], { stdio: 'ignore' });
            } catch {
                // Likewise.
            }
        },
        async unblock(profile) {
            await rm(path.join(profile.dataHome, 'filler'), { force: true });
            await rm(path.join(profile.dataHome, 'filler-tail'), { force: true });
        },
    },
    {
        what: 'a read-only disk',
        expected: /^Your work is not being kept: the disk is read-only \(.*org\.zavrek\.Zavrek\)\. Save the case to keep it\.$/,
        // Read-only from the start: a file system with files open for writing
        // (the web view's storage) cannot be made read-only under them.
        async setUp(profile) {
            await mkdir(path.join(profile.dataHome, APP_FOLDER), { recursive: true });
            mount('--bind', profile.dataHome, profile.dataHome);
            mount('-o', 'remount,bind,ro', profile.dataHome);
        },
        async block() {},
        async unblock(profile) {
            mount('-o', 'remount,bind,rw', profile.dataHome);
        },
    },
];

for (const condition of conditions) {
    test(`${condition.what}: the notice shows within a second of the first edit, stays, and goes once the case is kept`, async (t) => {
        const profile = await makeProfile(t);
        await condition.setUp(profile);
        try {
            await underCondition(t, profile, condition);
        } finally {
            // Before the profile's own clean-up, which cannot remove a mount point.
            execFileSync('umount', ['-l', profile.dataHome], { stdio: 'ignore' });
        }
    });
}

async function underCondition(t, profile, condition) {
    const file = path.join(profile.dataHome, APP_FOLDER, 'working-case.json');
    const { window, page } = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    assert.equal(await noticeText(page), null, 'no notice while nothing failed');

    await condition.block(profile);
    await focusByClick(window, page, bolus(0));
    await typeText(window, '7');
    await waitFor('the page to take the key', async () => ((await page.evaluate(`document.querySelector('${bolus(0)}').value`)) === '7' ? true : undefined), { intervalMs: 20 });
    const typedAt = Date.now();
    const shown = await waitFor('the notice', async () => (await noticeText(page)) ?? undefined, { intervalMs: 20, timeoutMs: 5000 });
    assert.ok(Date.now() - typedAt < 1000, `shown ${Date.now() - typedAt} ms after the edit`);
    assert.match(shown, condition.expected);
    assert.notEqual(keptBolus(file), 7, 'nothing claims a keep that did not happen');

    // It stays while the condition lasts, through retries and further edits.
    await typeText(window, '5');
    await sleep(4500);
    assert.match((await noticeText(page)) ?? '', condition.expected);

    await condition.unblock(profile);
    await waitFor('the case to be kept', async () => (keptBolus(file) === 75 ? true : undefined), { timeoutMs: 10000 });
    await waitFor('the notice to go', async () => ((await noticeText(page)) === null ? true : undefined), { timeoutMs: 5000 });
}

test('working-case.json made a folder: said at once, kept once it is a file again', async (t) => {
    const profile = await makeProfile(t);
    const folder = path.join(profile.dataHome, APP_FOLDER);
    const file = path.join(folder, 'working-case.json');
    await mkdir(path.join(file, 'inside'), { recursive: true });
    const { window, page } = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    await focusByClick(window, page, bolus(0));
    await typeText(window, '7');
    const shown = await waitFor('the notice', async () => (await noticeText(page)) ?? undefined, { intervalMs: 20, timeoutMs: 5000 });
    assert.match(shown, /^Your work is not being kept: working-case\.json is not a file \(.*\)\. Save the case to keep it\.$/);
    await rm(file, { recursive: true });
    await waitFor('the case to be kept', async () => (keptBolus(file) === 7 ? true : undefined), { timeoutMs: 10000 });
    await waitFor('the notice to go', async () => ((await noticeText(page)) === null ? true : undefined));
    assert.equal(existsSync(file), true);
});

async function openWorkspace(t, profile) {
    const opened = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await opened.page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    return opened;
}

const fieldValue = (page, selector) => page.evaluate(`document.querySelector(${JSON.stringify(selector)}).value`);
const shown = (page, id) => page.evaluate(`!document.getElementById('${id}').classList.contains('hidden')`);

async function closeAndWait(opened) {
    await closeWindow(opened.window);
    assert.equal((await exitOf(opened.app)).code, 0);
}

test('a key typed before Restore leaves the earlier case offered at the next start, and the new one after it', async (t) => {
    const profile = await makeProfile(t);
    const first = await openWorkspace(t, profile);
    await typeInto(first.window, first.page, bolus(0), '35');
    await closeAndWait(first);

    const second = await openWorkspace(t, profile);
    assert.equal(await shown(second.page, 'restoreBar'), true);
    await typeInto(second.window, second.page, bolus(1), '9');
    await sleep(1500);
    assert.equal(await shown(second.page, 'restoreBar'), true, 'typing does not take the offer away');
    await closeAndWait(second);

    const third = await openWorkspace(t, profile);
    assert.equal(await shown(third.page, 'restoreBar'), true, 'the earlier case is still offered');
    await clickElement(third.window, third.page, '#btnRestoreCase');
    await waitFor('the earlier case', async () => ((await fieldValue(third.page, bolus(0))) === '35' ? true : undefined));
    assert.equal(await fieldValue(third.page, bolus(1)), '');
    assert.equal(await shown(third.page, 'restoreBar'), true, 'then the case typed meanwhile');
    await clickElement(third.window, third.page, '#btnRestoreCase');
    await waitFor('the case typed meanwhile', async () => ((await fieldValue(third.page, bolus(1))) === '9' ? true : undefined));
});

test('a damaged kept file is moved aside and named, and the web view\'s intact copy is offered', async (t) => {
    const profile = await makeProfile(t);
    const folder = path.join(profile.dataHome, APP_FOLDER);
    const file = path.join(folder, 'working-case.json');
    const first = await openWorkspace(t, profile);
    await typeInto(first.window, first.page, bolus(0), '35');
    await waitFor('the case on disk', async () => (keptBolus(file) === 35 ? true : undefined));
    await closeAndWait(first);
    const cut = readFileSync(file, 'utf8').slice(0, 40);
    writeFileSync(file, cut);

    const second = await openWorkspace(t, profile);
    const asides = readdirSync(folder).filter((name) => /^working-case\.damaged-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.json$/.test(name));
    assert.equal(asides.length, 1, readdirSync(folder).join(', '));
    assert.equal(readFileSync(path.join(folder, asides[0]), 'utf8'), cut, 'moved aside byte for byte');
    assert.equal(await shown(second.page, 'caseNotice'), true);
    assert.equal(
        await second.page.evaluate("document.getElementById('caseNoticeText').textContent"),
        `The case kept at the last session could not be read; the file was moved aside as ${asides[0]}, not deleted.`,
    );
    assert.equal(await shown(second.page, 'restoreBar'), true, 'the intact copy is offered');
    await clickElement(second.window, second.page, '#btnRestoreCase');
    await waitFor('the restored case', async () => ((await fieldValue(second.page, bolus(0))) === '35' ? true : undefined));
    await waitFor('the case kept anew', async () => (keptBolus(file) === 35 ? true : undefined));
    assert.equal(readFileSync(path.join(folder, asides[0]), 'utf8'), cut, 'the damaged copy is left alone');
});

test('a second start on the same profile ends at once and the first window keeps its case', async (t) => {
    const profile = await makeProfile(t);
    const file = path.join(profile.dataHome, APP_FOLDER, 'working-case.json');
    const first = await openWorkspace(t, profile);
    await typeInto(first.window, first.page, bolus(0), '35');

    const second = await startZavrek(t, profile, { inspector: false });
    const ended = await exitOf(second, 15000);
    assert.equal(ended.code, 0);
    assert.match(second.stderr(), /Zavrek is already open for this user; its window was brought forward\./);
    assert.deepEqual(await windowsOf(second.pid).catch(() => []), []);

    // The first goes on as before, and nothing overwrote its case.
    await typeInto(first.window, first.page, bolus(1), '9');
    await waitFor('the first window\'s case on disk', async () => {
        try {
            const entries = JSON.parse(readFileSync(file, 'utf8')).entries;
            return entries.some((entry) => entry.point === 1 && entry.bolusMg === 9) && entries.some((entry) => entry.point === 0 && entry.bolusMg === 35) ? true : undefined;
        } catch {
            return undefined;
        }
    });
    assert.equal(first.app.ended(), false);
});

function fill(folder) {
    for (const [name, size] of [['filler', '64k'], ['filler-tail', '512']]) {
        try {
            execFileSync('dd', ['if=/dev/zero', `of=${path.join(folder, name)}`, `bs=${size}`], { stdio: 'ignore' });
        } catch {
            // dd ends with "no space left", which is the point.
        }
    }
}

test('a save with Downloads full as well says that nothing was saved, and claims no copy', async (t) => {
    const profile = await makeProfile(t);
    await mkdir(profile.downloads);
    mount('-t', 'tmpfs', '-o', 'size=2m', 'tmpfs', profile.downloads);
    try {
        const { app, window, page } = await openWorkspace(t, profile);
        await typeInto(window, page, bolus(1), '20');
        fill(profile.downloads);
        await pressKeys(window, 'ctrl+s');
        const dialog = await waitFor('the save dialog', async () => (await windowsOf(app.pid)).find((id) => id !== window));
        await pressKeys(dialog, 'Return');
        const notice = await waitFor('the save notice', async () =>
            (await shown(page, 'saveNotice')) ? page.evaluate("document.getElementById('saveNoticeText').textContent") : undefined,
        );
        assert.match(notice, /^Could not write “zavrek_.*\.zavrek” \(.+\), nor a copy in the Downloads folder \(.+\): nothing was saved\.$/);
        assert.deepEqual(readdirSync(profile.downloads).filter((name) => name.endsWith('.zavrek')), []);
    } finally {
        execFileSync('umount', ['-l', profile.downloads], { stdio: 'ignore' });
    }
});

test('a case file over 8 MiB chosen in the open dialog is refused as too large, the case on screen unchanged', async (t) => {
    const profile = await makeProfile(t);
    const huge = path.join(profile.root, 'huge.zavrek');
    writeFileSync(huge, Buffer.alloc(8 * 1024 * 1024 + 1, 0x20));
    const { app, window, page } = await openWorkspace(t, profile);
    await typeInto(window, page, bolus(0), '35');
    await pressKeys(window, 'ctrl+o');
    const dialog = await waitFor('the open dialog', async () => (await windowsOf(app.pid)).find((id) => id !== window));
    await chooseInDialog(app.pid, dialog, huge);
    await waitFor('the refusal', async () => ((await shown(page, 'caseNotice')) ? true : undefined));
    assert.equal(await page.evaluate("document.getElementById('caseNoticeText').textContent"), 'File refused: it is larger than 1 MiB.');
    assert.equal(await fieldValue(page, bolus(0)), '35');
});
