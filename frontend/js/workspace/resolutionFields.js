// The timeline's resolution fields (the interval and the number of
// intervals): digits only while typing, read and committed as the field is
// left or Enter is pressed.

// Leading whole number of the text (optional sign, digits); below 1 or no
// digits keeps the fallback. A number too long to be finite is no number.
export function parsePositiveInt(text, fallback, max = Infinity) {
    const match = /^[+-]?\d+/.exec(String(text).trim());
    if (!match) {
        return fallback;
    }
    const value = parseInt(match[0], 10);
    if (!Number.isFinite(value) || value < 1) {
        return fallback;
    }
    return Math.min(value, max);
}

/**
 * What a commit of `text` did, when it did not use the number typed: 'kept'
 * (no whole number of 1 or more: the value in force stays) or 'clamped' (past
 * the field's largest value); null when the number typed was used.
 */
export function commitChange(text, used) {
    const match = /^[+-]?\d+/.exec(String(text).trim());
    const typed = match ? parseInt(match[0], 10) : NaN;
    if (!(typed >= 1) || !Number.isFinite(typed)) {
        return 'kept';
    }
    return typed === used ? null : 'clamped';
}

export function readPositiveInt(field, fallback, max = Infinity) {
    return parsePositiveInt(field ? field.value : '', fallback, max);
}

export function digitsOnly(text) {
    return String(text).replace(/[^0-9]/g, '');
}

// Digits only, on the text as typed: "3-" becomes "3" at once, typing 1.5
// ends as 15. The caret stays where it was among the digits kept.
export function enforceIntegerInput(field) {
    field.addEventListener('input', () => {
        const text = field.value;
        const digits = digitsOnly(text);
        if (digits === text) {
            return;
        }
        const caret = typeof field.selectionStart === 'number' ? field.selectionStart : text.length;
        const caretAfter = digitsOnly(text.slice(0, caret)).length;
        field.value = digits;
        try {
            field.setSelectionRange(caretAfter, caretAfter);
        } catch {
            // A field without a caret keeps the default placement.
        }
    });
}

// Enter commits too: WebKit sends no change event for Enter in a text field
// outside a form, Chromium sends one after the key. The text a commit writes
// back is not read again (1e+307 would read as 1), so a second event for the
// same commit does nothing.
export function wireCommit(field, commit) {
    let written = null;
    const commitOnce = () => {
        if (field.value === written) {
            return;
        }
        commit(field);
        written = field.value;
    };
    field.addEventListener('input', () => {
        written = null;
    });
    field.addEventListener('change', commitOnce);
    field.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && !event.isComposing) {
            commitOnce();
        }
    });
}
