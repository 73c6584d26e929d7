// Starting, stopping, and what survives a restart.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
    closeWindow,
    exitOf,
    isAlive,
    makeProfile,
    openZavrek,
    startZavrek,
    waitFor,
} from './harness.mjs';

// Each way of ending the program as a user or the desktop would.
const endings = [
    { name: 'closing the window (WM_DELETE_WINDOW)', end: (app, window) => closeWindow(window) },
    { name: 'SIGTERM', end: (app) => process.kill(app.pid, 'SIGTERM') },
    { name: 'SIGINT', end: (app) => process.kill(app.pid, 'SIGINT') },
];

for (const { name, end } of endings) {
    test(`${name} ends the program with code 0 and leaves no process behind`, async (t) => {
        const profile = await makeProfile(t);
        const { app, window } = await openZavrek(t, profile);
        const tree = app.processTree();
        assert.ok(tree.length > 0, 'the web view runs processes of its own');

        await end(app, window);
        assert.deepEqual(await exitOf(app), { code: 0, signal: null });
        // They notice their parent is gone, and end, within moments.
        await waitFor('the web view processes to end', () => tree.filter(isAlive).length === 0, {
            timeoutMs: 5000,
        }).catch(() => {});
        assert.deepEqual(tree.filter(isAlive), [], 'no web view process outlives the program');
    });

    test(`a value stored just before ${name} is there at the next start`, async (t) => {
        const profile = await makeProfile(t);
        const value = `stored ${name} ${Date.now()} — été 张三`;
        {
            const { app, window, page } = await openZavrek(t, profile);
            assert.equal(await page.evaluate(`localStorage.getItem('zavrek_window_test')`), null);
            await page.evaluate(`localStorage.setItem('zavrek_window_test', ${JSON.stringify(value)})`);
            await end(app, window);
            assert.equal((await exitOf(app)).code, 0);
        }
        {
            const { page } = await openZavrek(t, profile);
            assert.equal(await page.evaluate(`localStorage.getItem('zavrek_window_test')`), value);
        }
    });
}

test('the stored values live in the folder named by the identifier in the data folder', async (t) => {
    const profile = await makeProfile(t);
    const { app, window, page } = await openZavrek(t, profile);
    await page.evaluate(`localStorage.setItem('zavrek_window_test', 'x')`);
    await closeWindow(window);
    await exitOf(app);
    const { readdirSync, existsSync } = await import('node:fs');
    assert.ok(existsSync(`${profile.dataHome}/org.zavrek.Zavrek`), 'data folder');
    assert.deepEqual(readdirSync(profile.dataHome), ['org.zavrek.Zavrek'], 'nothing else in the data folder');
    assert.deepEqual(readdirSync(profile.home).filter((name) => !name.startsWith('.')), [], 'nothing in the home folder');
});

test('XDG_DATA_HOME unset: the data folder is ~/.local/share/<identifier>', async (t) => {
    const profile = await makeProfile(t);
    const first = await openZavrek(t, profile, { env: { XDG_DATA_HOME: undefined } });
    await first.page.evaluate(`localStorage.setItem('zavrek_window_test', 'in the home')`);
    await closeWindow(first.window);
    await exitOf(first.app);
    const { existsSync } = await import('node:fs');
    assert.ok(existsSync(`${profile.home}/.local/share/org.zavrek.Zavrek`));

    const second = await openZavrek(t, profile, { env: { XDG_DATA_HOME: undefined } });
    assert.equal(await second.page.evaluate(`localStorage.getItem('zavrek_window_test')`), 'in the home');
});

// Without any display the program cannot start.
const noDisplays = [
    { name: 'no DISPLAY and no WAYLAND_DISPLAY', env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } },
    { name: 'a DISPLAY that does not exist', env: { DISPLAY: ':9999', WAYLAND_DISPLAY: undefined } },
];

for (const { name, env } of noDisplays) {
    test(`${name}: a message on standard error and exit code 101`, async (t) => {
        const profile = await makeProfile(t);
        const app = await startZavrek(t, profile, { env, inspector: false });
        assert.deepEqual(await exitOf(app), { code: 101, signal: null });
        assert.match(app.stderr(), /error while running the application: no display could be opened/);
    });
}
