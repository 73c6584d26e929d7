// Cost of one full recompute (three models over the largest timeline the
// controller allows, 501 points) against the 16.7 ms budget of a 60 Hz frame.
import { PK_MODELS, generateSimulationData, processTimelineEvents } from '../frontend/js/pkCore.js';

const FRAME_MS = 1000 / 60;
const POINTS = 501;

const rows = Array.from({ length: POINTS }, (_, i) => ({
    time: i,
    bolusMg: i % 60 === 0 ? 35 : 0,
    perfRate: i % 45 === 0 ? String(1 + (i % 3)) : null,
}));

function recompute() {
    const models = Object.values(PK_MODELS).map((model) =>
        generateSimulationData({ model, weightKg: 70, timelineInputs: rows, infusionUnit: 'mg_kg_h' }),
    );
    return { timeline: processTimelineEvents(rows), models };
}

let sink = 0;
for (let i = 0; i < 2000; i++) {
    sink += recompute().models[0][POINTS - 1].cp; // warm-up for the JIT
}

const samples = [];
for (let round = 0; round < 25; round++) {
    const reps = 200;
    const start = process.hrtime.bigint();
    for (let i = 0; i < reps; i++) {
        sink += recompute().models[2][POINTS - 1].cp;
    }
    samples.push(Number(process.hrtime.bigint() - start) / 1e6 / reps);
}
samples.sort((a, b) => a - b);
const median = samples[Math.floor(samples.length / 2)];
console.log(`engine recompute, 3 models x ${POINTS} points: median ${(median * 1000).toFixed(1)} us`);
console.log(`share of a 16.7 ms frame: ${((median / FRAME_MS) * 100).toFixed(3)} % (goal < 1 %)`);
if (sink === 0.5) console.log(''); // keeps the work observable
