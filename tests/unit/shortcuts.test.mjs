// Which key press is which shortcut, as the one table says.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { shortcutOf } from '../../frontend/js/workspace/shortcuts.js';

function press(key, { ctrl = false, meta = false, shift = false, alt = false, inDialog = false } = {}) {
    const target = { closest: (selector) => (inDialog && selector === '[data-own-undo]' ? {} : null) };
    return { key, ctrlKey: ctrl, metaKey: meta, shiftKey: shift, altKey: alt, target };
}

const nameOf = (event) => shortcutOf(event)?.name ?? null;

describe('keyboard shortcuts', () => {
    const cases = [
        ['z', { ctrl: true }, 'undo'],
        ['z', { meta: true }, 'undo'],
        ['Z', { ctrl: true, shift: true }, 'redo'],
        ['y', { ctrl: true }, 'redo'],
        ['Y', { ctrl: true, shift: true }, null],
        ['s', { ctrl: true }, 'save'],
        ['S', { ctrl: true, shift: true }, null],
        ['o', { ctrl: true }, 'open'],
        ['p', { ctrl: true }, 'print'],
        ['p', { ctrl: true, alt: true }, null],
        ['P', { ctrl: true, shift: true }, 'pumpSheet'],
        ['P', { meta: true, shift: true }, 'pumpSheet'],
        ['t', { ctrl: true }, 'plan'],
        ['i', { ctrl: true }, 'infusion'],
        ['F1', {}, 'help'],
        ['F1', { shift: true }, null],
        ['F1', { ctrl: true }, null],
        ['z', {}, null],
    ];
    for (const [key, modifiers, expected] of cases) {
        test(`${JSON.stringify(modifiers)} ${key} -> ${expected}`, () => {
            assert.equal(nameOf(press(key, modifiers)), expected);
        });
    }

    test('a dialog with fields of its own keeps Ctrl+Z and Ctrl+Y, not the other shortcuts', () => {
        assert.equal(nameOf(press('z', { ctrl: true, inDialog: true })), null);
        assert.equal(nameOf(press('Z', { ctrl: true, shift: true, inDialog: true })), null);
        assert.equal(nameOf(press('y', { ctrl: true, inDialog: true })), null);
        assert.equal(nameOf(press('s', { ctrl: true, inDialog: true })), 'save');
        assert.equal(nameOf(press('F1', { inDialog: true })), 'help');
    });
});
