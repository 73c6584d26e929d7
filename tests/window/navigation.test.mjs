// The web view stays on the private origin: other places and new windows are
// refused, and the document keeps running.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ORIGIN, makeProfile, openZavrek, sleep, waitFor, windowsOf } from './harness.mjs';

const refused = [
    { what: 'a remote page', url: 'https://example.com/' },
    { what: 'a plain-HTTP page', url: 'http://127.0.0.1:9/' },
    { what: 'a local file', url: 'file:///etc/hostname' },
    { what: 'another host of the private scheme', url: 'zavrek://elsewhere/index.html' },
    { what: 'a look-alike host', url: 'zavrek://app.example.com/index.html' },
];

test('navigations away from the private origin are refused', async (t) => {
    const profile = await makeProfile(t);
    const { app, window, page } = await openZavrek(t, profile);
    await page.evaluate(`(window.__stillHere = 'yes')`);
    for (const { what, url } of refused) {
        for (const how of ['location.href = URL', 'document.body.appendChild(Object.assign(document.createElement("a"), { href: URL })).click()']) {
            await page.evaluate(`(() => { const URL = ${JSON.stringify(url)}; ${how}; return true; })()`);
            await sleep(300);
            assert.deepEqual(
                await page.evaluate('[location.href, window.__stillHere]'),
                [`${ORIGIN}/index.html`, 'yes'],
                `${what} via ${how}`,
            );
        }
    }
    assert.deepEqual(await windowsOf(app.pid), [window]);
});

test('new windows are refused', async (t) => {
    const profile = await makeProfile(t);
    const { app, window, page } = await openZavrek(t, profile);
    const opened = await page.evaluate(`[
        window.open('${ORIGIN}/index.html'),
        window.open('https://example.com/', '_blank'),
        window.open('about:blank', 'named'),
    ].map((handle) => handle === null)`);
    assert.deepEqual(opened, [true, true, true]);
    await page.evaluate(`(() => {
        const link = Object.assign(document.createElement('a'), { href: '${ORIGIN}/index.html', target: '_blank' });
        document.body.appendChild(link);
        link.click();
        return true;
    })()`);
    await sleep(500);
    assert.deepEqual(await windowsOf(app.pid), [window]);
    assert.equal(await page.evaluate('location.href'), `${ORIGIN}/index.html`);
});

test('navigation within the private origin is allowed', async (t) => {
    const profile = await makeProfile(t);
    const { page } = await openZavrek(t, profile);
    await page.evaluate(`(location.hash = 'top', true)`);
    assert.equal(await page.evaluate('location.href'), `${ORIGIN}/index.html#top`);
    // Navigate after the answer, so the evaluation is not cut off by the
    // unload; one plain evaluation, since on a busy machine the timer can fire
    // before the second round trip of awaiting a promise reaches the page.
    await page.command('Runtime.evaluate', {
        expression: `setTimeout(() => { location.href = '${ORIGIN}/?reloaded=1'; }, 50), true`,
    });
    await waitFor('the new document', async () => {
        const [href, state] = await page.evaluate('[location.href, document.readyState]');
        return href === `${ORIGIN}/?reloaded=1` && state === 'complete';
    });
});
