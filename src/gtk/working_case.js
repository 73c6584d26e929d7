// window.zavrekWorkingCase for documents of the private origin: the working
// case the native side kept in a file of its own, as it was when the document
// started (`kept`, or null), and `keep(text)`, which has it written there at
// once. The web view's own storage reaches the disk about a second after a
// change, so a crash in that second would lose it; this copy is on disk
// within milliseconds. The native side calls this function with the kept
// case's bytes in base64 ('' when there is none).
(keptBase64) => {
    'use strict';
    const handler = window.webkit?.messageHandlers?.zavrekKeepCase;
    if (!handler || 'zavrekWorkingCase' in window) {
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
    const kept = decode(keptBase64);
    const post = handler.postMessage.bind(handler);
    Object.defineProperty(window, 'zavrekWorkingCase', {
        value : Object.freeze({
            kept,
            keep(text) {
                if (typeof text === 'string') {
                    post(text);
                }
            },
        }),
    });
}
