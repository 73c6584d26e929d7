// The shell's page scripts, run against both transports the way each web view
// offers them: WebKit's message handler whose postMessage returns the reply,
// and WebView2's web messages whose replies come back as messages.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

const bridgeSource = readFileSync(new URL('../../src/shell/bridge.js', import.meta.url), 'utf8');
const caseSource = readFileSync(new URL('../../src/shell/working_case.js', import.meta.url), 'utf8');

function runBridge(window) {
    new Function('window', bridgeSource)(window);
}

function runWorkingCase(window, keptText) {
    const base64 = Buffer.from(keptText, 'utf8').toString('base64');
    new Function('window', 'atob', 'TextDecoder', `(${caseSource})('${base64}');`)(window, atob, TextDecoder);
}

// WebKit: every message's promise resolves to what the shell answers.
function webkitWindow(answer) {
    const sent = [];
    const window = {
        webkit: {
            messageHandlers: {
                zavrekBridge: { postMessage: (message) => { sent.push(message); return Promise.resolve(answer(message)); } },
            },
        },
    };
    return { window, sent };
}

// WebView2: messages go out with a number; replies arrive as message events.
function webviewWindow() {
    const sent = [];
    const listeners = [];
    const window = {
        chrome: {
            webview: {
                postMessage: (message) => sent.push(message),
                addEventListener: (type, listener) => { if (type === 'message') listeners.push(listener); },
            },
        },
    };
    const deliver = (data) => listeners.forEach((listener) => listener({ data }));
    return { window, sent, deliver };
}

test('over WebKit a request is its name, a line feed and its payload, and resolves to the reply', async () => {
    const { window, sent } = webkitWindow((message) => `{"echo":${JSON.stringify(message)}}`);
    runBridge(window);
    const reply = await window.zavrekShell.request('keepCase', '{"patientName":"张三"}');
    assert.deepEqual(sent, ['keepCase\n{"patientName":"张三"}']);
    assert.deepEqual(JSON.parse(reply), { echo: 'keepCase\n{"patientName":"张三"}' });
});

test('over WebView2 each reply reaches the request of its number, in whatever order', async () => {
    const { window, sent, deliver } = webviewWindow();
    runBridge(window);
    const first = window.zavrekShell.request('keepCase', '1');
    const second = window.zavrekShell.request('keepCase', '2');
    assert.deepEqual(sent, ['1\nkeepCase\n1', '2\nkeepCase\n2']);
    deliver('2\n{"written":true,"n":2}');
    deliver('7\n{"stray":true}');
    deliver({ not: 'text' });
    deliver('1\n{"written":false,"reason":"failed","message":"No space left on device."}');
    assert.equal(await second, '{"written":true,"n":2}');
    assert.equal(await first, '{"written":false,"reason":"failed","message":"No space left on device."}');
});

test('a request the bridge cannot send, or that fails, resolves to null', async () => {
    const { window, sent } = webkitWindow(() => { throw new Error('gone'); });
    window.webkit.messageHandlers.zavrekBridge.postMessage = (message) => { sent.push(message); return Promise.reject(new Error('gone')); };
    runBridge(window);
    for (const [name, json] of [['', '{}'], ['a\nb', '{}'], [7, '{}'], ['keepCase', {}]]) {
        assert.equal(await window.zavrekShell.request(name, json), null, String(name));
    }
    assert.equal(sent.length, 0);
    assert.equal(await window.zavrekShell.request('keepCase', '{}'), null);
});

test('without a web view of the shell there is no bridge and no kept case', () => {
    const window = {};
    runBridge(window);
    runWorkingCase(window, '{"a":1}');
    assert.equal('zavrekShell' in window, false);
    assert.equal('zavrekWorkingCase' in window, false);
});

test('the kept case reads back as kept, and keep hands the text over and resolves to the outcome', async () => {
    for (const make of [() => webkitWindow(() => '{"written":true}'), webviewWindow]) {
        const transport = make();
        runBridge(transport.window);
        runWorkingCase(transport.window, '{"patientName":"Zoë"}');
        const copy = transport.window.zavrekWorkingCase;
        assert.equal(copy.kept, '{"patientName":"Zoë"}');
        const outcome = copy.keep('{"format":"zavrek-case"}');
        transport.deliver?.('1\n{"written":true}');
        assert.deepEqual(await outcome, { written: true });
        assert.match(transport.sent[0], /keepCase\n\{"format":"zavrek-case"\}$/);
        assert.equal(await copy.keep(42), null);
    }
});

test('no kept case reads as null, a damaged one too', () => {
    for (const base64 of ['', '////']) {
        const { window } = webkitWindow(() => '{}');
        runBridge(window);
        new Function('window', 'atob', 'TextDecoder', `(${caseSource})('${base64}');`)(window, atob, TextDecoder);
        assert.equal(window.zavrekWorkingCase.kept, null, base64);
    }
});
