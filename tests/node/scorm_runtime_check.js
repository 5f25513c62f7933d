// Runs a package's launch page as a learning-management system shows it: the
// page in a frame of the system's page, whose window holds a SCORM 2004
// run-time (scorm-again). Usage: node scorm_runtime_check.js <package folder>.
// Prints what went wrong and ends with status 1, or ends with status 0.
'use strict';
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { JSDOM, VirtualConsole } = require('jsdom');

const folder = path.resolve(process.argv[2] || '.');
const coursePage = pathToFileURL(path.join(folder, 'course.html')).href;
// The browser build, as a system's page loads it with a script element.
const runtime = fs.readFileSync(path.join(path.dirname(require.resolve('scorm-again/package.json')), 'dist', 'scorm2004.js'), 'utf8');
const failures = [];

function expect(condition, what) {
  if (!condition) failures.push(what);
}

// The system's page with the course in a frame; resolves with both windows.
function openCourse(withApi, errors) {
  const virtualConsole = new VirtualConsole();
  virtualConsole.on('jsdomError', (error) => errors.push(String(error && error.message || error)));
  const system = new JSDOM('<!DOCTYPE html><html><body></body></html>', {
    runScripts: 'dangerously', resources: 'usable', url: pathToFileURL(path.join(folder, 'lms.html')).href,
    virtualConsole,
  });
  const calls = [];
  let api = null;
  if (withApi) {
    system.window.eval(runtime);
    api = new system.window.Scorm2004API({ logLevel: 5 });
    for (const name of ['Initialize', 'SetValue', 'Commit', 'Terminate', 'GetValue']) {
      const call = api[name].bind(api);
      api[name] = (...args) => {
        calls.push([name, ...args]);
        return call(...args);
      };
    }
    system.window.API_1484_11 = api;
  }
  const frame = system.window.document.createElement('iframe');
  const loaded = new Promise((resolve) => frame.addEventListener('load', resolve));
  frame.src = coursePage;
  system.window.document.body.appendChild(frame);
  return loaded.then(() => ({ system, frame: frame.contentWindow, api, calls }));
}

function leave(win) {
  win.dispatchEvent(new win.Event('beforeunload'));
  win.dispatchEvent(new win.Event('unload'));
}

async function main() {
  const errors = [];
  const withApi = await openCourse(true, errors);
  expect(withApi.frame.document.title.length > 0, 'the course page did not load');
  const started = withApi.calls.map((c) => JSON.stringify(c));
  expect(JSON.stringify(started) === JSON.stringify([
    '["Initialize",""]', '["SetValue","cmi.completion_status","completed"]', '["Commit",""]']),
    'calls on loading: ' + started.join(' '));
  expect(withApi.api.cmi.completion_status === 'completed',
    'completion status after loading: ' + withApi.api.cmi.completion_status);
  leave(withApi.frame);
  leave(withApi.frame);
  const ended = withApi.calls.slice(3).map((c) => JSON.stringify(c));
  expect(JSON.stringify(ended) === JSON.stringify(['["Terminate",""]']), 'calls on leaving: ' + ended.join(' '));
  expect(withApi.api.cmi.completion_status === 'completed', 'completion status at the end');
  expect(String(withApi.api.lastErrorCode) === '0', 'the run-time reported error ' + withApi.api.lastErrorCode);
  expect(errors.length === 0, 'errors with a run-time: ' + errors.join('; '));
  withApi.system.window.close();

  const bareErrors = [];
  const bare = await openCourse(false, bareErrors);
  leave(bare.frame);
  expect(bareErrors.length === 0, 'errors without a run-time: ' + bareErrors.join('; '));
  bare.system.window.close();
}

main().then(() => {
  if (failures.length) {
    console.log(failures.join('\n'));
    process.exit(1);
  }
  process.exit(0);
}, (error) => {
  console.log('the check itself failed: ' + (error && error.stack || error));
  process.exit(1);
});
