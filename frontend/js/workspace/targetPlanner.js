// The "Plan to a target" dialog: a model, a target, a range of points, a
// loading bolus and an optional maximum rate. Apply plans the doses
// (engine/targetPlan.js), writes them into the case as ordinary entries with
// the target kept beside them, and shows that case: one recompute and one
// undo step. A request the plan cannot take is refused in the dialog, with
// the case left as it was.
import { INFUSION_UNITS, formatNumber, readDecimalText, weightOrDefault } from '../pkCore.js';
import { MODEL_LIST } from '../engine/models.js';
import { planToTarget } from '../engine/targetPlan.js';
import { SHORT_UNIT_NAMES } from '../engine/rateUnits.js';
import { MAX_TARGET_NG_ML, isValidTarget } from '../case/caseFile.js';
import { entriesOfRows, rowsOfCase } from '../case/caseRows.js';
import { t } from '../i18n.js';
import { anyDialogOpen, wireModalDialog } from './modalDialog.js';
import { showPlanNotice, withTarget } from './targetList.js';
import { byId } from './dom.js';
import { onShortcut } from './shortcuts.js';

const UNIT_KEYS = Object.values(INFUSION_UNITS);

// The model, range and maximum rate of the last plan applied in this run:
// the next opening starts from them, as far as they fit the case on screen.
let lastPlan = null;

// "Change the rate at most every … min": a whole number of intervals, every
// point when left empty; anything else is refused (null).
function readStepPoints(text, interval) {
    const trimmed = String(text ?? '').trim();
    if (trimmed === '') {
        return 1;
    }
    const minutes = readDecimalText(trimmed);
    const points = minutes / interval;
    return Number.isInteger(points) && points >= 1 ? points : null;
}

/**
 * Reads the dialog's texts ({ model, target, from, to, loading, maxRate,
 * stepMinutes })
 * against the case `record`. Gives { request } or { error } (a catalogue key
 * with its values): a target that is not a number above 0, a range that does
 * not name two points in order, a weight not above 0, a maximum that is
 * given but not a number above 0, a step that is not a whole number of
 * intervals.
 */
export function readPlanRequest(texts, record) {
    const weightKg = weightOrDefault(readDecimalText(record.weightText));
    const target = readDecimalText(texts.target);
    const from = readDecimalText(texts.from);
    const to = readDecimalText(texts.to);
    const maxText = String(texts.maxRate ?? '').trim();
    const maxRate = maxText === '' ? null : readDecimalText(maxText);
    const segment = { model: texts.model, target, from, to };
    if (!(Number.isFinite(target) && target > 0 && target <= MAX_TARGET_NG_ML)) {
        return { error: { key: 'plan.error_target' } };
    }
    if (!isValidTarget(segment, record.interval, record.count)) {
        return { error: { key: 'plan.error_range', values: { interval: formatNumber(record.interval), total: formatNumber(record.interval * record.count) } } };
    }
    if (!(weightKg > 0) || !Number.isFinite(weightKg)) {
        return { error: { key: 'plan.error_weight' } };
    }
    if (maxRate !== null && !(Number.isFinite(maxRate) && maxRate > 0)) {
        return { error: { key: 'plan.error_max' } };
    }
    const stepPoints = readStepPoints(texts.stepMinutes, record.interval);
    if (stepPoints === null) {
        return { error: { key: 'plan.error_step', values: { interval: formatNumber(record.interval) } } };
    }
    return { request: { segment, weightKg, loading: Boolean(texts.loading), maxRate, stepPoints } };
}

/**
 * The case `record` with the plan of `request` written in: its entries and
 * its targets, in steps of `request.stepPoints` intervals and, when the case
 * has a syringe, in that syringe's steps. Gives { record, spans, figures }
 * with the spans in minutes and figures { largestDistance, rateChanges }.
 */
export function planCase(record, request, targets = []) {
    const { segment, weightKg, loading, maxRate, stepPoints = 1 } = request;
    const entry = MODEL_LIST.find((item) => item.field === segment.model);
    const rows = rowsOfCase(record);
    const plan = planToTarget({
        rows,
        weightKg,
        infusionUnit: record.infusionUnit,
        model: entry.model,
        target: segment.target,
        from: segment.from / record.interval,
        to: segment.to / record.interval,
        loading,
        maxRate,
        stepPoints,
        syringe: record.syringe || null,
    });
    const spans = plan.spans.map((span) => ({ kind: span.kind, from: rows[span.from].time, to: rows[span.to].time }));
    const figures = { largestDistance: plan.largestDistance, rateChanges: plan.rateChanges };
    return { record: { ...record, entries: entriesOfRows(plan.rows), targets: withTarget(targets, segment) }, spans, figures };
}

// ---------------------------------------------------------------- the dialog

function fillModels(select, record) {
    const firstTicked = MODEL_LIST.find((entry) => record.models[entry.field] !== false) || MODEL_LIST[0];
    select.replaceChildren(
        ...MODEL_LIST.map((entry) => {
            const option = document.createElement('option');
            option.value = entry.field;
            option.textContent = entry.model.name;
            return option;
        }),
    );
    select.value = firstTicked.field;
}

function showError(error) {
    const box = byId('planError');
    if (!box) {
        return;
    }
    box.textContent = error ? t(error.key, error.values) : '';
    box.classList.toggle('hidden', !error);
}

function fieldValue(id) {
    const field = byId(id);
    return field ? field.value : '';
}

// The last plan's choices, where they still fit: its model, its range if
// both ends are points of this timeline, its maximum rate if the unit is the
// same.
function showLastPlan(last, record, unit) {
    if (!last) {
        return;
    }
    const select = byId('planModel');
    if ([...select.options].some((option) => option.value === last.model)) {
        select.value = last.model;
    }
    if (isValidTarget({ model: last.model, target: 1, from: last.from, to: last.to }, record.interval, record.count)) {
        byId('planFrom').value = formatNumber(last.from);
        byId('planTo').value = formatNumber(last.to);
    }
    byId('planMaxRate').value = last.unit === unit ? last.maxRate : '';
    const step = byId('planStepMinutes');
    if (step && readStepPoints(last.stepMinutes, record.interval) !== null) {
        step.value = last.stepMinutes;
    }
}

/**
 * Wires the dialog, its toolbar button and Ctrl+T. `workspace` has
 * captureCase() and applyCase(record), the controller's own.
 */
export function initTargetPlanner(workspace) {
    const modal = byId('targetPlanner');
    const form = byId('planForm');
    const cancel = byId('btnCancelPlan');
    if (!modal || !form || !cancel) {
        return;
    }
    const targetField = byId('planTarget');
    const dialog = wireModalDialog(modal, byId('btnPlanTarget'), cancel, {
        // Each opening starts from the case on screen: the first ticked
        // model and the whole timeline.
        onOpen: () => {
            const record = workspace.captureCase();
            fillModels(byId('planModel'), record);
            byId('planFrom').value = '0';
            byId('planTo').value = formatNumber(record.interval * record.count);
            // Every point, as a plan always was, unless the last plan said otherwise.
            const step = byId('planStepMinutes');
            if (step) {
                step.value = formatNumber(record.interval);
            }
            const unit = UNIT_KEYS.includes(record.infusionUnit) ? record.infusionUnit : UNIT_KEYS[0];
            byId('planMaxRateLabel').textContent = t('plan.max_rate', { unit: SHORT_UNIT_NAMES[unit] });
            showLastPlan(lastPlan, record, unit);
            showError(null);
            return targetField;
        },
        onShown: (field) => field.select(),
        returnFocus: 'previous',
    });

    form.addEventListener('submit', (event) => {
        event.preventDefault();
        const record = workspace.captureCase();
        const texts = {
            model: fieldValue('planModel'),
            target: fieldValue('planTarget'),
            from: fieldValue('planFrom'),
            to: fieldValue('planTo'),
            loading: byId('planLoading')?.checked,
            maxRate: fieldValue('planMaxRate'),
            stepMinutes: fieldValue('planStepMinutes'),
        };
        const { request, error } = readPlanRequest(texts, record);
        if (error) {
            showError(error);
            return;
        }
        const planned = planCase(record, request, record.targets || []);
        lastPlan = { model: texts.model, from: request.segment.from, to: request.segment.to, maxRate: texts.maxRate, stepMinutes: texts.stepMinutes, unit: record.infusionUnit };
        dialog.close();
        workspace.applyCase(planned.record);
        // A plan at every point without a syringe that holds says nothing, as
        // it always did; one a pump follows gives how far it strays.
        const paced = request.stepPoints > 1 || Boolean(record.syringe);
        showPlanNotice(request.segment, planned.spans, paced || planned.spans.length > 0 ? planned.figures : null);
    });

    // Not over another dialog; the web view's own Ctrl+T (a new tab, where
    // there are tabs) never runs over the page either way.
    onShortcut('plan', () => {
        if (!anyDialogOpen()) {
            dialog.open();
        }
    });
}
