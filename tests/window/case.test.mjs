// Case work in the real window: a case survives closing the window and comes
// back in one click; Ctrl+S saves it through the native dialog; Ctrl+Z undoes.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { caseDocument } from '../support/pageContract.mjs';
import { Page, chooseInDialog, clickElement, descendants, focusByClick, closeWindow, exitOf, makeProfile, openZavrek, pressKeys, sleep, typeText, waitFor, windowsOf } from './harness.mjs';

const rate = (idx) => `#timelineGrid [data-field="perfRate"][data-idx="${idx}"]`;
const bolus = (idx) => `#timelineGrid [data-field="bolusMg"][data-idx="${idx}"]`;
const valueOf = (page, selector) => page.evaluate(`document.querySelector(${JSON.stringify(selector)}).value`);
const visible = (page, id) => page.evaluate(`!document.getElementById('${id}').classList.contains('hidden')`);

async function openWorkspace(t, profile) {
    const opened = await openZavrek(t, profile);
    await waitFor('the first simulation', async () => ((await opened.page.evaluate("document.querySelectorAll('#dataTableBody tr').length")) > 0 ? true : undefined));
    return opened;
}

async function typeInField(window, page, selector, text) {
    await focusByClick(window, page, selector);
    await typeText(window, text);
    await waitFor(`${selector} to show ${text}`, async () => ((await valueOf(page, selector)) === text ? true : undefined));
}

test('a case left in a closed window is offered back at the next start', async (t) => {
    const profile = await makeProfile(t);
    const first = await openWorkspace(t, profile);
    await typeInField(first.window, first.page, bolus(0), '35');
    await typeInField(first.window, first.page, rate(2), '1,5');
    const curves = await first.page.evaluate('Chart.getChart("pkChart").data.datasets.map((d) => [...d.data])');
    await closeWindow(first.window);
    assert.equal((await exitOf(first.app)).code, 0);

    const second = await openWorkspace(t, profile);
    assert.equal(await valueOf(second.page, bolus(0)), '', 'the workspace opens on the default case');
    assert.equal(await visible(second.page, 'restoreBar'), true);
    await clickElement(second.window, second.page, '#btnRestoreCase');
    await waitFor('the restored case', async () => ((await valueOf(second.page, bolus(0))) === '35' ? true : undefined));
    assert.equal(await valueOf(second.page, rate(2)), '1.5');
    assert.deepEqual(await second.page.evaluate('Chart.getChart("pkChart").data.datasets.map((d) => [...d.data])'), curves);
    assert.equal(await visible(second.page, 'restoreBar'), false);

    // Ctrl+Z goes back to the fresh workspace, Ctrl+Y forward again.
    await pressKeys(second.window, 'ctrl+z');
    await waitFor('the undo', async () => ((await valueOf(second.page, bolus(0))) === '' ? true : undefined));
    await pressKeys(second.window, 'ctrl+y');
    await waitFor('the redo', async () => ((await valueOf(second.page, bolus(0))) === '35' ? true : undefined));
});

// A crash (here every process of the program killed at once, as an
// out-of-memory killer or a power cut would end them) soon after a change
// still leaves that change to be offered back. The time counts from the
// moment the page has taken the keystroke: a page still busy with an earlier
// one has not seen it yet, whatever keeps its case.
for (const delayMs of [100, 300, 500]) {
    test(`a change made ${delayMs} ms before the program is killed is offered back`, async (t) => {
        const profile = await makeProfile(t);
        const first = await openWorkspace(t, profile);
        // One key, one change: the web view's storage counts its delay from
        // the first change it has not yet written.
        await focusByClick(first.window, first.page, bolus(0));
        await typeText(first.window, '7');
        await waitFor('the page to take the key', async () => ((await valueOf(first.page, bolus(0))) === '7' ? true : undefined), {
            intervalMs: 5,
        });
        await sleep(delayMs);
        const processes = [first.app.pid, ...first.app.processTree()];
        for (const pid of processes) {
            try {
                process.kill(pid, 'SIGKILL');
            } catch {
                // Already gone.
            }
        }
        assert.equal((await exitOf(first.app)).signal, 'SIGKILL');

        const second = await openWorkspace(t, profile);
        assert.equal(await visible(second.page, 'restoreBar'), true, 'the kept case is offered');
        await clickElement(second.window, second.page, '#btnRestoreCase');
        await waitFor('the restored case', async () => ((await valueOf(second.page, bolus(0))) !== '' ? true : undefined));
        assert.equal(await valueOf(second.page, bolus(0)), '7');
    });
}

// The document brought back after its web process ended offers the case as
// last typed, not as the program found it at start.
test('after the web process ends, the case typed last is offered back', async (t) => {
    const profile = await makeProfile(t);
    const first = await openWorkspace(t, profile);
    await typeInField(first.window, first.page, bolus(0), '35');
    await closeWindow(first.window);
    assert.equal((await exitOf(first.app)).code, 0);

    const second = await openWorkspace(t, profile);
    await clickElement(second.window, second.page, '#btnDismissRestore');
    await typeInField(second.window, second.page, bolus(1), '42');
    await sleep(300);
    second.page.close();
    const webProcesses = () =>
        descendants(second.app.pid).filter((pid) => {
            try {
                return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0].endsWith('/WebKitWebProcess');
            } catch {
                return false;
            }
        });
    const before = webProcesses();
    for (const pid of before) process.kill(pid, 'SIGKILL');
    await waitFor('a new web process', async () => webProcesses().some((pid) => !before.includes(pid)));
    const again = await Page.connect(second.app);
    t.after(() => again.close());
    await waitFor('the document to come back', async () =>
        (await again.evaluate("document.querySelectorAll('#dataTableBody tr').length", 3000)) > 0 ? true : undefined,
    );
    assert.equal(await visible(again, 'restoreBar'), true);
    await clickElement(second.window, again, '#btnRestoreCase');
    await waitFor('the restored case', async () => ((await valueOf(again, bolus(1))) !== '' ? true : undefined));
    assert.equal(await valueOf(again, bolus(1)), '42');
    assert.equal(await valueOf(again, bolus(0)), '');
});

test('Ctrl+S saves the case through the native dialog', async (t) => {
    const profile = await makeProfile(t);
    await mkdir(profile.downloads);
    const { app, window, page } = await openWorkspace(t, profile);
    await typeInField(window, page, '#patientName', 'Lit 4');
    await typeInField(window, page, bolus(1), '20');
    await pressKeys(window, 'ctrl+s');
    const dialog = await waitFor('the save dialog', async () => (await windowsOf(app.pid)).find((id) => id !== window));
    await pressKeys(dialog, 'Return');
    const saved = await waitFor('the case file', async () => readdirSync(profile.downloads).find((name) => name.endsWith('.zavrek')));
    assert.match(saved, /^zavrek_lit_4_\d{4}-\d{2}-\d{2}_\d{4}\.zavrek$/);
    // The save says so on screen, naming the file.
    const notice = await waitFor('the save notice', async () =>
        (await visible(page, 'saveNotice')) ? page.evaluate("document.getElementById('saveNoticeText').textContent") : undefined,
    );
    assert.equal(notice, `Saved “${saved}”.`);
    const document = await waitFor('the whole file', async () => {
        try {
            return JSON.parse(readFileSync(path.join(profile.downloads, saved), 'utf8'));
        } catch {
            return undefined;
        }
    });
    assert.equal(document.format, 'zavrek-case');
    assert.equal(document.patientName, 'Lit 4');
    assert.deepEqual(document.entries, [{ point: 1, bolusMg: 20 }]);
});

test('Ctrl+O opens a case file chosen in the native dialog; a bad one is refused', async (t) => {
    const profile = await makeProfile(t);
    const good = path.join(profile.root, 'lit-7.zavrek');
    const bad = path.join(profile.root, 'broken.zavrek');
    await writeFile(
        good,
        JSON.stringify(
            caseDocument({
                patientName: 'Lit 7 张三',
                weightText: '72,5',
                infusionUnit: 'mg_h',
                mode: 'RACEMIQUE',
                models: { domino: true, clements: false, kamp: true },
                interval: 7,
                count: 40,
                entries: [
                    { point: 0, bolusMg: 35 },
                    { point: 2, perfRate: 20 },
                ],
            }),
        ),
    );
    await writeFile(bad, '{"format": "zavrek-case", "formatVersion": 7}');
    const { app, window, page } = await openWorkspace(t, profile);

    const choose = async (filePath) => {
        await pressKeys(window, 'ctrl+o');
        const dialog = await waitFor('the open dialog', async () => (await windowsOf(app.pid)).find((id) => id !== window));
        await chooseInDialog(app.pid, dialog, filePath);
    };

    await choose(bad);
    await waitFor('the refusal', async () => ((await visible(page, 'caseNotice')) ? true : undefined));
    assert.equal(await page.evaluate("document.getElementById('caseNoticeText').textContent"), 'File refused: it comes from a newer version of Zavrek.');
    assert.equal(await valueOf(page, '#timerInput'), '5', 'the case on screen is untouched');

    await choose(good);
    await waitFor('the opened case', async () => ((await valueOf(page, '#timerInput')) === '7' ? true : undefined));
    assert.equal(await valueOf(page, '#patientName'), 'Lit 7 张三');
    assert.equal(await valueOf(page, bolus(0)), '35');
    assert.equal(await valueOf(page, rate(5)), '20', 'carried from 14 min');
    assert.equal(await page.evaluate('Chart.getChart("pkChart").data.datasets.length'), 2);
    assert.equal(await visible(page, 'caseNotice'), false);
});
