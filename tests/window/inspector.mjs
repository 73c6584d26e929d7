// The page of a running program, through WebKit's inspector protocol.
import WebSocket from 'ws';

import { IDLE_EXPRESSION, STARTED_EXPRESSION } from '../support/pageContract.mjs';
import { START_TIMEOUT_MS, waitFor } from './process.mjs';

// The page of a running program, through WebKit's inspector protocol: one
// WebSocket to the inspector server, commands relayed to the page target.
export class Page {
    static async connect(app, timeoutMs = START_TIMEOUT_MS) {
        // The server lists its targets on its front page; the page's socket
        // exists only once it is listed.
        const socketPath = await waitFor(
            'the page in the inspector',
            async () => {
                const listing = await (await fetch(`http://127.0.0.1:${app.port}/`)).text();
                return /'(\/socket\/\d+\/\d+\/WebPage)'/.exec(listing)?.[1];
            },
            { timeoutMs },
        );
        const page = await waitFor(
            'the inspector of the page',
            () =>
                new Promise((resolve, reject) => {
                    const socket = new WebSocket(`ws://127.0.0.1:${app.port}${socketPath}`);
                    socket.once('open', () => resolve(new Page(socket)));
                    socket.once('error', reject);
                }),
            { timeoutMs },
        );
        await waitFor('the page target', () => page.target, { timeoutMs });
        return page;
    }

    constructor(socket) {
        this.socket = socket;
        this.target = undefined;
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = new Set();
        socket.on('message', (data) => this.receive(JSON.parse(String(data))));
        socket.on('close', () => {
            for (const { reject } of this.pending.values()) reject(new Error('inspector connection closed'));
            this.pending.clear();
        });
    }

    receive(message) {
        if (message.method === 'Target.targetCreated') {
            this.target = message.params.targetInfo.targetId;
        } else if (message.method === 'Target.targetDestroyed') {
            if (this.target === message.params.targetId) this.target = undefined;
        } else if (message.method === 'Target.dispatchMessageFromTarget') {
            const reply = JSON.parse(message.params.message);
            const waiting = this.pending.get(reply.id);
            if (waiting) {
                this.pending.delete(reply.id);
                waiting.resolve(reply);
            } else if (reply.method) {
                for (const listener of this.listeners) listener(reply);
            }
        }
    }

    // Calls `listener` with each event the page sends ({ method, params }),
    // once a domain is enabled, until the returned function is called.
    onEvent(listener) {
        this.listeners.add(listener);
        return () => this.listeners.delete(listener);
    }

    // Sends one protocol command to the page and gives its result.
    async command(method, params, timeoutMs = 10000) {
        const target = await waitFor('the page target', () => this.target, { timeoutMs });
        const id = this.nextId++;
        const reply = new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
        this.socket.send(
            JSON.stringify({
                id,
                method: 'Target.sendMessageToTarget',
                params: { targetId: target, message: JSON.stringify({ id, method, params }) },
            }),
        );
        let timer;
        const answer = await Promise.race([
            reply,
            new Promise((_, reject) => {
                timer = setTimeout(() => {
                    this.pending.delete(id);
                    reject(new Error(`no answer from the page within ${timeoutMs} ms to ${method}`));
                }, timeoutMs);
            }),
        ]).finally(() => clearTimeout(timer));
        if (answer.error) throw new Error(answer.error.message);
        return answer.result;
    }

    // Evaluates the JavaScript expression `expression` in the page and gives
    // its value (or the value of its promise) through JSON. Throws when the
    // page throws or the promise rejects. Keys only ask the workspace for a
    // recompute, which runs at the next frame or once the keys pause, <main>
    // being aria-busy meanwhile: like a user looking at the chart, a reading
    // waits until the workspace has followed the keys.
    async evaluate(expression, timeoutMs = 10000) {
        const idle = `(async () => {
            while (!(${IDLE_EXPRESSION})) await new Promise((resolve) => setTimeout(resolve, 20));
        })()`;
        // WebKit's Runtime.evaluate does not wait for promises; awaitPromise does.
        const promise = await this.command(
            'Runtime.evaluate',
            { expression: `(async () => { await ${idle}; return JSON.stringify(await (${expression})); })()` },
            timeoutMs,
        );
        if (promise.wasThrown) throw new Error(`the page threw: ${promise.result.description}`);
        const settled = await this.command(
            'Runtime.awaitPromise',
            { promiseObjectId: promise.result.objectId, returnByValue: true },
            timeoutMs,
        );
        if (settled.wasThrown) throw new Error(`the page threw: ${settled.result.description ?? JSON.stringify(settled.result.value)}`);
        const text = settled.result.value;
        return text === undefined ? undefined : JSON.parse(text);
    }

    // Resolves once the start document (or whatever is shown) has loaded as
    // the program sees it. A readyState of "complete" comes before the load
    // event, and the web process tells the program the load finished only
    // after that event; a test that acts in between (killing the web process,
    // say) would meet a program still starting. Once loadEventEnd is set, that
    // message has been sent, ahead of anything the test does next.
    async loaded(timeoutMs = START_TIMEOUT_MS) {
        const finished = `document.readyState === 'complete' &&
            (performance.getEntriesByType('navigation')[0]?.loadEventEnd ?? 1) > 0`;
        return waitFor('the document to load', async () => ((await this.evaluate(finished, 3000)) === true ? true : undefined), {
            timeoutMs,
        });
    }

    // Resolves once the program's document has started: its language and
    // toolbar are in place and the first simulation is on screen. The load
    // event comes before that (the language's texts arrive later), and a
    // click made in between can land on a header still being laid out.
    async started(timeoutMs = START_TIMEOUT_MS) {
        const shown = `(async () => {
            if (!(${STARTED_EXPRESSION})) return false;
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            return true;
        })()`;
        return waitFor('the document to start', async () => ((await this.evaluate(shown, 3000)) === true ? true : undefined), {
            timeoutMs,
        });
    }

    close() {
        this.socket.close();
    }
}
