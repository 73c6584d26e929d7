// window.zavrekWorkingCase for documents of the private origin: the working
// case the native side kept in a file of its own, as it was when the document
// started (`kept`, or null), the name a damaged kept file was moved to at
// start (`setAside`, or null), and `keep(text)`, which has it written there at
// once and resolves to the write's outcome once it has ended (the shell's
// reply, parsed: {written: true} or {written: false, reason, message}; null
// when no reply came). The web view's own storage reaches the disk about a
// second after a change, so a crash in that second would lose it; this copy
// is on disk within milliseconds. The native side calls this function with
// the kept case's bytes in base64 ('' when there is none), after the bridge
// script has defined window.zavrekShell.
(keptBase64, setAsideBase64) => {
    'use strict';
    const shell = window.zavrekShell;
    if (!shell || 'zavrekWorkingCase' in window) {
        return;
    }
    const decode = (base64) => {
        if (base64 === '') {
            return null;
        }
        try {
            const binary = atob(base64);
            const bytes = Uint8Array.from(binary, (character) => character.charCodeAt(0));
            return new TextDecoder('utf-8', {fatal : true}).decode(bytes);
        } catch {
            return null;
        }
    };
    const readReply = (reply) => {
        try {
            return reply === null ? null : JSON.parse(reply);
        } catch {
            return null;
        }
    };
    // Only a case that would open again is sent: JSON text, with no zero
    // character and no lone surrogate, which the way to the file would lose.
    const isCase = (text) => {
        if (text.includes('\0') || /\p{Surrogate}/u.test(text)) {
            return false;
        }
        try {
            const value = JSON.parse(text);
            return value !== null && typeof value === 'object' && !Array.isArray(value);
        } catch {
            return false;
        }
    };
    const kept = decode(keptBase64);
    // The name the kept file was moved to at start when it could not be read.
    const setAside = decode(setAsideBase64 ?? '');
    Object.defineProperty(window, 'zavrekWorkingCase', {
        value : Object.freeze({
            kept,
            setAside,
            keep(text) {
                if (typeof text !== 'string') {
                    return Promise.resolve(null);
                }
                if (!isCase(text)) {
                    return Promise.resolve({ written : false, reason : 'not_a_case' });
                }
                return shell.request('keepCase', text).then(readReply);
            },
        }),
    });
}
