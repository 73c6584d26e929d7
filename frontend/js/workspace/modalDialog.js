// A dialog over the workspace, as the page builds it: an overlay holding one
// role="dialog" box, hidden by two classes. Shown, it is the only thing the
// keyboard and assistive technology can reach; Escape, its close button or a
// click on the dimmed area closes it, and the focus goes back.

// The page builds each dialog hidden with these two classes: fully
// transparent and deaf to the pointer. Removing them fades it in.
const HIDDEN_CLASSES = ['opacity-0', 'pointer-events-none'];

const FOCUSABLE = 'button, input, select, textarea, [href], [tabindex]:not([tabindex="-1"])';

// While the dialog is hidden it is out of the focus order and away from
// assistive technology; shown, it is the only thing either can reach.
function setDialogReachable(modal, reachable) {
    modal.inert = !reachable;
    if (reachable) {
        modal.removeAttribute('aria-hidden');
    } else {
        modal.setAttribute('aria-hidden', 'true');
    }
}

export function isDialogOpen(modal) {
    return Boolean(modal) && !modal.classList.contains(HIDDEN_CLASSES[0]);
}

/** Whether any dialog of the page is open. */
export function anyDialogOpen() {
    return [...document.querySelectorAll('[role="dialog"]')].some((box) => isDialogOpen(box.parentElement));
}

// Tab from the last control goes back to the first, Shift+Tab from the first
// to the last, so the keyboard never wanders behind the overlay.
function keepTabInside(modal, event) {
    const controls = [...modal.querySelectorAll(FOCUSABLE)].filter((element) => !element.disabled);
    if (controls.length === 0) {
        return;
    }
    const first = controls[0];
    const last = controls[controls.length - 1];
    const active = document.activeElement;
    if (!modal.contains(active)) {
        event.preventDefault();
        first.focus();
    } else if (event.shiftKey && active === first) {
        event.preventDefault();
        last.focus();
    } else if (!event.shiftKey && active === last) {
        event.preventDefault();
        first.focus();
    }
}

/**
 * Wires the dialog `modal` (the overlay) to its open and close buttons.
 * `onOpen()` runs before it shows and may give the element to focus (the
 * close button otherwise); `onShown(element)` runs once that has the focus. On closing, the focus returns to the open button,
 * or with `returnFocus: 'previous'` to whatever had it before the dialog
 * opened (a dialog a key opens from anywhere). Gives { open, close }.
 */
export function wireModalDialog(modal, openButton, closeButton, { onOpen = () => null, onShown = () => {}, returnFocus = 'opener' } = {}) {
    let focusBefore = null;

    const open = () => {
        if (isDialogOpen(modal)) {
            return;
        }
        focusBefore = document.activeElement;
        const focusTarget = onOpen() || closeButton;
        modal.classList.remove(...HIDDEN_CLASSES);
        setDialogReachable(modal, true);
        focusTarget.focus();
        onShown(focusTarget);
    };
    const close = () => {
        if (!isDialogOpen(modal)) {
            return;
        }
        modal.classList.add(...HIDDEN_CLASSES);
        setDialogReachable(modal, false);
        const back = returnFocus === 'previous' && focusBefore && focusBefore.isConnected && focusBefore !== document.body ? focusBefore : openButton;
        focusBefore = null;
        if (back) {
            back.focus();
        }
    };

    if (openButton) {
        openButton.addEventListener('click', open);
    }
    closeButton.addEventListener('click', close);
    modal.addEventListener('click', (event) => {
        // Only the dimmed overlay itself closes; clicks inside the box bubble
        // up here with another target.
        if (event.target === modal) {
            close();
        }
    });
    document.addEventListener('keydown', (event) => {
        if (!isDialogOpen(modal) || event.isComposing) {
            return;
        }
        if (event.key === 'Escape') {
            event.preventDefault();
            close();
        } else if (event.key === 'Tab' || event.code === 'Tab') {
            // WebKitGTK names Shift+Tab (ISO_Left_Tab) "Unidentified": the
            // physical key tells it apart.
            keepTabInside(modal, event);
        }
    });
    setDialogReachable(modal, isDialogOpen(modal));
    return { open, close };
}
