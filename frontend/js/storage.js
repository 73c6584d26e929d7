// The web view's per-origin storage, read and written through one guard: a
// page whose storage is refused (quota, privacy settings) still works, it
// just remembers nothing.

export function readStored(key) {
    try {
        return globalThis.localStorage ? globalThis.localStorage.getItem(key) : null;
    } catch {
        return null;
    }
}

export function writeStored(key, value) {
    try {
        if (globalThis.localStorage) {
            globalThis.localStorage.setItem(key, value);
        }
    } catch {
        // Refused: the value is simply not remembered.
    }
}

export function removeStored(key) {
    try {
        if (globalThis.localStorage) {
            globalThis.localStorage.removeItem(key);
        }
    } catch {
        // Refused: nothing to undo.
    }
}
