// The dose calculator dialog: a side tool that converts a bolus between mg and
// mg/kg and an infusion rate between mg/kg/h and µg/kg/min. It never touches
// the timeline or the simulation.
import { CalculatorEngine, DEFAULT_WEIGHT_KG, readDecimalText, weightOrDefault } from './pkCore.js';
import { wireModalDialog } from './workspace/modalDialog.js';
import { byId } from './workspace/dom.js';

/**
 * The value rounded to `decimals` places, an exact half going away from zero,
 * written with every decimal. Rounding is done on the exact double value, so
 * 0.075 (stored just below the half) gives 0.07.
 * Non-finite values give empty text.
 */
export function formatFixed(value, decimals) {
    if (!Number.isFinite(value)) {
        return '';
    }
    // toFixed rounds the exact binary value with halves away from zero, but
    // falls back to exponent form from 1e21 up; such doubles are whole numbers,
    // so their exact digits come from BigInt.
    if (Math.abs(value) >= 1e21) {
        const whole = BigInt(value).toString();
        return decimals > 0 ? `${whole}.${'0'.repeat(decimals)}` : whole;
    }
    return value.toFixed(decimals);
}

/**
 * The calculator's weight: the field read as a number (a decimal comma as in
 * the grid), 70 when unreadable or 0.
 */
export function readCalculatorWeight(text) {
    return weightOrDefault(readDecimalText(text));
}

// Each conversion: source id, target id, computation, decimals written.
function conversions(weightField) {
    const weight = () => readCalculatorWeight(weightField ? weightField.value : '');
    return [
        ['calcMg', 'calcMgKg', (mg) => mg / weight(), 2],
        ['calcMgKg', 'calcMg', (mgKg) => mgKg * weight(), 1],
        ['calcMgKgH', 'calcUgKgMin', CalculatorEngine.mgKgHToMicrogKgMin, 1],
        ['calcUgKgMin', 'calcMgKgH', CalculatorEngine.microgKgMinToMgKgH, 2],
    ];
}

function wireConversion(source, target, compute, decimals) {
    source.addEventListener('input', () => {
        const value = readDecimalText(source.value);
        // Setting the value programmatically fires no input event, so the
        // target never converts back and the source keeps what was typed.
        target.value = Number.isNaN(value) ? '' : formatFixed(compute(value), decimals);
    });
}

export function initCalculatorUI() {
    const modal = byId('modalCalc');
    const openButton = byId('btnOpenCalc');
    const closeButton = byId('btnCloseCalc');
    if (!modal || !openButton || !closeButton) {
        return;
    }
    const weightField = byId('calcWeight');

    wireModalDialog(modal, openButton, closeButton, {
        // The patient's weight, read once at each opening.
        onOpen: () => {
            const patientWeight = byId('patientWeight');
            const text = patientWeight ? patientWeight.value : '';
            if (weightField) {
                weightField.value = text === '' ? String(DEFAULT_WEIGHT_KG) : text;
            }
            return weightField;
        },
        onShown: (field) => {
            if (field === weightField) {
                weightField.select();
            }
        },
    });

    for (const [sourceId, targetId, compute, decimals] of conversions(weightField)) {
        const source = byId(sourceId);
        const target = byId(targetId);
        if (source && target) {
            wireConversion(source, target, compute, decimals);
        }
    }
}
