// A change of the infusion unit while rates are entered would change every
// dose without a word: 0.57 mg/kg/h read as 0.57 mg/h is seventy times less.
// So the unit selector asks first, in the page's own dialog: convert the
// rates (the same doses in the new unit, as a pump takes them), or keep the
// numbers. Escape leaves the unit as it was. With no rate entered there is
// nothing to ask.
import { formatNumber } from '../pkCore.js';
import { canConvertRates, convertRate } from '../engine/rateUnits.js';
import { t } from '../i18n.js';
import { wireModalDialog } from './modalDialog.js';
import { byId } from './dom.js';

function unitName(unit) {
    return t(`units.${unit}`);
}

/**
 * Wires the unit selector. `workspace` has unitInForce(), firstRate() (the
 * first rate entered, or null), weightKg() and changeUnit(unit, convert),
 * which shows the case in `unit`, its rates converted or not, as one step.
 */
export function initUnitChange(workspace) {
    const select = byId('infusionUnitSelect');
    const modal = byId('unitChangeDialog');
    const convert = byId('btnUnitConvert');
    const keep = byId('btnUnitKeep');
    const cancel = byId('btnUnitCancel');
    if (!select || !modal || !convert || !keep || !cancel) {
        return;
    }
    let pending = null;
    const dialog = wireModalDialog(modal, null, cancel, {
        onOpen: () => (convert.disabled ? keep : convert),
        returnFocus: 'previous',
    });

    const ask = (from, to) => {
        const weightKg = workspace.weightKg();
        const rate = workspace.firstRate();
        const convertible = canConvertRates(from, to, weightKg);
        byId('unitChangeText').textContent = t('unit_change.text', { from: unitName(from), to: unitName(to), weight: formatNumber(weightKg) });
        byId('unitChangeExample').textContent = convertible
            ? t('unit_change.example', { rate: formatNumber(rate), from: unitName(from), converted: formatNumber(convertRate(rate, from, to, weightKg)), to: unitName(to) })
            : t('unit_change.no_weight');
        convert.disabled = !convertible;
        pending = to;
        dialog.open();
    };

    const chosen = () => {
        const from = workspace.unitInForce();
        const to = select.value;
        if (to === from || workspace.firstRate() === null) {
            workspace.changeUnit(to, false);
            return;
        }
        // Until the question is answered the unit in force stays, on screen
        // and in every figure.
        select.value = from;
        ask(from, to);
    };

    const answer = (convertRates) => {
        const to = pending;
        pending = null;
        dialog.close();
        if (to !== null) {
            select.value = to;
            workspace.changeUnit(to, convertRates);
        }
    };

    // Undo waits for the answer: neither the case's nor the web view's own
    // undo of the last text typed runs behind the question.
    modal.addEventListener('keydown', (event) => {
        const key = event.key.toLowerCase();
        if ((event.ctrlKey || event.metaKey) && (key === 'z' || key === 'y')) {
            event.preventDefault();
        }
    });

    select.addEventListener('input', chosen);
    select.addEventListener('change', chosen);
    convert.addEventListener('click', () => answer(true));
    keep.addEventListener('click', () => answer(false));
    cancel.addEventListener('click', () => {
        pending = null;
    });
}
