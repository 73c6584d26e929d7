// A reference case run beside the working case: its own schedule, weight and
// unit make its curves and figures, whatever its interval or length. Its
// curves are read at the working case's times from its continuous solution
// (past its last point it decays undosed), and its bands are those of the
// mode in force, so that both cases are read against the same bounds.
import { processTimelineEvents, readDecimalText, weightOrDefault } from '../pkCore.js';
import { MODEL_LIST } from './models.js';
import { simulateSchedule } from './doseLimits.js';
import { curveValuesAt, modelCurve, summarizeCase } from './caseSummary.js';
import { rowsOfCase } from '../case/caseRows.js';

/**
 * The reference `record` run for the working case's ticked `models` (model
 * list entries), at its `times`, in its `mode` and with its summary's fall
 * timed to its `level`: { record, timeline (its
 * rows less what is no dose, as for the working case), weightKg,
 * infusionUnit, summary (summarizeCase), curves: [{ key, field, values }] }.
 */
export function runReference(record, { models, times, mode, level }) {
    const weightKg = weightOrDefault(readDecimalText(record.weightText));
    const infusionUnit = record.infusionUnit;
    const schedule = simulateSchedule({ rows: rowsOfCase(record), weightKg, infusionUnit, models: MODEL_LIST });
    const timeline = processTimelineEvents(schedule.rows);
    const summary = summarizeCase({ timeline, weightKg, infusionUnit, models, mode, level });
    const curves = models.map(({ key, field }) => ({ key, field, values: curveValuesAt(summary.curves[field], times) }));
    return { record, timeline, weightKg, infusionUnit, summary, curves };
}
