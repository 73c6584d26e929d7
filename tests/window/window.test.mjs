// The main window as the X server and the page see it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
    ORIGIN,
    geometry,
    makeProfile,
    openZavrek,
    sleep,
    waitFor,
    windowName,
    windowsOf,
    xdotool,
    xprop,
} from './harness.mjs';

test('one window titled Zavrek whose client area is 1280 x 800, showing the start document', async (t) => {
    const profile = await makeProfile(t);
    const { app, window, page } = await openZavrek(t, profile);

    const windows = await windowsOf(app.pid);
    assert.deepEqual(windows, [window], 'exactly one visible window');
    assert.equal(await xdotool('getwindowfocus'), window, 'focused at start');
    assert.equal(await windowName(window), 'Zavrek');
    const { width, height } = await geometry(window);
    assert.deepEqual({ width, height }, { width: 1280, height: 800 });

    const seen = await page.evaluate(`({
        href: location.href,
        origin: location.origin,
        secure: isSecureContext,
        width: innerWidth,
        height: innerHeight,
        ratio: devicePixelRatio,
    })`);
    assert.deepEqual(seen, {
        href: `${ORIGIN}/index.html`,
        origin: ORIGIN,
        secure: true,
        width: 1280,
        height: 800,
        ratio: 1,
    });
});

test('the module scripts of the document load over the private scheme and run', async (t) => {
    const profile = await makeProfile(t);
    const { page } = await openZavrek(t, profile);
    const modules = await page.evaluate(`(async () => {
        const sources = [...document.querySelectorAll('script[type="module"][src]')].map((s) => s.src);
        const loaded = await Promise.all(sources.map((src) => import(src).then(() => 'ran', (e) => String(e))));
        return { sources, loaded };
    })()`);
    assert.ok(modules.sources.length > 0, 'the document names at least one module script');
    for (const source of modules.sources) assert.ok(source.startsWith(`${ORIGIN}/`), source);
    assert.deepEqual(modules.loaded, modules.sources.map(() => 'ran'));
});

test('answers from the private scheme carry status, content type and the origin header', async (t) => {
    const profile = await makeProfile(t);
    const { page } = await openZavrek(t, profile);
    const cases = [
        { path: 'index.html', status: 200, type: 'text/html' },
        { path: '', status: 200, type: 'text/html' },
        { path: 'index.html?x=1#top', status: 200, type: 'text/html' },
        // A path with no entry is answered with the start document.
        { path: 'locales/xx-no-such-file.json', status: 200, type: 'text/html' },
    ];
    for (const c of cases) {
        const answer = await page.evaluate(`fetch(${JSON.stringify(c.path)}).then(async (r) => ({
            status: r.status,
            type: r.headers.get('content-type'),
            allowOrigin: r.headers.get('access-control-allow-origin'),
            startsLikeHtml: /^\\s*<(!doctype|html)/i.test(await r.text()),
        }))`);
        assert.deepEqual(
            answer,
            { status: c.status, type: c.type, allowOrigin: ORIGIN, startsLikeHtml: true },
            `fetch of "${c.path}"`,
        );
    }
});

test('the window is resizable, the web view fills it, and it carries the 32 x 32 icon', async (t) => {
    const profile = await makeProfile(t);
    const { window, page } = await openZavrek(t, profile);

    const icon = await xprop(window, '_NET_WM_ICON');
    assert.match(icon, /Icon \(32 x 32\)/);
    assert.match(await xprop(window, 'WM_CLASS'), /"org\.zavrek\.Zavrek"/);
    const hints = await xprop(window, 'WM_NORMAL_HINTS');
    assert.doesNotMatch(hints, /program specified maximum size/, 'no maximum size');

    for (const size of [
        { width: 1000, height: 640 },
        { width: 1600, height: 900 },
    ]) {
        await xdotool('windowsize', '--sync', window, String(size.width), String(size.height));
        await waitFor(`the web view at ${size.width} x ${size.height}`, async () => {
            const inner = await page.evaluate('[innerWidth, innerHeight]');
            return inner[0] === size.width && inner[1] === size.height;
        });
    }
});

test('Ctrl + wheel and Ctrl + plus/minus do not zoom the page', async (t) => {
    const profile = await makeProfile(t);
    const { window, page } = await openZavrek(t, profile);
    const before = await page.evaluate('[innerWidth, innerHeight, devicePixelRatio, visualViewport.scale]');
    assert.deepEqual(before, [1280, 800, 1, 1]);

    await xdotool('windowfocus', '--sync', window);
    await xdotool('mousemove', '--window', window, '640', '400');
    await xdotool('keydown', 'ctrl', 'click', '--repeat', '3', '4', 'keyup', 'ctrl');
    await xdotool('key', 'ctrl+plus', 'ctrl+equal', 'ctrl+plus');
    await xdotool('keydown', 'ctrl', 'click', '--repeat', '3', '5', 'keyup', 'ctrl');
    await xdotool('key', 'ctrl+minus', 'ctrl+minus');
    // The input has been handled once the page answers after it.
    await sleep(300);
    assert.deepEqual(await page.evaluate('[innerWidth, innerHeight, devicePixelRatio, visualViewport.scale]'), before);
});

test('command-line arguments are ignored', async (t) => {
    const profile = await makeProfile(t);
    const args = ['--help', '--version', '--gapplication-service', 'zavrek://app/other.html', '/etc/passwd'];
    const { app, window, page } = await openZavrek(t, profile, { args });
    assert.equal(await windowName(window), 'Zavrek');
    assert.equal(await page.evaluate('location.href'), `${ORIGIN}/index.html`);
    assert.doesNotMatch(app.stderr(), /Usage|unknown option|Unknown option/i);
});
