// The interface themes: which one is in force (the root's data-theme) and the
// stored copy that the next start reads. The chart's colours follow through
// the controller, which knows the chart.

import { readStored, writeStored } from '../case/storage.js';

export const THEMES = ['dark', 'light', 'monokai'];
export const THEME_STORAGE_KEY = 'zavrek_theme';

export function getStoredTheme() {
    const stored = readStored(THEME_STORAGE_KEY);
    return THEMES.includes(stored) ? stored : 'dark';
}

/** Puts a theme in force and remembers it; an unknown one is the dark theme. */
export function applyTheme(theme) {
    const resolved = THEMES.includes(theme) ? theme : 'dark';
    document.documentElement.setAttribute('data-theme', resolved);
    writeStored(THEME_STORAGE_KEY, resolved);
    return resolved;
}
