// What a keystroke's simulation costs the page's script: simulate() of a
// case record, alone and with a reference pinned beside it, at 61 and at 501
// points (median of many runs, in ms). A keystroke runs it at once, before
// any view follows.
//
//   node bench/simulate_bench.mjs [--frontend DIR]
//
// --frontend points at another checkout's frontend folder, to compare.
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const { values: options } = parseArgs({
    options: { frontend: { type: 'string', default: path.join(import.meta.dirname, '..', 'frontend') } },
});
const js = (file) => import(pathToFileURL(path.join(path.resolve(options.frontend), 'js', file)).href);
const { simulate } = await js('engine/simulation.js');
const { newCase } = await js('case/workingCase.js');

// A clinician's schedule spread over the timeline: a loading bolus, rates
// changed every so often, a later bolus, a stop.
function caseOf(count, interval) {
    const at = (share) => Math.round(count * share);
    return {
        ...newCase(),
        interval,
        count,
        entries: [
            { point: 0, bolusMg: 35 },
            { point: at(0.02) || 1, perfRate: 1 },
            { point: at(0.3), perfRate: 0.5 },
            { point: at(0.5), bolusMg: 10 },
            { point: at(0.6), perfRate: 2 },
            { point: at(0.8), perfRate: 0 },
        ],
    };
}

function medianMs(run) {
    for (let i = 0; i < 50; i++) run();
    const samples = [];
    for (let round = 0; round < 25; round++) {
        const reps = 20;
        const start = process.hrtime.bigint();
        for (let i = 0; i < reps; i++) run();
        samples.push(Number(process.hrtime.bigint() - start) / 1e6 / reps);
    }
    samples.sort((a, b) => a - b);
    return samples[Math.floor(samples.length / 2)];
}

console.log(`simulate() of a case record, median ms (${options.frontend})`);
for (const [count, interval] of [
    [60, 5],
    [500, 1],
]) {
    const record = caseOf(count, interval);
    const reference = caseOf(60, 5);
    const alone = medianMs(() => simulate(record));
    const beside = medianMs(() => simulate(record, reference));
    console.log(`  ${String(count + 1).padStart(3)} points: alone ${alone.toFixed(3)} ms, with a reference ${beside.toFixed(3)} ms`);
}
