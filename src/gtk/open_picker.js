// window.showOpenFilePicker for documents of the private origin, the part of
// the File System Access API opening a case file uses: the accepted types as
// the dialog's filters, one file, a handle whose getFile() gives its bytes.
// The native side shows the open dialog and reads only the file the user chose
// there, once, when it is chosen.
(() => {
    'use strict';
    const handler = window.webkit?.messageHandlers?.zavrekOpenFile;
    if (!handler || 'showOpenFilePicker' in window) {
        return;
    }
    const post = handler.postMessage.bind(handler);

    // The native side rejects with the bare name of the failure.
    const asError = (failure) => {
        const message = failure instanceof Error ? failure.message : String(failure);
        if (message === 'AbortError') {
            return new DOMException('The user aborted a request.', 'AbortError');
        }
        return new DOMException(message || 'The file could not be opened.', 'NotAllowedError');
    };

    // Each type as { description, mimeTypes, extensions } from the API's
    // { description, accept: { 'mime/type': ['.ext', ...] } }.
    // A list longer than any dialog could show is refused before anything of
    // it is read: the message to the native side would carry all of it.
    const MOST_ITEMS = 64;
    const short = (list, what) => {
        if (list.length > MOST_ITEMS) {
            throw new TypeError(`${what} may hold at most ${MOST_ITEMS} items.`);
        }
        return list;
    };
    const typesOf = (types) => {
        if (types === undefined || types === null) {
            return [];
        }
        if (!Array.isArray(types)) {
            throw new TypeError('types must be an array.');
        }
        return short(types, 'types').map((type) => {
            const accept = type && typeof type.accept === 'object' && type.accept ? type.accept : {};
            const mimeTypes = short(Object.keys(accept), 'accept');
            const extensions = mimeTypes
                .flatMap((mimeType) => short([accept[mimeType]].flat(), 'extensions'))
                .filter((extension) => typeof extension === 'string');
            return {
                description: typeof type?.description === 'string' ? type.description : '',
                mimeTypes,
                extensions,
            };
        });
    };

    // A browser names the type from the file's extension; the page's own
    // types say what its extensions are.
    const typeOfName = (name, types) => {
        const lower = name.toLowerCase();
        for (const type of types) {
            const listed = type.extensions.some((extension) => {
                const suffix = extension.startsWith('.') ? extension : `.${extension}`;
                return suffix.length > 1 && lower.endsWith(suffix.toLowerCase());
            });
            const mimeType = type.mimeTypes.find((candidate) => /^[^/*\s]+\/[^/*\s]+$/.test(candidate));
            if (listed && mimeType) {
                return mimeType.toLowerCase();
            }
        }
        return '';
    };

    const fromBase64 = (text) => {
        if (typeof Uint8Array.fromBase64 === 'function') {
            return Uint8Array.fromBase64(text);
        }
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let index = 0; index < binary.length; index += 1) {
            bytes[index] = binary.charCodeAt(index);
        }
        return bytes;
    };

    const makeHandle = (chosen, types) => {
        const name = String(chosen.name);
        let file;
        return {
            kind: 'file',
            name,
            async getFile() {
                if (typeof chosen.unreadable === 'string') {
                    const error = new DOMException(chosen.unreadable, 'NotReadableError');
                    // What the page tells its user: too large, not unreadable.
                    error.tooLarge = chosen.tooLarge === true;
                    throw error;
                }
                // The bytes were read once, when the file was chosen; a File
                // cannot change, so every call gives the same one.
                file ??= new File([fromBase64(chosen.data)], name, {
                    type: typeOfName(name, types),
                    lastModified: chosen.modified,
                });
                return file;
            },
        };
    };

    const showOpenFilePicker = async (options = {}) => {
        if (options?.multiple) {
            throw new DOMException('Choosing several files is not supported.', 'NotSupportedError');
        }
        const types = typesOf(options?.types);
        const acceptAll = options?.excludeAcceptAllOption !== true;
        if (!acceptAll && types.length === 0) {
            throw new TypeError('Some type must be accepted when all files are excluded.');
        }
        let chosen;
        try {
            chosen = await post({ op: 'pick', types, acceptAll });
        } catch (failure) {
            throw asError(failure);
        }
        return [makeHandle(chosen, types)];
    };

    Object.defineProperty(window, 'showOpenFilePicker', {
        value: showOpenFilePicker,
        writable: true,
        configurable: true,
    });
})();
