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

// The desktop shell keeps the working case in a file of its own too, which
// reaches the disk at once where localStorage takes about a second: a crash
// then loses no more than the last moment's change. Elsewhere (a browser)
// there is no such copy, and localStorage alone keeps the case.
function shellCopy() {
    const copy = globalThis.zavrekWorkingCase;
    return copy && typeof copy.keep === 'function' ? copy : null;
}

/** The working case the shell kept at the last run, or null. */
export function readKeptByShell() {
    const kept = shellCopy()?.kept;
    return typeof kept === 'string' && kept !== '' ? kept : null;
}

/** The name the shell moved a kept file it could not read to, or null. */
export function keptSetAside() {
    const name = shellCopy()?.setAside;
    return typeof name === 'string' && name !== '' ? name : null;
}

/**
 * Has the shell keep `text` as the working case, where it can. Resolves to
 * the shell's outcome ({ written: true } or { written: false, reason, cause,
 * folder, message }), or null where there is no shell copy or no answer.
 */
export async function keepInShell(text) {
    try {
        const outcome = await shellCopy()?.keep(text);
        return outcome && typeof outcome === 'object' && typeof outcome.written === 'boolean' ? outcome : null;
    } catch {
        // Refused: localStorage still keeps it.
        return null;
    }
}
