// The development server over real HTTP: started on a free port, asked the way
// a browser asks, answered with exactly the resolution's status, headers and
// body. Run by CTest, which names the server binary and the staged store.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';

const server = process.env.ZAVREK_DEVSERVER;
const stage = process.env.ZAVREK_STAGE_DIR;

let child;
let base; // "http://127.0.0.1:<port>/"

function startServer(args) {
  const proc = spawn(server, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const firstLine = new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.setEncoding('utf8');
    proc.stdout.on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) resolve(out.split('\n')[0]);
    });
    proc.on('exit', (code) => reject(new Error(`server exited with ${code}`)));
  });
  return { proc, firstLine };
}

// Raw requests, so that nothing between the server and the test decodes,
// decompresses or normalises the target.
function get(target, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request(new URL(base), { path: target, headers, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

function staged(relative) {
  return readFileSync(path.join(stage, relative));
}

before(async () => {
  assert.ok(server && stage, 'ZAVREK_DEVSERVER and ZAVREK_STAGE_DIR must be set');
  const started = startServer(['--port', '0']);
  child = started.proc;
  base = await started.firstLine;
});

after(() => {
  child?.kill();
});

test('prints its URL on 127.0.0.1', () => {
  assert.match(base, /^http:\/\/127\.0\.0\.1:\d+\/$/);
});

test('answers every spelling with the staged bytes, type and origin', async () => {
  const origin = base.slice(0, -1);
  const cases = [
    ['/', 'index.html', 'text/html'],
    ['/index.html?x=1', 'index.html', 'text/html'],
    ['/locales%2Ffr.json', 'locales/fr.json', 'application/json'],
    ['/locales/fr.json/', 'locales/fr.json', 'application/json'],
    ['/Index.html', 'index.html', 'text/html'],
    ['/locales/de.json', 'index.html', 'text/html'],
    ['/js/app', 'index.html', 'text/html'],
    ['/vendor/chart.umd.min.js', 'vendor/chart.umd.min.js', 'text/javascript'],
  ];
  for (const [target, file, type] of cases) {
    // Browsers offer compression; the body must still arrive as it is.
    const res = await get(target, { 'accept-encoding': 'gzip, deflate, br' });
    assert.equal(res.status, 200, target);
    assert.equal(res.headers['content-type'], type, target);
    assert.equal(res.headers['access-control-allow-origin'], origin, target);
    assert.equal(res.headers['content-encoding'], undefined, target);
    assert.equal(res.headers['content-security-policy'], undefined, target);
    assert.ok(res.body.equals(staged(file)), `${target}: body differs from ${file}`);
  }
});

test('serves the French catalogue as JSON', async () => {
  const res = await get('/locales%2Ffr.json');
  assert.equal(typeof JSON.parse(res.body.toString('utf8')), 'object');
});

test('serves the start document as HTML', async () => {
  const res = await get('/');
  assert.match(res.body.toString('utf8'), /<!DOCTYPE html|<html/i);
});

test('refuses a port that is not a number', async () => {
  const proc = spawn(server, ['--port', 'eighty'], { stdio: 'ignore' });
  const code = await new Promise((resolve) => proc.on('exit', resolve));
  assert.equal(code, 2);
});
