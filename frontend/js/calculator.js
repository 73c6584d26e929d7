// The dose calculator dialog: a side tool that converts a bolus between mg and
// mg/kg and an infusion rate between mg/kg/h and µg/kg/min. It never touches
// the timeline or the simulation.
import { CalculatorEngine, DEFAULT_WEIGHT_KG, readDecimalText, weightOrDefault } from './pkCore.js';

// The page builds the dialog hidden with these two classes: fully transparent
// and deaf to the pointer. Removing them fades it in.
const HIDDEN_CLASSES = ['opacity-0', 'pointer-events-none'];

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

function byId(id) {
    return document.getElementById(id);
}

const FOCUSABLE = 'button, input, select, textarea, [href], [tabindex]:not([tabindex="-1"])';

// While the dialog is hidden it is out of the focus order and away from
// assistive technology; shown, it is the only thing either can reach.
function setDialogReachable(modal, reachable) {
    modal.inert = !reachable;
    if (reachable) {
        modal.removeAttribute('aria-hidden');
    } else {
        modal.setAttribute('aria-hidden', 'true');
    }
}

function isOpen(modal) {
    return !modal.classList.contains(HIDDEN_CLASSES[0]);
}

// Tab from the last control goes back to the first, Shift+Tab from the first
// to the last, so the keyboard never wanders behind the overlay.
function keepTabInside(modal, event) {
    const controls = [...modal.querySelectorAll(FOCUSABLE)].filter((element) => !element.disabled);
    if (controls.length === 0) {
        return;
    }
    const first = controls[0];
    const last = controls[controls.length - 1];
    const active = document.activeElement;
    if (!modal.contains(active)) {
        event.preventDefault();
        first.focus();
    } else if (event.shiftKey && active === first) {
        event.preventDefault();
        last.focus();
    } else if (!event.shiftKey && active === last) {
        event.preventDefault();
        first.focus();
    }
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

    const open = () => {
        const patientWeight = byId('patientWeight');
        const text = patientWeight ? patientWeight.value : '';
        if (weightField) {
            weightField.value = text === '' ? String(DEFAULT_WEIGHT_KG) : text;
        }
        modal.classList.remove(...HIDDEN_CLASSES);
        setDialogReachable(modal, true);
        if (weightField) {
            weightField.focus();
            weightField.select();
        }
    };
    const close = () => {
        modal.classList.add(...HIDDEN_CLASSES);
        setDialogReachable(modal, false);
        openButton.focus();
    };

    openButton.addEventListener('click', open);
    closeButton.addEventListener('click', close);
    modal.addEventListener('click', (event) => {
        // Only the dimmed overlay itself closes; clicks inside the box bubble
        // up here with another target.
        if (event.target === modal) {
            close();
        }
    });

    document.addEventListener('keydown', (event) => {
        if (!isOpen(modal) || event.isComposing) {
            return;
        }
        if (event.key === 'Escape') {
            event.preventDefault();
            close();
        } else if (event.key === 'Tab' || event.code === 'Tab') {
            // WebKitGTK names Shift+Tab (ISO_Left_Tab) "Unidentified": the
            // physical key tells it apart.
            keepTabInside(modal, event);
        }
    });
    setDialogReachable(modal, isOpen(modal));

    for (const [sourceId, targetId, compute, decimals] of conversions(weightField)) {
        const source = byId(sourceId);
        const target = byId(targetId);
        if (source && target) {
            wireConversion(source, target, compute, decimals);
        }
    }
}
