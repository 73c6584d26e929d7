// The web view's own process failing: a web process that cannot be launched
// ends the program with a message; one that dies once it runs, even while the
// document is being brought back, is replaced and the document comes back.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import {
    ORIGIN,
    Page,
    clickElement,
    descendants,
    exitOf,
    focusByClick,
    giveUpIfEnded,
    mainWindow,
    makeProfile,
    openZavrek,
    sleep,
    startZavrek,
    typeText,
    waitFor,
} from './harness.mjs';

function webProcesses(pid) {
    return descendants(pid).filter((each) => {
        try {
            // The process itself, not the sandbox launcher that names it.
            return readFileSync(`/proc/${each}/cmdline`, 'utf8').split('\0')[0].endsWith('/WebKitWebProcess');
        } catch {
            return false;
        }
    });
}

function killAll(pids) {
    for (const pid of pids) process.kill(pid, 'SIGKILL');
}

// Freezes the first web process of `app` not in `known` the moment it
// appears, then kills it: to WebKit, a helper that could not start.
async function killDuringLaunch(app, known = []) {
    const victims = await waitFor(
        'the web process',
        () => {
            const found = webProcesses(app.pid).filter((pid) => !known.includes(pid));
            for (const pid of found) process.kill(pid, 'SIGSTOP');
            return found.length > 0 ? found : undefined;
        },
        { intervalMs: 1 },
    );
    await sleep(500);
    killAll(victims);
}

async function newWebProcess(app, before) {
    return waitFor('a new web process', async () => {
        await giveUpIfEnded(app, 'instead of starting a new web process');
        const fresh = webProcesses(app.pid).filter((pid) => !before.includes(pid));
        return fresh.length > 0 ? fresh : undefined;
    });
}

// The program started with a value stored by its document, and the web
// process of that document killed.
async function openAndKillWebProcess(t) {
    const profile = await makeProfile(t);
    const { app, window, page } = await openZavrek(t, profile);
    await page.evaluate(`localStorage.setItem('zavrek_window_test', 'kept')`);
    page.close();
    const killed = webProcesses(app.pid);
    killAll(killed);
    return { app, window, killed };
}

async function documentBack(app, before) {
    const again = await Page.connect(app);
    try {
        await waitFor('the document to come back', async () => {
            const [href, state, stored] = await again.evaluate(
                `[location.href, document.readyState, localStorage.getItem('zavrek_window_test')]`,
                3000,
            );
            return href === `${ORIGIN}/index.html` && state === 'complete' && stored === 'kept';
        });
    } finally {
        again.close();
    }
    assert.ok(webProcesses(app.pid).every((pid) => !before.includes(pid)), 'a new web process');
}

test('a web process that dies during its launch: a message and exit code 101', async (t) => {
    const profile = await makeProfile(t);
    const app = await startZavrek(t, profile);
    await killDuringLaunch(app);
    assert.deepEqual(await exitOf(app), { code: 101, signal: null });
    assert.match(app.stderr(), /error while running the application: the web view could not be created: /);
});

test('a web process that dies later: the document comes back and stored values are kept', async (t) => {
    const { app, window, killed: before } = await openAndKillWebProcess(t);
    await newWebProcess(app, before);
    await documentBack(app, before);
    assert.equal(await mainWindow(app), window);
});

test('a web process that dies again while the document is coming back: it comes back all the same', async (t) => {
    const { app, window, killed: first } = await openAndKillWebProcess(t);
    // Killed once it shows the document's address: well past its launch,
    // and as a rule still loading the document's modules.
    const second = await newWebProcess(app, first);
    const coming = await Page.connect(app);
    const where = await waitFor('the document in the new web process', async () => {
        // Refused while its blank page gives way to the document.
        const seen = await coming.evaluate('[location.href, document.readyState]', 3000).catch(() => []);
        return seen[0] === `${ORIGIN}/index.html` ? seen[1] : undefined;
    }, { intervalMs: 5 });
    coming.close();
    killAll(second);
    t.diagnostic(`the second web process was killed with the document ${where}`);
    const before = [...first, ...second];
    await newWebProcess(app, before);
    await documentBack(app, before);
    assert.equal(await mainWindow(app), window);
});

test('a web process that cannot be launched to bring the document back: exit code 101, the case typed kept', async (t) => {
    const profile = await makeProfile(t);
    const { app, window, page } = await openZavrek(t, profile);
    await focusByClick(window, page, '#patientName');
    await typeText(window, 'Marie Curie');
    await waitFor('the case handed over', async () =>
        (await page.evaluate(`JSON.parse(localStorage.getItem('zavrek_working_case') ?? '{}').patientName`)) === 'Marie Curie' || undefined,
    );
    page.close();
    const before = webProcesses(app.pid);
    killAll(before);
    await killDuringLaunch(app, before);
    assert.deepEqual(await exitOf(app), { code: 101, signal: null });
    assert.match(app.stderr(), /error while running the application: the web view's process could not be started again: /);

    // The next start offers the case back, as after any crash.
    const next = await openZavrek(t, profile);
    await clickElement(next.window, next.page, '#btnRestoreCase');
    await waitFor('the case restored', async () =>
        (await next.page.evaluate(`document.querySelector('#patientName').value`)) === 'Marie Curie' || undefined,
    );
});
