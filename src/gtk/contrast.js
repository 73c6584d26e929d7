// The desktop asks for more contrast (GTK's high-contrast theme is in force),
// which WebKitGTK does not pass on to `prefers-contrast`: the query answers
// "more" as a browser's would on such a desktop. Only that query changes;
// the list returned is the browser's own, so its listeners work as ever.
(() => {
    'use strict';
    const native = window.matchMedia;
    if (typeof native !== 'function') {
        return;
    }
    const moreContrast = /^\s*\(\s*prefers-contrast\s*:\s*more\s*\)\s*$/i;
    window.matchMedia = function matchMedia(query) {
        const list = native.call(window, query);
        if (!list.matches && moreContrast.test(String(query))) {
            Object.defineProperty(list, 'matches', { value: true, enumerable: true });
        }
        return list;
    };
})();
