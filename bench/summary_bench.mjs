// What the case summary and a reference case add to a keystroke at the
// largest timeline (501 points), in Chromium against the development server.
// One page, one run, three states taking turns, five keys at a time, so that
// whatever else the machine does weighs on all three alike (medians shown):
//   without   the summary's table taken off the page (nothing is summarised)
//             and no reference: the keystroke as it was before them;
//   summary   the table back: the current case summarised and shown;
//   reference a reference pinned as well: its dashed curves and its column of
//             figures and differences.
// Each keystroke is a synthetic input event in the rate field at 10 min,
// followed at once by the views it asks for (the page's own flush), so the
// time is the whole of what one key costs the page's script: models, chart,
// grid, control table, summary. The style and layout left for the next frame
// are timed apart. The parts of the summary and of the reference are then
// timed alone, on the same case, to say where the added time goes.
//
//   node bench/summary_bench.mjs [keystrokes per state]
import { startSuite } from '../tests/browser/harness.mjs';
import { setResolution } from '../tests/browser/workspace.mjs';

const KEYSTROKES = Number(process.argv[2]) || 60;
const FIELD = '#timelineGrid [data-field="perfRate"][data-idx="10"]';

// Runs in the page: installs window.__summaryBench. The modules are the
// page's own instances (same URLs).
async function install({ selector }) {
    const app = await import('/js/app.js');
    const engine = await import('/js/engine/caseSummary.js');
    const models = await import('/js/engine/models.js');
    const working = await import('/js/case/workingCase.js');
    const referenceRun = await import('/js/engine/referenceRun.js');
    const curves = await import('/js/chart/referenceCurves.js');
    const table = await import('/js/workspace/summaryTable.js');
    const { processTimelineEvents } = await import('/js/pkCore.js');
    const chart = Chart.getChart('pkChart');
    const field = document.querySelector(selector);
    const section = document.getElementById('summarySection');
    const anchor = section.previousElementSibling;
    // The views follow every key at once, never the chart's animation.
    chart.options.animation = false;
    field.focus();

    // One keystroke and its views: { total, chart, layout } in ms of wall time.
    function keystroke(digit) {
        let chartTime = 0;
        const update = chart.update;
        chart.update = function (...args) {
            const start = performance.now();
            try {
                return update.apply(this, args);
            } finally {
                chartTime += performance.now() - start;
            }
        };
        field.value = String(digit);
        const start = performance.now();
        field.dispatchEvent(new Event('input', { bubbles: true }));
        app.flushSimulation();
        const total = performance.now() - start;
        delete chart.update;
        const flushed = performance.now();
        void document.body.offsetHeight;
        return { total, chart: chartTime, layout: performance.now() - flushed };
    }

    // The reference's buttons are in the section: they are pressed while it
    // is on the page.
    function enter(state) {
        if (!section.isConnected) {
            anchor.after(section);
        }
        const pinned = working.referenceCase() !== null;
        if (state === 'reference' && !pinned) {
            document.getElementById('btnPinReference').click();
        } else if (state !== 'reference' && pinned) {
            document.getElementById('btnClearReference').click();
        }
        if (state === 'without') {
            section.remove();
        }
    }

    function timeAlone(n, run) {
        const start = performance.now();
        for (let i = 0; i < n; i++) {
            run();
        }
        return (performance.now() - start) / n;
    }

    // The parts, alone, on a case like the one typed (3 mg/kg/h from 10 min),
    // against the reference in force.
    function parts() {
        enter('reference');
        const ticked = models.MODEL_LIST;
        const rows = app.buildTimelineInputs(1, 500).map((row, i) => (i === 10 ? { ...row, perfRate: 3 } : row));
        const timeline = processTimelineEvents(rows);
        const current = { timeline, weightKg: 70, infusionUnit: 'mg_kg_h', models: ticked, mode: 'ESKETAMINE' };
        const summary = engine.summarizeCase(current);
        const times = timeline.map((event) => event.time);
        const runOfReference = () => referenceRun.runReference(working.referenceCase(), { models: ticked, times, mode: 'ESKETAMINE' });
        const reference = runOfReference();
        const referenceSummary = reference.summary;
        const layout = table.summaryLayout(summary, referenceSummary, 'ESKETAMINE');
        const scratch = document.createElement('table');
        table.fillSummaryTable(scratch, layout);
        return {
            summarize: timeAlone(200, () => engine.summarizeCase(current)),
            layout: timeAlone(200, () => table.summaryLayout(summary, referenceSummary, 'ESKETAMINE')),
            fillTable: timeAlone(200, () => table.fillSummaryTable(scratch, layout)),
            referenceCurvesKept: timeAlone(200, () => curves.referenceDatasets(timeline, ticked, reference)),
            // A new reference record: its datasets made afresh.
            referenceCurvesFresh: timeAlone(50, () => curves.referenceDatasets(timeline, ticked, { ...reference, record: { ...reference.record } })),
            // What each simulation of the case does for its reference: its
            // schedule, curves at the case's times and summary.
            referenceRun: timeAlone(20, runOfReference),
        };
    }

    window.__summaryBench = {
        enter,
        keys: (first, n) => Array.from({ length: n }, (_, k) => keystroke(1 + ((first + k) % 9))),
        parts,
    };
}

const fmt = (ms) => `${ms.toFixed(2)} ms`;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const ORDER = ['without', 'summary', 'reference'];
const BLOCK = 5;

const suite = await startSuite();
try {
    const { page, context } = await suite.open();
    await setResolution(page, 1, 500);
    const fields = await page.locator('#timelineGrid [data-field="perfRate"]').count();
    if (fields !== 501) {
        throw new Error(`expected 501 columns, found ${fields}`);
    }
    await page.evaluate(install, { selector: FIELD });
    // The renderer's main thread's CPU time, which other work on the machine
    // does not inflate as it does wall time.
    const session = await context.newCDPSession(page);
    await session.send('Performance.enable');
    const threadTime = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000;

    const samples = Object.fromEntries(ORDER.map((state) => [state, { wall: [], cpu: [] }]));
    const rounds = Math.ceil(KEYSTROKES / BLOCK) + 2;
    for (let round = 0; round < rounds; round++) {
        for (const state of ORDER) {
            await page.evaluate((s) => window.__summaryBench.enter(s), state);
            const before = await threadTime();
            const keys = await page.evaluate(([first, n]) => window.__summaryBench.keys(first, n), [round * BLOCK, BLOCK]);
            const cpu = ((await threadTime()) - before) / BLOCK;
            // The first rounds let the JIT settle.
            if (round >= 2) {
                samples[state].wall.push(...keys);
                samples[state].cpu.push(cpu);
            }
        }
    }
    const parts = await page.evaluate(() => window.__summaryBench.parts());
    await context.close();

    const results = Object.fromEntries(
        ORDER.map((state) => {
            const { wall, cpu } = samples[state];
            return [
                state,
                {
                    total: median(wall.map((s) => s.total)),
                    chart: median(wall.map((s) => s.chart)),
                    rest: median(wall.map((s) => s.total - s.chart)),
                    layout: median(wall.map((s) => s.layout)),
                    cpu: median(cpu),
                    count: wall.length,
                },
            ];
        }),
    );
    const share = (value, base) => `${value >= base ? '+' : ''}${(((value - base) / base) * 100).toFixed(1)} %`;
    const base = results.without;
    console.log(`keystroke at 501 points with its views, ${base.count} keystrokes per state in turns of ${BLOCK}, medians, Chromium ${suite.browser.version()}`);
    for (const [name, label] of [
        ['without', 'without summary or reference'],
        ['summary', 'with the summary'],
        ['reference', 'with the summary and a reference'],
    ]) {
        const r = results[name];
        const added = name === 'without' ? '' : ` (${share(r.total, base.total)})`;
        const addedCpu = name === 'without' ? '' : ` (${share(r.cpu, base.cpu)})`;
        console.log(`  ${label}`);
        console.log(`    handler, wall: ${fmt(r.total)}${added}: chart update ${fmt(r.chart)}, the rest ${fmt(r.rest)}; then style and layout ${fmt(r.layout)}`);
        console.log(`    main thread CPU per keystroke, handler with style and layout: ${fmt(r.cpu)}${addedCpu}`);
    }
    console.log('\nwhere the added time goes (each part alone, mean wall time per call)');
    console.log(`  summarising the current case (3 models, 500 intervals): ${fmt(parts.summarize)}`);
    console.log(`  the table's layout (rounding, differences):              ${fmt(parts.layout)}`);
    console.log(`  writing the table's figures (same cells, new numbers):   ${fmt(parts.fillTable)}`);
    console.log(`  the reference's datasets at 501 times (3 models), kept:  ${fmt(parts.referenceCurvesKept)}; made afresh ${fmt(parts.referenceCurvesFresh)} (once per reference and timeline)`);
    console.log(`  the reference's run (schedule, curves, summary):         ${fmt(parts.referenceRun)} (in every simulation of the case)`);
} finally {
    await suite.stop();
}
