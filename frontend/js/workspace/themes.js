// The interface themes: which one is in force (the root's data-theme) and the
// stored copy that the next start reads. The chart's colours follow through
// the controller, which knows the chart.

import { readStored, writeStored } from '../case/storage.js';

export const THEMES = ['dark', 'light', 'monokai', 'contrast'];
export const THEME_STORAGE_KEY = 'zavrek_theme';

const MORE_CONTRAST = '(prefers-contrast: more)';

function desktopAsksForContrast() {
    return typeof globalThis.matchMedia === 'function' && globalThis.matchMedia(MORE_CONTRAST).matches;
}

// Before any theme was chosen (the first start), the desktop's wish for more
// contrast decides; a start stores its theme, so that wish is read only once.
export function getStoredTheme() {
    const stored = readStored(THEME_STORAGE_KEY);
    if (THEMES.includes(stored)) {
        return stored;
    }
    return stored === null && desktopAsksForContrast() ? 'contrast' : 'dark';
}

/** Puts a theme in force and remembers it; an unknown one is the dark theme. */
export function applyTheme(theme) {
    const resolved = THEMES.includes(theme) ? theme : 'dark';
    document.documentElement.setAttribute('data-theme', resolved);
    writeStored(THEME_STORAGE_KEY, resolved);
    return resolved;
}
