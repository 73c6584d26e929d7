// "Add an infusion": a start, a duration, and either a total dose or a rate
// in any unit, with an optional bolus at the start, written into the grid as
// the entries that make it act exactly over that time (engine/infusionEntry).
// Before Apply it shows the rate, the totals and the end; entries it would
// overwrite are named and need a second Apply. One recompute, one undo step.
import { formatNumber, readDecimalText, weightOrDefault } from '../pkCore.js';
import { readInfusionRequest, writeInfusion } from '../engine/infusionEntry.js';
import { entriesOfRows, rowsOfCase } from '../case/caseRows.js';
import { t } from '../i18n.js';
import { anyDialogOpen, wireModalDialog } from './modalDialog.js';
import { byId } from './dom.js';
import { onShortcut } from './shortcuts.js';

const FIELD_IDS = ['infStart', 'infDuration', 'infDose', 'infDoseKind', 'infBolus', 'infBolusKind'];

function gridFieldTime(element, record) {
    if (!element || typeof element.getAttribute !== 'function' || element.getAttribute('data-field') === null) {
        return null;
    }
    const point = Number(element.getAttribute('data-idx'));
    return Number.isInteger(point) && point >= 0 && point <= record.count ? point * record.interval : null;
}

function fillKinds() {
    const doseKind = byId('infDoseKind');
    for (const option of doseKind.options) {
        option.textContent = option.value === 'mg' || option.value === 'mg_kg' ? t(`infusion.kind_${option.value}`) : t(`units.${option.value}`);
    }
}

function texts() {
    const [start, duration, dose, doseKind, bolus, bolusKind] = FIELD_IDS.map((id) => byId(id).value);
    return { start, duration, dose, doseKind, bolus, bolusKind };
}

function contextOf(record) {
    return { interval: record.interval, count: record.count, weightKg: weightOrDefault(readDecimalText(record.weightText)), unit: record.infusionUnit };
}

function showLine(id, text) {
    const line = byId(id);
    line.textContent = text;
    line.classList.toggle('hidden', text === '');
}

// The result in the words of the prescription: rate, totals, end, bolus.
function previewText(result, weightKg, unit) {
    const lines = [
        t('infusion.preview', {
            rate: formatNumber(result.rate),
            unit: t(`units.${unit}`),
            start: formatNumber(result.start),
            end: formatNumber(result.end),
            mg: formatNumber(Math.round(result.totalMg * 100) / 100),
            mgkg: formatNumber(Math.round((result.totalMg / weightKg) * 1000) / 1000),
        }),
    ];
    if (result.bolusMg > 0) {
        lines.push(t('infusion.preview_bolus', { mg: formatNumber(result.bolusMg), mgkg: formatNumber(Math.round((result.bolusMg / weightKg) * 1000) / 1000), start: formatNumber(result.start) }));
    }
    return lines.join(' ');
}

function replacedText(replaced) {
    const names = replaced.map((entry) => t(entry.kind === 'bolus' ? 'infusion.replaced_bolus' : 'infusion.replaced_rate', { time: formatNumber(entry.time) }));
    return t('infusion.confirm_replace', { entries: names.join(', ') });
}

/** Wires the dialog, its toolbar button, Ctrl+I and a grid field's context menu. */
export function initInfusionDialog(workspace) {
    const modal = byId('infusionDialog');
    const form = byId('infusionForm');
    const cancel = byId('btnCancelInfusion');
    if (!modal || !form || !cancel || FIELD_IDS.some((id) => !byId(id))) {
        return;
    }
    let openingStart = null;
    let confirmedFor = null;

    const evaluate = () => {
        const record = workspace.captureCase();
        const context = contextOf(record);
        const { request, error } = readInfusionRequest(texts(), context);
        if (error) {
            return { record, context, error };
        }
        return { record, context, request, result: writeInfusion(rowsOfCase(record), request) };
    };

    const refreshPreview = () => {
        const { context, result } = evaluate();
        showLine('infPreview', result ? previewText(result, context.weightKg, context.unit) : '');
    };

    const dialog = wireModalDialog(modal, byId('btnAddInfusion'), cancel, {
        onOpen: () => {
            byId('infStart').value = formatNumber(openingStart ?? 0);
            openingStart = null;
            fillKinds();
            confirmedFor = null;
            showLine('infError', '');
            refreshPreview();
            return byId('infDuration');
        },
        onShown: (field) => field.select(),
        returnFocus: 'previous',
    });

    const openAt = (time) => {
        if (anyDialogOpen()) {
            return;
        }
        openingStart = time;
        dialog.open();
    };

    for (const id of FIELD_IDS) {
        byId(id).addEventListener('input', () => {
            confirmedFor = null;
            showLine('infError', '');
            refreshPreview();
        });
    }

    form.addEventListener('submit', (event) => {
        event.preventDefault();
        const { record, error, result } = evaluate();
        if (error) {
            showLine('infError', t(error.key, error.values));
            return;
        }
        const asked = JSON.stringify(texts());
        if (result.replaced.length > 0 && confirmedFor !== asked) {
            confirmedFor = asked;
            showLine('infError', replacedText(result.replaced));
            return;
        }
        dialog.close();
        workspace.applyCase({ ...record, entries: entriesOfRows(result.rows) });
    });

    onShortcut('infusion', () => openAt(gridFieldTime(document.activeElement, workspace.captureCase())));
    byId('timelineGrid')?.addEventListener('contextmenu', (event) => {
        const time = gridFieldTime(event.target, workspace.captureCase());
        if (time !== null) {
            event.preventDefault();
            openAt(time);
        }
    });
}
