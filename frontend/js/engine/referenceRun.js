// A reference case run beside the working case: its own schedule, weight and
// unit make its curves and figures, whatever its interval or length. Its
// curves are read at the working case's times from its continuous solution
// (past its last point it decays undosed), and its bands are those of the
// mode in force, so that both cases are read against the same bounds.
import { processTimelineEvents } from '../pkCore.js';
import { MODEL_LIST } from './models.js';
import { simulateSchedule } from './doseLimits.js';
import { curveValuesAt, modelCurve, summarizeCase } from './caseSummary.js';
import { rowsOfCase, unitOfCase, weightOfCase } from '../case/caseRows.js';

/**
 * The reference `record` run for the working case's ticked `models` (model
 * list entries), at its `times`, in its `mode` and with its summary's fall
 * timed to its `level`: { record, timeline (its
 * rows less what is no dose, as for the working case), weightKg,
 * infusionUnit, summary (summarizeCase), curves: [{ key, field, values }] }.
 */
export function runReference(record, { models, times, mode, level }) {
    const weightKg = weightOfCase(record);
    const infusionUnit = unitOfCase(record);
    const schedule = simulateSchedule({ rows: rowsOfCase(record), weightKg, infusionUnit, models: MODEL_LIST });
    const timeline = processTimelineEvents(schedule.rows);
    const summary = summarizeCase({ timeline, weightKg, infusionUnit, models, mode, level });
    const curves = models.map(({ key, field }) => ({ key, field, values: curveValuesAt(summary.curves[field], times) }));
    return { record, timeline, weightKg, infusionUnit, summary, curves };
}

// A keystroke in the working case leaves the reference as it was: while the
// reference record (kept as a copy, so the same object), the models, the
// times, the mode and the level are the same, so is its run, which is not
// made again on every key.
let lastRun = null;

function sameTimes(a, b) {
    return a.length === b.length && a.every((time, i) => time === b[i]);
}

/** runReference, or the same run again when nothing it is made from changed. */
export function referenceRunFor(record, options) {
    const { models, times, mode, level } = options;
    const fields = models.map((entry) => entry.field).join(' ');
    const last = lastRun;
    if (last && last.record === record && last.fields === fields && last.mode === mode && Object.is(last.level, level) && sameTimes(last.times, times)) {
        return last.run;
    }
    const run = runReference(record, options);
    lastRun = { record, fields, mode, level, times: [...times], run };
    return run;
}
