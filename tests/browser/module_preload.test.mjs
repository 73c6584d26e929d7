// The page names, in its head, every module its first screen loads, so the
// web view asks for them all at once instead of one import after another.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startSuite } from './harness.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

test('every module loaded at start is preloaded from the head, and every preload is a module loaded', async () => {
    const { page, context, pageErrors } = await suite.open();
    try {
        const { preloads, loaded, inHead } = await page.evaluate(() => {
            const links = [...document.querySelectorAll('link[rel="modulepreload"]')];
            return {
                preloads: links.map((link) => new URL(link.href).pathname).sort(),
                inHead: links.every((link) => link.parentElement === document.head),
                loaded: performance
                    .getEntriesByType('resource')
                    .map((entry) => new URL(entry.name).pathname)
                    .filter((path) => path.startsWith('/js/') && path !== '/js/app.js')
                    .sort(),
            };
        });
        assert.ok(preloads.length > 10, `${preloads.length} preloads`);
        assert.ok(inHead);
        assert.deepEqual([...new Set(loaded)], preloads);
        assert.deepEqual(pageErrors, []);
    } finally {
        await context.close();
    }
});
