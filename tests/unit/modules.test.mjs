// The page's modules as the web view loads them: every relative import names
// a file that exists, and no module imports itself through others (a cycle
// leaves some module's bindings uninitialised while another runs).
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const jsRoot = fileURLToPath(new URL('../../frontend/js/', import.meta.url));
const modules = readdirSync(jsRoot, { recursive: true })
    .filter((name) => name.endsWith('.js'))
    .map((name) => path.join(jsRoot, name));
const imports = new Map(
    modules.map((file) => [
        file,
        [...readFileSync(file, 'utf8').matchAll(/^\s*(?:import|export)\b[^;]*?from\s+'(\.{1,2}\/[^']+)'/gm)].map((match) =>
            path.resolve(path.dirname(file), match[1]),
        ),
    ]),
);

test('every relative import names a module of the page', () => {
    for (const [file, targets] of imports) {
        for (const target of targets) {
            assert.ok(existsSync(target), `${path.relative(jsRoot, file)} imports a missing ${path.relative(jsRoot, target)}`);
        }
    }
});

test('no import cycle', () => {
    const done = new Set();
    const visit = (file, trail) => {
        assert.ok(!trail.includes(file), `cycle: ${[...trail.slice(trail.indexOf(file)), file].map((p) => path.relative(jsRoot, p)).join(' -> ')}`);
        if (done.has(file)) {
            return;
        }
        for (const target of imports.get(file) || []) {
            visit(target, [...trail, file]);
        }
        done.add(file);
    };
    for (const file of modules) {
        visit(file, []);
    }
});
