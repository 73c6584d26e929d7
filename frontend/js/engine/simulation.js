// The simulation of a case: a pure function of its record. Everything the
// views show of a case follows from the snapshot it gives, so a view never
// reads the case from the page, nor another view's state.
import { processTimelineEvents } from '../pkCore.js';
import { MODEL_LIST } from './models.js';
import { simulateSchedule } from './doseLimits.js';
import { summarizeCase } from './caseSummary.js';
import { referenceRunFor } from './referenceRun.js';
import { entriesOfRows, rowsOfCase, unitOfCase, weightOfCase } from '../case/caseRows.js';
import { syringeFigures } from './syringe.js';

// A model not named in the record was never unticked: it is simulated.
function isTicked(record, field) {
    return !record.models || record.models[field] !== false;
}

/**
 * The snapshot of `record`: the rows as entered and as they ran (the dose
 * checks drop what is no dose), each row's marks, the timeline events and
 * each ticked model's series under its field (null for the others), the
 * models simulated, the summary figures (summarizeCase), the syringe's
 * figures, the record as it keeps (its entries those that ran), and with a
 * `reference` record beside it, the reference run for the same models, times
 * and mode (runReference), otherwise null.
 */
export function simulate(record, reference = null) {
    const weightKg = weightOfCase(record);
    const infusionUnit = unitOfCase(record);
    const entered = rowsOfCase(record);
    const schedule = simulateSchedule({
        rows: entered,
        weightKg,
        infusionUnit,
        models: MODEL_LIST.filter((entry) => isTicked(record, entry.field)),
    });
    const data = { timeline: processTimelineEvents(schedule.rows) };
    for (const { field } of MODEL_LIST) {
        data[field] = schedule.results[field] || null;
    }
    const kept = { ...record, entries: entriesOfRows(schedule.rows) };
    const models = MODEL_LIST.filter((entry) => schedule.results[entry.field]);
    // The level whose fall the summary times: the case's own, or the mode's default.
    const level = record.decrementLevel;
    const summary = summarizeCase({ timeline: data.timeline, weightKg, infusionUnit, models, mode: record.mode, level });
    const times = data.timeline.map((event) => event.time);
    return {
        record: kept,
        weightKg,
        infusionUnit,
        mode: record.mode,
        targets: Array.isArray(record.targets) ? record.targets : [],
        entered,
        rows: schedule.rows,
        marks: schedule.marks,
        data,
        models,
        summary,
        reference: reference ? referenceRunFor(reference, { models, times, mode: record.mode, level }) : null,
        // Each point's bolus in mL and rate in mL/h, null without a syringe.
        syringe: syringeFigures(record.syringe, data.timeline, infusionUnit, weightKg),
        startClock: typeof record.startClock === 'string' ? record.startClock : null,
    };
}
