// Undo and redo over whole case records. The history holds the states before
// each step; the workspace says when a step happens and applies what undo or
// redo hands back.

export const HISTORY_LIMIT = 500;

export function createHistory(limit = HISTORY_LIMIT) {
    return { undo: [], redo: [], limit };
}

/** Records a step: `before` is the case as it was before it. */
export function recordStep(history, before) {
    history.undo.push(before);
    if (history.undo.length > history.limit) {
        history.undo.shift();
    }
    history.redo.length = 0;
}

/** The case to show on undo, given the one on screen; null when none. */
export function stepBack(history, current) {
    if (history.undo.length === 0) {
        return null;
    }
    history.redo.push(current);
    return history.undo.pop();
}

/** The case to show on redo, given the one on screen; null when none. */
export function stepForward(history, current) {
    if (history.redo.length === 0) {
        return null;
    }
    history.undo.push(current);
    return history.redo.pop();
}
