// The web view's own process failing: before the document has loaded the
// program cannot start; afterwards the document is brought back.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { ORIGIN, Page, descendants, exitOf, giveUpIfEnded, mainWindow, makeProfile, openZavrek, sleep, startZavrek, waitFor } from './harness.mjs';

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

test('a web process that dies during its launch: a message and exit code 101', async (t) => {
    const profile = await makeProfile(t);
    const app = await startZavrek(t, profile);
    // Frozen the moment it appears, then killed: to WebKit, a helper that
    // could not start.
    const victims = await waitFor(
        'the web process',
        () => {
            const found = webProcesses(app.pid);
            for (const pid of found) process.kill(pid, 'SIGSTOP');
            return found.length > 0 ? found : undefined;
        },
        { intervalMs: 1 },
    );
    await sleep(500);
    for (const pid of victims) process.kill(pid, 'SIGKILL');
    assert.deepEqual(await exitOf(app), { code: 101, signal: null });
    assert.match(app.stderr(), /error while running the application: the web view could not be created: /);
});

test('a web process that dies later: the document comes back and stored values are kept', async (t) => {
    const profile = await makeProfile(t);
    const { app, window, page } = await openZavrek(t, profile);
    await page.evaluate(`localStorage.setItem('zavrek_window_test', 'kept')`);
    page.close();
    const before = webProcesses(app.pid);
    for (const pid of before) process.kill(pid, 'SIGKILL');

    await waitFor('a new web process', async () => {
        await giveUpIfEnded(app, 'instead of starting a new web process');
        return webProcesses(app.pid).some((pid) => !before.includes(pid));
    });
    const again = await Page.connect(app);
    t.after(() => again.close());
    await waitFor('the document to come back', async () => {
        const [href, state, stored] = await again.evaluate(
            `[location.href, document.readyState, localStorage.getItem('zavrek_window_test')]`,
            3000,
        );
        return href === `${ORIGIN}/index.html` && state === 'complete' && stored === 'kept';
    });
    assert.equal(await mainWindow(app), window);
    assert.ok(webProcesses(app.pid).every((pid) => !before.includes(pid)), 'a new web process');
});
