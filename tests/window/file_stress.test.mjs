// Many file operations in a row in the real window, one core kept busy: saves
// through a file chosen once, opens through the dialog, the page awaiting each
// answer as opening and saving a case do. Every answer must arrive, every
// file on disk must be the text written, and the program must live through it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { chooseInDialog, makeProfile, openZavrek, pressKeys, waitFor, windowsOf } from './harness.mjs';

const SAVES = 400;
const OPENS = 30;
const CASE_TYPE = { description: 'Zavrek case file', accept: { 'application/x-zavrek+json': ['.zavrek'] } };

function busyCore(t) {
    const loop = spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' });
    t.after(() => loop.kill('SIGKILL'));
}

const caseText = (n) => `{"format":"zavrek-case","version":1,"patient":"Réveil ${n} 🩺","weight":"${60 + (n % 40)}"}\n`;

async function dialogOf(app, known) {
    return waitFor('a new dialog window', async () => (await windowsOf(app.pid)).find((id) => !known.includes(id)));
}

async function settled(page, name) {
    return waitFor(`${name} to settle`, async () => {
        const state = await page.evaluate(`window.${name}`);
        return state.state === 'pending' ? undefined : state;
    }, { timeoutMs: 60000 });
}

test(`${SAVES} saves and ${OPENS} opens in a row, one core busy: every answer arrives and every file is right`, async (t) => {
    const profile = await makeProfile(t);
    await mkdir(profile.downloads);
    const saved = path.join(profile.downloads, 'stress.zavrek');
    const opened = path.join(profile.root, 'opened.zavrek');
    busyCore(t);
    const { app, window, page } = await openZavrek(t, profile);

    // One file chosen, then written again and again, each write awaited.
    await page.evaluate(`(() => {
        window.__save = { state: 'pending' };
        showSaveFilePicker({ suggestedName: 'stress.zavrek', types: [] }).then(
            (handle) => { window.__handle = handle; window.__save = { state: 'chosen' }; },
            (error) => { window.__save = { state: 'rejected', name: error.name }; });
        return true;
    })()`);
    await pressKeys(await dialogOf(app, [window]), 'Return');
    assert.deepEqual(await settled(page, '__save'), { state: 'chosen' });

    const perOpen = Math.floor(SAVES / OPENS);
    let opens = 0;
    for (let n = 0; n < SAVES; n++) {
        const written = await page.evaluate(`(async () => {
            const writable = await window.__handle.createWritable();
            await writable.write(${JSON.stringify(caseText(n))});
            await writable.close();
            return true;
        })()`);
        assert.equal(written, true, `save ${n}`);
        assert.equal(readFileSync(saved, 'utf8'), caseText(n), `the file after save ${n}`);

        if (n % perOpen === perOpen - 1 && opens < OPENS) {
            opens += 1;
            await writeFile(opened, caseText(-n));
            await page.evaluate(`(() => {
                window.__open = { state: 'pending' };
                showOpenFilePicker({ types: [${JSON.stringify(CASE_TYPE)}] }).then(
                    async ([handle]) => { window.__open = { state: 'read', text: await (await handle.getFile()).text() }; },
                    (error) => { window.__open = { state: 'rejected', name: error.name }; });
                return true;
            })()`);
            await chooseInDialog(app.pid, await dialogOf(app, [window]), opened);
            assert.deepEqual(await settled(page, '__open'), { state: 'read', text: caseText(-n) }, `open ${opens}`);
            await waitFor('the dialog to close', async () => (await windowsOf(app.pid)).length === 1);
        }
    }
    assert.equal(opens, OPENS);
    assert.equal(app.ended(), false, 'the program lived through it');
});
