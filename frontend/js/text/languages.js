// The languages the workspace speaks, in the order the selector lists them:
// each with its catalogue's code (locales/<code>.json), the language tag a
// printed page is marked with, the locale its dates are written in and the
// selector's label. Adding a language is one entry here and one catalogue.
// The first is the language of a start with no choice stored; one marked
// `followsBrowser` is chosen instead when the browser's language tag begins
// with its tag (Chinese systems start in the first language too).
export const LANGUAGES = Object.freeze([
    Object.freeze({ code: 'fr', tag: 'fr', dateLocale: 'fr-FR', label: 'FR' }),
    Object.freeze({ code: 'en', tag: 'en', dateLocale: 'en-GB', label: 'EN', followsBrowser: true }),
    Object.freeze({ code: 'cn', tag: 'zh-CN', dateLocale: 'zh-CN', label: 'CN' }),
]);

/** The entry of `code`, or null for a code not listed. */
export function languageOf(code) {
    return LANGUAGES.find((language) => language.code === code) || null;
}
