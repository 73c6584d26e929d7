#!/usr/bin/env node
// Gathers everything the asset store holds into one folder:
//   node scripts/stage-frontend.mjs <stage folder>
// the files of frontend/, the chart library and its two plug-ins from
// node_modules (never committed), and the utility style sheet generated from the classes the page
// and its modules use. The staged page names every module its first screen
// imports as a module preload.
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const stage = process.argv[2];
if (!stage) {
  console.error('usage: node scripts/stage-frontend.mjs <stage folder>');
  process.exit(2);
}

const vendorCopies = [
  ['chart.js/dist/chart.umd.js', 'vendor/chart.umd.min.js'],
  ['chartjs-plugin-annotation/dist/chartjs-plugin-annotation.min.js',
    'vendor/chartjs-plugin-annotation.min.js'],
  // Its Hammer.js dependency serves touch gestures only and is left out: the
  // plug-in starts without it, and the chart pans with the mouse on its own.
  ['chartjs-plugin-zoom/dist/chartjs-plugin-zoom.min.js', 'vendor/chartjs-plugin-zoom.min.js'],
];

function fail(message) {
  console.error(`stage-frontend: ${message}`);
  process.exit(1);
}

// Started afresh each time, so a file removed from frontend/ leaves the store too.
rmSync(stage, { recursive: true, force: true });
mkdirSync(stage, { recursive: true });
cpSync(path.join(root, 'frontend'), stage, { recursive: true, dereference: true });

for (const [from, to] of vendorCopies) {
  const source = path.join(root, 'node_modules', from);
  if (!existsSync(source)) {
    fail(`${source} is missing; run npm ci`);
  }
  mkdirSync(path.dirname(path.join(stage, to)), { recursive: true });
  cpSync(source, path.join(stage, to));
}

const tailwind = path.join(root, 'node_modules', '.bin', 'tailwindcss');
if (!existsSync(tailwind)) {
  fail(`${tailwind} is missing; run npm ci`);
}
// Run by this node rather than the first one on PATH, which may be older than
// Tailwind needs.
const result = spawnSync(process.execPath, [
  tailwind,
  '-i', path.join(root, 'scripts', 'utilities.input.css'),
  '-o', path.join(stage, 'css', 'utilities.css'),
  '--minify',
], { cwd: root, stdio: ['ignore', 'inherit', 'inherit'] });
if (result.error) {
  fail(`cannot run tailwindcss: ${result.error.message}`);
}
if (result.status !== 0) {
  fail(`tailwindcss exited with status ${result.status}`);
}

// The modules that js/app.js imports, directly or through others, by static
// import: the page fetches each only once the module naming it has arrived
// and been parsed, a chain some ten modules deep answered one request at a
// time. Named in the page's head, they are all asked for at once, while the
// style sheets and the chart library load. Modules loaded on first use (by
// import()) are not listed.
function staticImportClosure(folder, entry) {
  const found = new Set();
  const visit = (relative) => {
    if (found.has(relative)) {
      return;
    }
    found.add(relative);
    const text = readFileSync(path.join(folder, relative), 'utf8');
    for (const match of text.matchAll(/^\s*(?:import|export)\b[^;]*?from\s+'(\.{1,2}\/[^']+)'/gm)) {
      visit(path.posix.normalize(path.posix.join(path.posix.dirname(relative), match[1])));
    }
  };
  visit(entry);
  found.delete(entry);
  return [...found].sort();
}

const page = path.join(stage, 'index.html');
const preloads = staticImportClosure(stage, 'js/app.js')
  .map((module) => `    <link rel="modulepreload" href="${module}">`)
  .join('\n');
const html = readFileSync(page, 'utf8');
if (!html.includes('</head>')) {
  fail('index.html has no </head>');
}
writeFileSync(page, html.replace('</head>', `${preloads}\n</head>`));
