// The level whose fall the summary times: typed by the one number rule into
// the working case; left empty (or unreadable), the lower bound of the
// psychedelic band of the mode in force holds, which the empty field shows.
import { formatNumber, readDecimalText } from '../pkCore.js';
import { defaultDecrementLevel } from '../engine/caseSummary.js';
import { setDecrementLevel } from '../case/workingCase.js';
import { byId, on, setFieldText } from './dom.js';

export const DECREMENT_FIELD_ID = 'decrementLevel';

/** Each keystroke sets the case's level, then `onTyped(field)` recomputes. */
export function initDecrementLevelField(onTyped) {
    on(DECREMENT_FIELD_ID, 'input', (event) => {
        setDecrementLevel(readDecimalText(event.target.value));
        onTyped(event.target);
    });
}

/** The field as a case record has it (a case opened, undone). */
export function showDecrementLevelField(record) {
    setFieldText(DECREMENT_FIELD_ID, typeof record.decrementLevel === 'number' ? formatNumber(record.decrementLevel) : '');
}

/** The default the empty field stands for, in the mode of the snapshot. */
export function showDecrementDefault(snapshot) {
    const field = byId(DECREMENT_FIELD_ID);
    const text = formatNumber(defaultDecrementLevel(snapshot.mode));
    if (field && field.placeholder !== text) {
        field.placeholder = text;
    }
}
