// The working case on a data folder that will not take it: a full disk and a
// read-only one, set up by the test as the machine's condition. The user is
// told at once, the notice stays while the condition lasts, and the case is
// kept once the folder takes writes again.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { focusByClick, makeProfile, openZavrek, sleep, typeText, waitFor } from './harness.mjs';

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
