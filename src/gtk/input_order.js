// Keys and clicks reach the page in the order they were made, as in a
// browser. WebKitGTK sends key events and mouse events to the page in two
// queues of their own, each waiting for the page to take its last event: on a
// machine that draws without a GPU a key may wait there for a few hundred
// milliseconds, and a click made after it overtakes it, so that the key lands
// in the field just clicked (or a key typed just after a click lands in the
// field left). The native side tells this script of every key press and
// button press as the window receives them (`window.zavrekInputOrder.made`),
// ahead of the events themselves, so the page knows their true order:
// - a press that arrives while keys made before it are still on their way is
//   held (no focus change, no click) and carried out once they have arrived;
// - a key that arrives while a press made before it is still on its way is
//   held and typed once the press has been carried out.
// Only what can be carried out as it would have been is held: presses on text
// fields and on buttons, check boxes and links; keys that type a character,
// Backspace and Delete. Anything else acts when it arrives. Nothing is held
// for long: if what it waits for has not come within a second (a press on a
// scroll bar reaches no page), it goes ahead.
(() => {
    'use strict';
    if ('zavrekInputOrder' in window) {
        return;
    }
    const WAIT_MS = 1000;
    // The page's clock and the times events carry can differ by a few
    // milliseconds: announcements are compared with events that much apart.
    const CLOCKS_MS = 50;
    // What the window received and the page has not yet: { n, at } each,
    // in order; `n` numbers keys and presses in one sequence.
    const keys = [];
    const presses = [];
    let made = 0;
    // Keys and presses that arrived before something made earlier, in the
    // order they were made: { n, at, run() }.
    const held = [];
    // The release and the click of a held press are part of it.
    let swallowRelease = false;
    let swallowClick = false;
    let timer = 0;

    const now = () => performance.now();

    function isTextField(node) {
        if (!node || node.disabled || node.readOnly) {
            return false;
        }
        if (node.tagName === 'TEXTAREA' || node.isContentEditable) {
            return true;
        }
        return node.tagName === 'INPUT' && /^(text|search|number|tel|url|email|password)$/i.test(node.type || 'text');
    }

    function clickable(node) {
        const selector = 'button, a[href], label, input[type="checkbox"], input[type="radio"], input[type="button"], input[type="submit"]';
        const element = node && node.closest ? node.closest(selector) : null;
        return element && !element.disabled ? element : null;
    }

    function typesText(event) {
        if (event.ctrlKey || event.altKey || event.metaKey || event.isComposing) {
            return false;
        }
        return event.key === 'Backspace' || event.key === 'Delete' || [...event.key].length === 1;
    }

    function press(target) {
        if (isTextField(target)) {
            if (document.activeElement !== target) {
                // The caret after the text, as after a click past its end;
                // set first, so that a field that selects its text when
                // focused still does.
                try {
                    const end = target.value.length;
                    target.setSelectionRange(end, end);
                } catch {
                    // A field without a caret (number): the focus is enough.
                }
                target.focus({ preventScroll: true });
            }
            return;
        }
        const element = clickable(target);
        if (element) {
            element.focus({ preventScroll: true });
            element.click();
        }
    }

    function type(facts) {
        const field = document.activeElement;
        const init = { key: facts.key, code: facts.code, shiftKey: facts.shiftKey, bubbles: true, cancelable: true, composed: true };
        const going = (field || document.body).dispatchEvent(new KeyboardEvent('keydown', init));
        if (!going || !isTextField(field)) {
            return;
        }
        if (facts.key === 'Backspace') {
            document.execCommand('delete', false);
        } else if (facts.key === 'Delete') {
            document.execCommand('forwardDelete', false);
        } else {
            document.execCommand('insertText', false, facts.key);
        }
    }

    // Mouse events keep their order among themselves: one made after a press
    // was announced arrives after that press, so a press still awaited then
    // reached no page (a press on a scroll bar).
    function forgetLostPresses(event) {
        while (presses.length > 0 && presses[0].at < event.timeStamp - CLOCKS_MS) {
            presses.shift();
        }
    }

    // The number of the earliest thing made that has not arrived.
    function firstAwaited() {
        return Math.min(keys.length > 0 ? keys[0].n : Infinity, presses.length > 0 ? presses[0].n : Infinity);
    }

    // What waited too long waits no more: whatever it waits for is taken
    // for lost (it reached no page).
    function giveUpOnLost() {
        if (held.length === 0 || now() - held[0].at <= WAIT_MS) {
            return;
        }
        const n = held[0].n;
        while (keys.length > 0 && keys[0].n < n) keys.shift();
        while (presses.length > 0 && presses[0].n < n) presses.shift();
    }

    // Carries out, in order, what is held and has nothing made before it
    // still on its way, up to (not including) `upTo`.
    function release(upTo = Infinity) {
        giveUpOnLost();
        while (held.length > 0 && held[0].n < upTo && held[0].n < firstAwaited()) {
            held.shift().run();
        }
        clearTimeout(timer);
        if (held.length > 0) {
            timer = setTimeout(release, 50);
        }
    }

    // After the event in hand has had its effect.
    function releaseSoon() {
        clearTimeout(timer);
        timer = setTimeout(release, 0);
    }

    function hold(entry, run, event) {
        event.preventDefault();
        event.stopImmediatePropagation();
        let i = held.length;
        while (i > 0 && held[i - 1].n > entry.n) i--;
        held.splice(i, 0, { n: entry.n, at: now(), run });
        releaseSoon();
    }

    // Whether an event made as `n` may act now: nothing made before it is
    // still on its way or held.
    function mayAct(n) {
        return n < firstAwaited() && (held.length === 0 || held[0].n > n);
    }

    // An event announced in `queue` has arrived: it acts now if nothing
    // made before it is on its way or held; otherwise `run` (null for what
    // cannot be carried out later) is held in its place. Says whether it was.
    function arrived(queue, event, run) {
        const entry = queue.shift();
        if (!entry) {
            release();
            return false;
        }
        release(entry.n);
        if (!mayAct(entry.n) && run) {
            hold(entry, run, event);
            return true;
        }
        releaseSoon();
        return false;
    }

    function onKey(event) {
        if (!event.isTrusted) {
            return;
        }
        const facts = { key: event.key, code: event.code, shiftKey: event.shiftKey };
        arrived(keys, event, typesText(event) ? () => type(facts) : null);
    }

    function onPress(event) {
        if (!event.isTrusted) {
            return;
        }
        swallowClick = false;
        const target = event.target;
        const holdable = isTextField(target) || clickable(target);
        if (arrived(presses, event, holdable ? () => press(target) : null)) {
            swallowRelease = true;
        }
    }

    // The release and the click of a held press: it is carried out whole.
    function onRelease(event) {
        if (!event.isTrusted) {
            return;
        }
        if (event.type === 'mouseup' && swallowRelease) {
            swallowRelease = false;
            swallowClick = true;
        } else if (!(event.type === 'click' && swallowClick)) {
            return;
        }
        if (event.type === 'click') {
            swallowClick = false;
        }
        event.preventDefault();
        event.stopImmediatePropagation();
    }

    // A movement of the pointer made after a press was announced shows
    // whether that press reached the page.
    function onMouseMove(event) {
        if (event.isTrusted && presses.length > 0) {
            forgetLostPresses(event);
            release();
        }
    }

    window.addEventListener('keydown', onKey, true);
    window.addEventListener('mousedown', onPress, true);
    window.addEventListener('mousemove', onMouseMove, true);
    window.addEventListener('mouseup', onRelease, true);
    window.addEventListener('click', onRelease, true);

    Object.defineProperty(window, 'zavrekInputOrder', {
        value: Object.freeze({
            made(kind) {
                const entry = { n: made++, at: now() };
                if (kind === 'key') {
                    keys.push(entry);
                } else if (kind === 'press') {
                    presses.push(entry);
                }
            },
        }),
    });
})();
