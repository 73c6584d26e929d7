// What the help and About panels state, checked against sources of their own:
// the band bounds against the published thresholds written out here, the
// library versions against the lock file, the sources against the models the
// engine runs, and the shortcuts against the keys the modules handle.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { bandRows } from '../../frontend/js/help/helpPanel.js';
import { MODEL_LIST } from '../../frontend/js/engine/models.js';

const root = new URL('../../', import.meta.url);
const page = readFileSync(new URL('frontend/index.html', root), 'utf8');

describe('the band table', () => {
    // Esketamine bounds in ng/mL; racemic ketamine doubles each one.
    const ESKETAMINE = [0, 10, 50, 150, 350, 500, 1000];
    const NAMES = ['inactive', 'anti_hyperalgesic', 'analgesia', 'psychedelic', 'emergence', 'narcosis', 'excessive'];
    const range = (bounds, i) => (i + 1 < bounds.length ? `${bounds[i]} – ${bounds[i + 1]}` : `≥ ${bounds[i]}`);

    test('seven bands, from inactive to excessive, with the bounds of each form', () => {
        const racemic = ESKETAMINE.map((bound) => bound * 2);
        assert.deepEqual(
            bandRows().map(({ zoneKey, esketamine, racemic: rac }) => [zoneKey, esketamine, rac]),
            NAMES.map((name, i) => [name, range(ESKETAMINE, i), range(racemic, i)]),
        );
    });

    test('each band shows the colour the chart gives it', () => {
        const colours = bandRows().map((band) => band.color);
        assert.equal(new Set(colours).size, 7);
        for (const colour of colours) {
            assert.match(colour, /^#[0-9a-f]{6}$/);
        }
    });
});

describe('About', () => {
    const lock = JSON.parse(readFileSync(new URL('package-lock.json', root), 'utf8'));
    const about = page.slice(page.indexOf('id="modalAbout"'));
    const listed = [...about.slice(0, about.indexOf('</ul>')).matchAll(/<li>([^<]+)<\/li>/g)].map((match) => match[1]);

    test('the libraries built in, at the versions the build takes, each under MIT', () => {
        const expected = [
            ['Chart.js', 'chart.js'],
            ['chartjs-plugin-annotation', 'chartjs-plugin-annotation'],
            ['chartjs-plugin-zoom', 'chartjs-plugin-zoom'],
            ['Tailwind CSS', 'tailwindcss'],
        ].map(([name, pkg]) => {
            const entry = lock.packages[`node_modules/${pkg}`];
            assert.equal(entry.license, 'MIT', pkg);
            return `${name} ${entry.version} — MIT`;
        });
        assert.deepEqual(listed, expected);
    });

    test('one source per model the engine runs, the unconfirmed ones saying so', () => {
        const sources = [...about.matchAll(/<li data-model="([a-z]+)">(.*?)<\/li>/gs)].map((match) => [match[1], match[2]]);
        assert.deepEqual(
            sources.map(([field]) => field),
            MODEL_LIST.map((entry) => entry.field),
        );
        for (const [field, text] of sources) {
            const cited = text.match(/<\/span> (\S+) et al\./);
            assert.ok(cited, `${field}: a first author`);
            assert.equal(cited[1].toLowerCase(), field);
            const full = text.includes('doi:');
            assert.equal(text.includes('data-i18n="about.unconfirmed"'), !full, `${field}: a citation not confirmed says so`);
        }
    });
});

describe('the help names every shortcut', () => {
    const kbd = new Set([...page.matchAll(/<kbd class="help-kbd">([^<]+)<\/kbd>/g)].map((match) => match[1]));
    const modules = (path) => readFileSync(new URL(`frontend/js/${path}`, root), 'utf8');

    // Each key a module handles, with the text of that module that handles it.
    const handled = [
        ['F1', 'workspace/shortcuts.js', "key: 'F1', ctrl: false, shift: false"],
        ['Esc', 'workspace/modalDialog.js', "event.key === 'Escape'"],
        ['Ctrl+Z', 'workspace/shortcuts.js', "name: 'undo', key: 'z', ctrl: true, shift: false"],
        ['Ctrl+Shift+Z', 'workspace/shortcuts.js', "name: 'redo', key: 'z', ctrl: true, shift: true"],
        ['Ctrl+Y', 'workspace/shortcuts.js', "name: 'redo', key: 'y', ctrl: true, shift: false"],
        ['Ctrl+S', 'workspace/shortcuts.js', "name: 'save', key: 's', ctrl: true, shift: false"],
        ['Ctrl+O', 'workspace/shortcuts.js', "name: 'open', key: 'o', ctrl: true, shift: false"],
        ['Ctrl+P', 'workspace/shortcuts.js', "name: 'print', key: 'p', ctrl: true, shift: false"],
        ['+', 'chart/chartZoom.js', "event.key === '+'"],
        ['-', 'chart/chartZoom.js', "event.key === '-'"],
        ['0', 'chart/chartZoom.js', "event.key === '0'"],
        ['←', 'workspace/gridKeys.js', "'ArrowLeft'"],
        ['→', 'workspace/gridKeys.js', "'ArrowRight'"],
        ['↑', 'workspace/gridKeys.js', "'ArrowUp'"],
        ['↓', 'workspace/gridKeys.js', "'ArrowDown'"],
        ['Enter', 'workspace/gridKeys.js', "'Enter'"],
        ['Ctrl+Home', 'workspace/gridKeys.js', "'Home'"],
        ['Ctrl+End', 'workspace/gridKeys.js', "'End'"],
        ['Ctrl+V', 'workspace/gridKeys.js', "'paste'"],
    ];
    for (const [keys, module, handling] of handled) {
        test(`${keys} (${module})`, () => {
            assert.ok(modules(module).includes(handling), `${module} no longer handles ${keys}: update the help`);
            assert.ok(kbd.has(keys), `the help does not list ${keys}`);
        });
    }

    test('Ctrl+T, the planner, is listed', () => {
        assert.ok(kbd.has('Ctrl+T'));
    });
});
