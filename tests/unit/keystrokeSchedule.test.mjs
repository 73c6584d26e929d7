// When a keystroke's recompute runs: once for many keys, after a pause of keys
// and clicks until a redraw has been timed as cheap, at the next frame after.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, mock, test } from 'node:test';

import { FRAME_BUDGET_MS, KEY_GAP_SHARE, TYPING_PAUSE_MS, createKeystrokeSchedule } from '../../frontend/js/workspace/keystrokeSchedule.js';

let frames = [];

function runFrame() {
    const callbacks = frames;
    frames = [];
    for (const callback of callbacks) callback(performance.now());
}

// Messages posted before this one have been delivered.
function afterMessages() {
    return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
            channel.port1.close();
            resolve();
        };
        channel.port2.postMessage(null);
    });
}

describe('keystroke schedule', () => {
    beforeEach(() => {
        frames = [];
        globalThis.requestAnimationFrame = (callback) => frames.push(callback);
        globalThis.cancelAnimationFrame = () => {};
        mock.timers.enable({ apis: ['setTimeout'] });
    });
    afterEach(() => {
        mock.timers.reset();
        mock.restoreAll();
        delete globalThis.requestAnimationFrame;
        delete globalThis.cancelAnimationFrame;
    });

    test('before any redraw is timed, keys and clicks push the recompute to their pause', () => {
        let runs = 0;
        const schedule = createKeystrokeSchedule(() => {
            runs += 1;
            return true;
        });
        schedule.request();
        mock.timers.tick(60);
        schedule.request();
        runFrame();
        mock.timers.tick(TYPING_PAUSE_MS - 1);
        schedule.postpone(); // a click into the next field
        mock.timers.tick(TYPING_PAUSE_MS - 1);
        assert.equal(runs, 0);
        assert.equal(schedule.pending(), true);
        mock.timers.tick(1);
        assert.equal(runs, 1);
        assert.equal(schedule.pending(), false);
    });

    test('flush runs a waiting recompute at once, and only once', () => {
        let runs = 0;
        const schedule = createKeystrokeSchedule(() => {
            runs += 1;
            return false;
        });
        schedule.flush();
        assert.equal(runs, 0, 'nothing was asked for');
        schedule.request();
        schedule.request();
        schedule.flush();
        mock.timers.tick(TYPING_PAUSE_MS * 2);
        runFrame();
        assert.equal(runs, 1);
    });

    test('once a redraw is timed as cheap, keys recompute at the next frame, once per frame', async () => {
        // The redraw takes no time by this clock, however busy the machine
        // running the test.
        mock.method(performance, 'now', () => 1000);
        let runs = 0;
        const schedule = createKeystrokeSchedule(() => {
            runs += 1;
            return true;
        });
        schedule.request();
        mock.timers.tick(TYPING_PAUSE_MS);
        runFrame(); // the frame that shows it, timed by a message after it
        await afterMessages();
        assert.equal(runs, 1);

        schedule.request();
        schedule.request();
        schedule.postpone();
        assert.equal(frames.length, 1);
        runFrame();
        assert.equal(runs, 2);

        // A new timeline is timed again: back to the pause.
        schedule.forgetCost();
        schedule.request();
        runFrame();
        assert.equal(runs, 2);
        mock.timers.tick(TYPING_PAUSE_MS);
        assert.equal(runs, 3);
    });

    // A clock the test moves: the run, the idle wait before the next frame
    // and that frame's rendering each take what the test says.
    function clockedRun(clock, runMs) {
        mock.method(performance, 'now', () => clock.now);
        return () => {
            clock.now += runMs;
            return true;
        };
    }

    // A schedule whose every run redraws and takes `runMs` by the test's clock;
    // runs() counts them.
    function clockedSchedule(runMs) {
        const clock = { now: 1000 };
        let count = 0;
        const run = clockedRun(clock, runMs);
        const schedule = createKeystrokeSchedule(() => {
            count += 1;
            return run();
        });
        return { clock, schedule, runs: () => count };
    }

    async function showFrame(clock, { idleMs, renderMs }) {
        clock.now += idleMs;
        runFrame();
        clock.now += renderMs;
        await afterMessages();
    }

    test('a cheap redraw run from the pause counts its own time and its frame, not the wait for the frame', async () => {
        const { clock, schedule, runs } = clockedSchedule(12);
        schedule.request();
        mock.timers.tick(TYPING_PAUSE_MS);
        assert.equal(runs(), 1);
        // 12 ms of run and 8 of rendering, after 30 ms doing nothing.
        await showFrame(clock, { idleMs: 30, renderMs: 8 });

        schedule.request();
        assert.equal(frames.length, 1, 'the next keystroke is drawn at the next frame');
        runFrame();
        assert.equal(runs(), 2);
    });

    test('a redraw whose run and frame together exceed the budget keeps keys waiting for the pause', async () => {
        const { clock, schedule, runs } = clockedSchedule(12);
        schedule.request();
        mock.timers.tick(TYPING_PAUSE_MS);
        await showFrame(clock, { idleMs: 0, renderMs: FRAME_BUDGET_MS - 12 + 1 });

        schedule.request();
        runFrame();
        assert.equal(runs(), 1);
        mock.timers.tick(TYPING_PAUSE_MS);
        assert.equal(runs(), 2);

        // Run in a frame, the cost is the run and the rest of that frame.
        schedule.request();
        mock.timers.tick(TYPING_PAUSE_MS);
        await showFrame(clock, { idleMs: 0, renderMs: 5 });
        clock.now += 60; // the next key
        schedule.request();
        runFrame();
        assert.equal(runs(), 4, 'cheap again: drawn at the next frame');
        clock.now += FRAME_BUDGET_MS;
        await afterMessages();
        schedule.request();
        runFrame();
        mock.timers.tick(TYPING_PAUSE_MS - 1);
        assert.equal(runs(), 4, 'the frame that ran it took too long: back to the pause');
        mock.timers.tick(1);
        assert.equal(runs(), 5);
    });

    test('keys coming faster than the page can show each leave the views to the pause', async () => {
        const { clock, schedule, runs } = clockedSchedule(12);
        schedule.request();
        mock.timers.tick(TYPING_PAUSE_MS);
        // 12 ms of run and 18 of rendering: 30 ms, within the budget.
        await showFrame(clock, { idleMs: 0, renderMs: 18 });
        const costMs = 30;
        assert.ok(costMs <= FRAME_BUDGET_MS);

        // A key 60 ms after the last: drawn at the next frame.
        clock.now += 60;
        schedule.request();
        assert.equal(frames.length, 1);
        await showFrame(clock, { idleMs: 0, renderMs: 18 });
        assert.equal(runs(), 2);

        // The next key sooner than the cost allows: the views wait for the pause.
        clock.now += Math.floor(costMs / KEY_GAP_SHARE) - 31;
        schedule.request();
        runFrame();
        assert.equal(runs(), 2);
        mock.timers.tick(TYPING_PAUSE_MS);
        assert.equal(runs(), 3);
    });
});
