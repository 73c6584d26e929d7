// The "Syringe" setting of the patient panel: the syringe's concentration,
// its volume and the clock time of 0 min. Each keystroke writes the working
// case through its setters; the fields are written back only when a whole
// case is shown (opened, undone, recovered). Text that names no syringe (empty,
// 0, not a number) leaves the case without one, so nothing is shown in mL.
import { formatNumber, readDecimalText } from '../pkCore.js';
import { COMMON_CONCENTRATIONS, COMMON_VOLUMES, clockMinutes, syringeRecord } from '../engine/syringe.js';
import { byId, setFieldText } from './dom.js';

export const SYRINGE_FIELD_IDS = Object.freeze(['syringeConcentration', 'syringeVolume', 'startClock']);

// What each field holds as typed: the case keeps the syringe they make
// together, and a volume typed before any concentration is not lost.
const typed = { concentration: '', volume: '' };

/** The syringe two field texts make, or null: read by the one number rule. */
export function syringeOfTexts(concentrationText, volumeText) {
    return syringeRecord(readDecimalText(concentrationText), readDecimalText(volumeText));
}

/** A typed clock time as HH:MM ("8:05" and "08:05" alike), or null. */
export function readClockText(text) {
    const match = /^\s*(\d{1,2}):(\d{2})\s*$/.exec(String(text ?? ''));
    if (!match) {
        return null;
    }
    const clock = `${match[1].padStart(2, '0')}:${match[2]}`;
    return clockMinutes(clock) === null ? null : clock;
}

function fillChoices(listId, values) {
    const list = byId(listId);
    if (list) {
        list.replaceChildren(...values.map((value) => Object.assign(document.createElement('option'), { value: formatNumber(value) })));
    }
}

/** Writes a case's syringe and start time into the fields. */
export function showSyringeFields(record) {
    const syringe = record.syringe || null;
    typed.concentration = syringe ? formatNumber(syringe.mgPerMl) : '';
    typed.volume = syringe && syringe.volumeMl !== undefined ? formatNumber(syringe.volumeMl) : '';
    setFieldText('syringeConcentration', typed.concentration);
    setFieldText('syringeVolume', typed.volume);
    setFieldText('startClock', typeof record.startClock === 'string' ? record.startClock : '');
}

/**
 * Wires the fields. `caseSetters` has setSyringe and setStartClock (the
 * working case's); `typedIn(field)` is the controller's keystroke: an undo
 * step per visit, a recompute at once, the views when the keys pause.
 */
export function initSyringeFields({ setSyringe, setStartClock, typedIn }) {
    fillChoices('syringeConcentrations', COMMON_CONCENTRATIONS);
    fillChoices('syringeVolumes', COMMON_VOLUMES);
    const wire = (id, read) => {
        const field = byId(id);
        if (field) {
            field.addEventListener('input', () => {
                read(field.value);
                typedIn(field);
            });
        }
    };
    wire('syringeConcentration', (text) => {
        typed.concentration = text;
        setSyringe(syringeOfTexts(typed.concentration, typed.volume));
    });
    wire('syringeVolume', (text) => {
        typed.volume = text;
        setSyringe(syringeOfTexts(typed.concentration, typed.volume));
    });
    wire('startClock', (text) => setStartClock(readClockText(text)));
}
