// How much text a number field takes and a message quotes: far more than any
// number a user types, far less than a paste of a whole document, which would
// otherwise end up printed in full in the field or in a notice.

export const MAX_FIELD_CHARACTERS = 32;
// A notice quotes less than a field holds: the start of a long number says
// which one it was.
export const MAX_QUOTED_CHARACTERS = 24;

/**
 * `text` cut to at most `max` characters (code points, so that no character
 * is split), the cut marked with an ellipsis.
 */
export function cutText(text, max = MAX_QUOTED_CHARACTERS) {
    const characters = Array.from(String(text));
    return characters.length <= max ? String(text) : `${characters.slice(0, max - 1).join('')}…`;
}
