// The page's preferred language follows the desktop's locale settings, whether
// or not that locale is installed on the machine.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { makeProfile, openZavrek } from './harness.mjs';

const cases = [
    { env: { LANG: 'en_GB.UTF-8' }, language: 'en-GB' },
    { env: { LANG: 'zh_CN.UTF-8' }, language: 'zh-CN' },
    { env: { LANG: 'fr_FR.UTF-8', LC_ALL: 'de_AT.UTF-8' }, language: 'de-AT' },
    { env: { LANG: 'en_GB.UTF-8', LANGUAGE: 'fr_CA:fr:en' }, language: 'fr-CA' },
    { env: { LANG: 'C' }, language: 'en-US' },
    { env: { LANG: 'C.UTF-8' }, language: 'en-US' },
    { env: { LANG: 'POSIX' }, language: 'en-US' },
];

for (const { env, language } of cases) {
    const setting = Object.entries(env)
        .map(([name, value]) => `${name}=${value}`)
        .join(' ');
    test(`${setting}: navigator.language is ${language}`, async (t) => {
        const profile = await makeProfile(t);
        const { page } = await openZavrek(t, profile, { env });
        // WebKit shows the page only the first of the preferred languages.
        assert.deepEqual(await page.evaluate('[navigator.language, navigator.languages]'), [language, [language]]);
    });
}
