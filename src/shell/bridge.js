// window.zavrekShell, the page's one way to the desktop shell, for documents
// of the private origin: `request(name, json)` sends a request with a JSON
// payload (text) and resolves to the shell's JSON reply (text), or to null
// when no reply can come. It never rejects: a page that cannot reach the
// shell still works, only without what the shell adds.
//
// The transport is the web view's own: WebKit's script message handler with
// replies, or WebView2's web messages, where replies come back as messages
// carrying the number of their request.
(() => {
    'use strict';
    if ('zavrekShell' in window) {
        return;
    }
    const webkitHandler = window.webkit?.messageHandlers?.zavrekBridge;
    const webview = window.chrome?.webview;
    let send = null;
    if (webkitHandler) {
        const post = webkitHandler.postMessage.bind(webkitHandler);
        send = (message) => Promise.resolve(post(message));
    } else if (webview) {
        const waiting = new Map();
        let lastNumber = 0;
        webview.addEventListener('message', (event) => {
            const data = event.data;
            if (typeof data !== 'string') {
                return;
            }
            const cut = data.indexOf('\n');
            const number = Number(data.slice(0, cut));
            const resolve = waiting.get(number);
            if (cut > 0 && resolve) {
                waiting.delete(number);
                resolve(data.slice(cut + 1));
            }
        });
        send = (message) => new Promise((resolve) => {
            lastNumber += 1;
            waiting.set(lastNumber, resolve);
            webview.postMessage(`${lastNumber}\n${message}`);
        });
    }
    if (!send) {
        return;
    }
    const request = (name, json) => {
        if (typeof name !== 'string' || name === '' || name.includes('\n') || typeof json !== 'string') {
            return Promise.resolve(null);
        }
        return send(`${name}\n${json}`).then(
            (reply) => (typeof reply === 'string' ? reply : null),
            () => null);
    };
    Object.defineProperty(window, 'zavrekShell', { value: Object.freeze({ request }) });
})();
