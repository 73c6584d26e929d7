// window.showSaveFilePicker for documents of the private origin, the part of
// the File System Access API the exports use: one suggested name, one file
// type, a handle whose writable collects text and bytes and saves them on
// close(). The native side shows the save dialog and writes only files the
// user chose there.
(() => {
    'use strict';
    const handler = window.webkit?.messageHandlers?.zavrekSaveFile;
    if (!handler || 'showSaveFilePicker' in window) {
        return;
    }
    const post = handler.postMessage.bind(handler);

    // The native side rejects with the bare name of the failure.
    const asError = (failure) => {
        const message = failure instanceof Error ? failure.message : String(failure);
        if (message === 'AbortError') {
            return new DOMException('The user aborted a request.', 'AbortError');
        }
        return new DOMException(message || 'The file could not be saved.', 'NotAllowedError');
    };

    // A list longer than any dialog could show is refused before anything of
    // it is read: the message to the native side would carry all of it.
    const MOST_ITEMS = 64;
    const short = (list, what) => {
        if (list.length > MOST_ITEMS) {
            throw new TypeError(`${what} may hold at most ${MOST_ITEMS} items.`);
        }
        return list;
    };

    const firstType = (types) => {
        const type = Array.isArray(types) ? short(types, 'types')[0] : undefined;
        const accept = type && typeof type.accept === 'object' && type.accept ? type.accept : {};
        const mimeType = short(Object.keys(accept), 'accept')[0] ?? '';
        const listed = accept[mimeType];
        const extensions = short(Array.isArray(listed) ? listed : [listed], 'extensions')
            .filter((extension) => typeof extension === 'string');
        return {
            description: typeof type?.description === 'string' ? type.description : '',
            mimeType,
            extensions,
        };
    };

    const isArrayBuffer = (data) => Object.prototype.toString.call(data) === '[object ArrayBuffer]';

    // A chunk's bytes, copied at once as a browser does, so that a buffer the
    // page changes later is written as it was. Text is written as UTF-8.
    const bytesOf = async (data) => {
        if (typeof data === 'string') {
            return new TextEncoder().encode(data);
        }
        if (data instanceof Blob) {
            return new Uint8Array(await data.arrayBuffer());
        }
        if (ArrayBuffer.isView(data)) {
            return new Uint8Array(data.buffer, data.byteOffset, data.byteLength).slice();
        }
        if (isArrayBuffer(data)) {
            return new Uint8Array(data.slice(0));
        }
        if (data && typeof data === 'object' && data.type === 'write') {
            if (data.position !== undefined && data.position !== null) {
                throw new DOMException('Writing at a position is not supported.', 'NotSupportedError');
            }
            if (data.data === undefined || data.data === null) {
                throw new DOMException('A write needs data.', 'SyntaxError');
            }
            return bytesOf(data.data);
        }
        throw new TypeError('Only text, a Blob or a buffer can be written to this file.');
    };

    // The message channel carries strings: the bytes travel as base64.
    const toBase64 = (bytes) => {
        if (typeof bytes.toBase64 === 'function') {
            return bytes.toBase64();
        }
        let binary = '';
        for (let start = 0; start < bytes.length; start += 0x2000) {
            binary += String.fromCharCode(...bytes.subarray(start, start + 0x2000));
        }
        return btoa(binary);
    };

    const joined = (chunks) => {
        const whole = new Uint8Array(chunks.reduce((size, chunk) => size + chunk.length, 0));
        let offset = 0;
        for (const chunk of chunks) {
            whole.set(chunk, offset);
            offset += chunk.length;
        }
        return whole;
    };

    const makeWritable = (token) => {
        if (typeof token !== 'number' || !Number.isFinite(token)) {
            throw new TypeError('No such file was chosen.');
        }
        // One promise per write, in call order: a Blob read later than the
        // text written after it still lands before it.
        const parts = [];
        let state = 'open';
        const ensureOpen = () => {
            if (state !== 'open') {
                throw new TypeError('The file is already closed.');
            }
        };
        return {
            async write(data) {
                ensureOpen();
                const chunk = bytesOf(data);
                parts.push(chunk);
                await chunk;
            },
            async close() {
                ensureOpen();
                state = 'closing';
                try {
                    // A write that failed fails the whole file.
                    const data = toBase64(joined(await Promise.all(parts)));
                    try {
                        await post({ op: 'write', token, data });
                    } catch (failure) {
                        throw asError(failure);
                    }
                } finally {
                    state = 'closed';
                }
            },
            async abort() {
                parts.length = 0;
                state = 'closed';
            },
        };
    };

    // The native side names each chosen file by a plain number; anything else
    // is no file and is refused here, before a message is sent.
    const makeHandle = (token, name) => ({
        kind: 'file',
        name,
        async createWritable() {
            return makeWritable(token);
        },
    });

    const showSaveFilePicker = async (options = {}) => {
        const type = firstType(options?.types);
        const suggestedName =
            typeof options?.suggestedName === 'string' ? options.suggestedName : '';
        let chosen;
        try {
            chosen = await post({ op: 'pick', suggestedName, ...type });
        } catch (failure) {
            throw asError(failure);
        }
        return makeHandle(chosen.token, chosen.name);
    };

    Object.defineProperty(window, 'showSaveFilePicker', {
        value: showSaveFilePicker,
        writable: true,
        configurable: true,
    });
})();
