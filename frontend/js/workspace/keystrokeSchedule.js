// When the recompute asked for by keystrokes runs.
//
// A web view hands the page one key at a time and sends the next only once
// the page has taken the last, while clicks travel apart: a key still waiting
// when the user clicks the next field lands in that field. So a keystroke
// only changes the rows and asks for a recompute, and the recompute runs
// once for however many keys arrived:
// - at the next frame, while showing a recompute costs the page well under
//   the time between two keys: at most 40 ms, and two thirds of the time
//   since the key before, which leaves the page a third of the gap to take
//   the key itself and whatever else the machine is busy with (at 60 ms a
//   key, one core busy and 501 points, every key was still taken before the
//   next, the longest wait 45 ms);
// - otherwise once keys and clicks pause, so that no long frame runs while keys are
//   still coming (on a machine drawing without a GPU, a frame of the 501-point
//   chart was measured at 90 to 160 ms). A pause is longer than the gap
//   between two fields of a hurried hand, so the long frame does not meet
//   the keys of the next field either.
// Until a redraw of the chart has been timed, on this machine and at this
// timeline's length, keys wait for the pause: a first long frame under the
// keys is enough to misplace one. A recompute that leaves the chart alone (a
// name) says nothing of what a redraw costs. A page that gets no frames
// (hidden) still recomputes, by a timer.

export const FRAME_BUDGET_MS = 40;
export const KEY_GAP_SHARE = 2 / 3;
export const TYPING_PAUSE_MS = 400;
const HIDDEN_PAGE_MAX_MS = 250;

const hasFrames = () => typeof requestAnimationFrame === 'function';

/**
 * `run()` does the recompute and says whether it redrew the chart. Gives
 * { request, flush, cancel, postpone, pending, forgetCost }: request() after
 * a keystroke, postpone() on any key or click, flush() to run one still asked
 * for now (for anything that reads the views), cancel() when a recompute runs
 * for another reason, pending() whether one is asked for, forgetCost() when a
 * redraw will cost something else (a new timeline).
 */
export function createKeystrokeSchedule(run) {
    let pending = null;
    // How long the last keystroke recompute that redrew the chart kept the
    // page busy, its own run and the frame that showed it.
    let lastCostMs = Infinity;
    // When the last keystroke asked for a recompute.
    let lastKeyAt = -Infinity;

    function cancel() {
        if (!pending) {
            return;
        }
        if (pending.frame && typeof cancelAnimationFrame === 'function') {
            cancelAnimationFrame(pending.frame);
        }
        clearTimeout(pending.timer);
        pending = null;
    }

    // What the page spent on it: the run itself, then the rendering of the
    // frame that shows it, from that frame's callback to a message posted in
    // it. A run from the pause timer waits idle for the next frame; that wait
    // costs the page nothing and is not counted, or a cheap view would read
    // as up to a frame dearer and never be drawn at the next frame.
    function measure(runMs, inFrame) {
        if (!hasFrames() || typeof MessageChannel !== 'function') {
            return;
        }
        // A message posted during a frame arrives once that frame is drawn.
        const afterDrawn = () => {
            const frameStarted = performance.now();
            const channel = new MessageChannel();
            channel.port1.onmessage = () => {
                lastCostMs = runMs + (performance.now() - frameStarted);
                channel.port1.close();
            };
            channel.port2.postMessage(null);
        };
        if (inFrame) {
            afterDrawn();
        } else {
            requestAnimationFrame(afterDrawn);
        }
    }

    function runNow(inFrame, measured = true) {
        if (!pending) {
            return;
        }
        cancel();
        const started = performance.now();
        const redrew = run();
        if (measured && redrew) {
            measure(performance.now() - started, inFrame);
        }
    }

    function request() {
        const now = performance.now();
        const gapMs = now - lastKeyAt;
        lastKeyAt = now;
        if (hasFrames() && lastCostMs <= FRAME_BUDGET_MS && (lastCostMs <= gapMs * KEY_GAP_SHARE || (pending && !pending.waitsForPause))) {
            if (!pending) {
                pending = {
                    frame: requestAnimationFrame(() => runNow(true)),
                    timer: setTimeout(() => runNow(false), HIDDEN_PAGE_MAX_MS),
                };
            }
            return;
        }
        // Each key moves the recompute to the next pause.
        cancel();
        pending = { frame: 0, waitsForPause: true, timer: setTimeout(() => runNow(false), TYPING_PAUSE_MS) };
    }

    // Any key or click moves a recompute that waits for a pause: the hand is
    // still busy, and the next keys may follow this click.
    function postpone() {
        if (pending && pending.waitsForPause) {
            clearTimeout(pending.timer);
            pending.timer = setTimeout(() => runNow(false), TYPING_PAUSE_MS);
        }
    }

    return {
        request,
        flush: () => runNow(false, false),
        cancel,
        postpone,
        pending: () => pending !== null,
        forgetCost: () => {
            lastCostMs = Infinity;
        },
    };
}
