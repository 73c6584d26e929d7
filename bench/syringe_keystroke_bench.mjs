// What a syringe adds to a keystroke at the largest timeline (501 points):
// its mL column pair in the control table and the rate fields' tooltips in
// mL/h, rewritten on every recompute. Real key presses go to the rate field
// at 10 min in Chromium against the development server, once with no
// syringe and once with a 10 mg/mL syringe of 50 mL and a start time, in
// alternating rounds. Reported per keystroke: the input handler's time (the
// browser's trace of each input event's dispatch), and all the renderer main
// thread's CPU time between keys (the handler, the views that follow once the
// keys pause, style, layout and paint), with the syringe's cost over none.
//
//   node bench/syringe_keystroke_bench.mjs [keystrokes per round] [rounds]
import { startSuite } from '../tests/browser/harness.mjs';
import { typeDigits } from './digit_keys.mjs';
import { median } from './programs.mjs';
import { setResolution, typeInto } from '../tests/browser/workspace.mjs';

const KEYSTROKES = Number(process.argv[2]) || 60;
const ROUNDS = Number(process.argv[3]) || 3;

function measure(trace) {
    const events = JSON.parse(trace.toString('utf8')).traceEvents;
    const main = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args && e.args.name === 'CrRendererMain');
    const onMain = (e) => main && e.pid === main.pid && e.tid === main.tid;
    const inputs = events.filter((e) => e.name === 'EventDispatch' && e.ph === 'X' && e.args?.data?.type === 'input').map((e) => (e.tdur ?? e.dur) / 1000);
    const taskCpu = events.filter((e) => e.ph === 'X' && e.name === 'RunTask' && onMain(e)).reduce((total, e) => total + (e.tdur ?? e.dur) / 1000, 0);
    return { inputs, taskCpu };
}

const fmt = (ms) => `${ms.toFixed(2)} ms`;

const suite = await startSuite();
try {
    const kinds = [
        { name: 'no syringe', syringe: false },
        { name: '10 mg/mL, 50 mL, start 08:00', syringe: true },
    ];
    const results = new Map(kinds.map((kind) => [kind.name, { handler: [], perKey: [] }]));
    for (let round = 0; round < ROUNDS; round++) {
        for (const kind of round % 2 === 0 ? kinds : [...kinds].reverse()) {
            const { page, context } = await suite.open();
            await setResolution(page, 1, 500);
            if (kind.syringe) {
                await typeInto(page, '#syringeConcentration', '10');
                await typeInto(page, '#syringeVolume', '50');
                await typeInto(page, '#startClock', '08:00');
            }
            await typeDigits(page, 20); // lets the JIT settle before anything is recorded
            await suite.browser.startTracing(page, { categories: ['devtools.timeline', 'toplevel', 'disabled-by-default-devtools.timeline'] });
            await typeDigits(page, KEYSTROKES);
            await page.waitForTimeout(300);
            const { inputs, taskCpu } = measure(await suite.browser.stopTracing());
            if (inputs.length < KEYSTROKES) {
                throw new Error(`traced ${inputs.length} input events for ${KEYSTROKES} keystrokes`);
            }
            const shown = await page.locator('#colRateMlH').count();
            if (shown !== (kind.syringe ? 1 : 0)) {
                throw new Error(`${kind.name}: the table's mL/h column is ${shown ? '' : 'not '}there`);
            }
            const result = results.get(kind.name);
            result.handler.push(median(inputs));
            result.perKey.push(taskCpu / KEYSTROKES);
            await context.close();
        }
    }

    console.log(`keystroke in a rate field at 501 points, ${KEYSTROKES} keystrokes per round, ${ROUNDS} rounds, Chromium ${suite.browser.version()}`);
    const summary = kinds.map((kind) => {
        const { handler, perKey } = results.get(kind.name);
        return { name: kind.name, handler: median(handler), perKey: median(perKey), rounds: perKey };
    });
    for (const { name, handler, perKey, rounds } of summary) {
        console.log(`  ${name}: input handler median ${fmt(handler)} (CPU); main-thread CPU per keystroke ${fmt(perKey)} (rounds ${rounds.map(fmt).join(', ')})`);
    }
    const [none, withSyringe] = summary;
    const over = (a, b) => `${(((b - a) / a) * 100).toFixed(1)} %`;
    console.log(`  the syringe's cost: input handler ${over(none.handler, withSyringe.handler)}, per keystroke ${over(none.perKey, withSyringe.perKey)} over none`);
} finally {
    await suite.stop();
}
