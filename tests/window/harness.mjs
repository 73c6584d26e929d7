// Drives the real program under the X server of the test run (xvfb-run): starts
// build/zavrek in a throw-away profile, finds its window as the X server sees
// it, talks to its page through WebKit's inspector protocol, and cleans up
// every process and folder it made, whatever the test's outcome.
// Its parts: process.mjs (the program and its profile), x11.mjs (windows and
// input), inspector.mjs (the page); the suites import them all from here.
import { startZavrek } from './process.mjs';
import { mainWindow } from './x11.mjs';
import { Page } from './inspector.mjs';

export * from './process.mjs';
export * from './x11.mjs';
export * from './inspector.mjs';

// Starts the program and waits for its window and its started document.
export async function openZavrek(t, profile, options) {
    const app = await startZavrek(t, profile, options);
    const window = await mainWindow(app);
    const page = await Page.connect(app);
    t.after(() => page.close());
    await page.loaded();
    await page.started();
    app.processTree();
    return { app, window, page };
}
