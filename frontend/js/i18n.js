// Translation lookup and language choice. The catalogue in force answers `t`
// lookups by dotted key; loading a language re-labels the document from its
// data-i18n markers. Browser globals are reached through guards so the lookup
// itself can be exercised under Node.

import { formatNumber } from './pkCore.js';
import { readStored, writeStored } from './case/storage.js';
import { LANGUAGES } from './text/languages.js';

export const LANG_STORAGE_KEY = 'zavrek_lang';

function readStoredLang() {
    return readStored(LANG_STORAGE_KEY);
}

function storeLang(lang) {
    writeStored(LANG_STORAGE_KEY, lang);
}

// A stored choice wins whatever it holds; otherwise the browser's language
// picks a language of the table that follows it, or the table's first.
export function chooseInitialLang(storedLang, browserLang) {
    if (typeof storedLang === 'string' && storedLang !== '') {
        return storedLang;
    }
    const followed =
        typeof browserLang === 'string' ? LANGUAGES.find((language) => language.followsBrowser && browserLang.startsWith(language.tag)) : undefined;
    return followed ? followed.code : LANGUAGES[0].code;
}

let currentLang = chooseInitialLang(readStoredLang(), globalThis.navigator ? globalThis.navigator.language : undefined);
let translations = {};
// Each load takes a ticket; only the newest may install its catalogue, so
// overlapping switches end in the language chosen last.
let latestLoad = 0;

export function getCurrentLang() {
    return currentLang;
}

function isGroup(value) {
    return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Yields the text at the end of the key's path, or undefined (a missing name,
// a path through a text, or a path ending on a group).
export function getNestedTranslation(key, catalogue = translations) {
    let node = catalogue;
    for (const name of String(key).split('.')) {
        if (!isGroup(node) || !Object.prototype.hasOwnProperty.call(node, name)) {
            return undefined;
        }
        node = node[name];
    }
    return typeof node === 'string' ? node : undefined;
}

// Fills the first "{name}" of each parameter, in the order given. Splicing by
// index keeps the value literal ("$&" in a name stays "$&").
export function fillPlaceholders(text, params = {}) {
    let result = text;
    for (const [name, value] of Object.entries(params)) {
        const placeholder = `{${name}}`;
        const at = result.indexOf(placeholder);
        if (at !== -1) {
            const written = typeof value === 'number' ? formatNumber(value) : String(value);
            result = result.slice(0, at) + written + result.slice(at + placeholder.length);
        }
    }
    return result;
}

export function t(key, params = {}) {
    const text = getNestedTranslation(key);
    return fillPlaceholders(text ? text : String(key), params);
}

export function translatePageDOM() {
    if (typeof document === 'undefined') {
        return;
    }
    for (const element of document.querySelectorAll('[data-i18n]')) {
        const text = getNestedTranslation(element.getAttribute('data-i18n'));
        if (text && element.textContent !== text) {
            element.textContent = text;
        }
    }
    for (const element of document.querySelectorAll('[data-i18n-placeholder]')) {
        const text = getNestedTranslation(element.getAttribute('data-i18n-placeholder'));
        if (text && element.placeholder !== text) {
            element.placeholder = text;
        }
    }
    // Spoken names of controls whose visible content is an icon, a symbol or
    // nothing at all.
    for (const element of document.querySelectorAll('[data-i18n-aria-label]')) {
        const text = getNestedTranslation(element.getAttribute('data-i18n-aria-label'));
        if (text && element.getAttribute('aria-label') !== text) {
            element.setAttribute('aria-label', text);
        }
    }
    // Tooltips of controls that show an icon alone.
    for (const element of document.querySelectorAll('[data-i18n-title]')) {
        const text = getNestedTranslation(element.getAttribute('data-i18n-title'));
        if (text && element.title !== text) {
            element.title = text;
        }
    }
}

async function fetchCatalogue(lang) {
    const response = await fetch(`locales/${lang}.json`);
    if (!response.ok) {
        throw new Error(`HTTP ${response.status} for locales/${lang}.json`);
    }
    const catalogue = JSON.parse(await response.text());
    if (!isGroup(catalogue)) {
        throw new Error(`locales/${lang}.json does not hold an object`);
    }
    return catalogue;
}

export async function initI18n(lang = currentLang) {
    currentLang = lang;
    storeLang(lang);
    const ticket = ++latestLoad;
    let catalogue;
    try {
        catalogue = await fetchCatalogue(lang);
    } catch (error) {
        console.error(`Erreur de chargement de la langue ${lang}:`, error);
        return;
    }
    if (ticket !== latestLoad) {
        return;
    }
    translations = catalogue;
    translatePageDOM();
    // Setting the page's language, even to the one it has, restyles and lays
    // out the whole page again (180 ms at start-up on two cores without a GPU).
    if (typeof document !== 'undefined' && document.documentElement.lang !== lang) {
        document.documentElement.lang = lang;
    }
}
