// window.showSaveFilePicker for documents of the private origin, the part of
// the File System Access API the report export uses: one suggested name, one
// file type, a handle whose writable collects text and saves it on close().
// The native side shows the save dialog and writes only files the user chose
// there.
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

    const firstType = (types) => {
        const type = Array.isArray(types) ? types[0] : undefined;
        const accept = type && typeof type.accept === 'object' && type.accept ? type.accept : {};
        const mimeType = Object.keys(accept)[0] ?? '';
        const listed = accept[mimeType];
        const extensions = (Array.isArray(listed) ? listed : [listed])
            .filter((extension) => typeof extension === 'string');
        return {
            description: typeof type?.description === 'string' ? type.description : '',
            mimeType,
            extensions,
        };
    };

    const textOf = async (data) => {
        if (typeof data === 'string') {
            return data;
        }
        if (data instanceof Blob) {
            return data.text();
        }
        if (data && typeof data === 'object' && data.type === 'write') {
            return textOf(data.data);
        }
        throw new TypeError('Only text can be written to this file.');
    };

    const makeWritable = (token) => {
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
                parts.push(await textOf(data));
            },
            async close() {
                ensureOpen();
                state = 'closing';
                try {
                    await post({ op: 'write', token, text: parts.join('') });
                } catch (failure) {
                    throw asError(failure);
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
