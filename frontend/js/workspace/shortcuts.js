// Every keyboard shortcut of the workspace in one table, answered by one
// listener on the document, ahead of the fields' own keys. Ctrl stands for
// Command too. A dialog marked data-own-undo (it has text fields of its own,
// or asks a question the case waits for) keeps Ctrl+Z and Ctrl+Y.
export const SHORTCUTS = Object.freeze([
    Object.freeze({ name: 'undo', key: 'z', ctrl: true, shift: false, ownUndo: true }),
    Object.freeze({ name: 'redo', key: 'z', ctrl: true, shift: true, ownUndo: true }),
    Object.freeze({ name: 'redo', key: 'y', ctrl: true, shift: false, ownUndo: true }),
    Object.freeze({ name: 'save', key: 's', ctrl: true, shift: false }),
    Object.freeze({ name: 'open', key: 'o', ctrl: true, shift: false }),
    Object.freeze({ name: 'print', key: 'p', ctrl: true, shift: false }),
    Object.freeze({ name: 'pumpSheet', key: 'p', ctrl: true, shift: true }),
    Object.freeze({ name: 'plan', key: 't', ctrl: true, shift: false }),
    Object.freeze({ name: 'infusion', key: 'i', ctrl: true, shift: false }),
    Object.freeze({ name: 'help', key: 'F1', ctrl: false, shift: false }),
]);

const actions = new Map();
let listening = false;

function inOwnUndoDialog(event) {
    return Boolean(event.target && event.target.closest && event.target.closest('[data-own-undo]'));
}

/** The shortcut `event` is, if any: its entry in the table. */
export function shortcutOf(event) {
    const ctrl = Boolean(event.ctrlKey || event.metaKey);
    if (event.altKey || typeof event.key !== 'string') {
        return null;
    }
    return (
        SHORTCUTS.find((entry) => {
            const key = entry.ctrl ? event.key.toLowerCase() : event.key;
            return key === entry.key && ctrl === entry.ctrl && Boolean(event.shiftKey) === entry.shift && !(entry.ownUndo && inOwnUndoDialog(event));
        }) || null
    );
}

function answer(event) {
    const entry = shortcutOf(event);
    const action = entry && actions.get(entry.name);
    if (action) {
        // The web view's own command for the key never runs over the page.
        event.preventDefault();
        action(event);
    }
}

/** Has the shortcuts named `name` in the table run `action(event)`. */
export function onShortcut(name, action) {
    actions.set(name, action);
    if (!listening && typeof document !== 'undefined') {
        listening = true;
        document.addEventListener('keydown', answer, true);
    }
}
