// The bridge script's "painted" signal (shell/core/bridge/bridge.js), in Chromium with a stand-in for
// WebKit's message handler: one signal once a visible page has loaded, and nothing a page does sends another.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startBrowser, suiteDir } from './support/harness.mjs';

const bridgeSource = fs.readFileSync(path.resolve(suiteDir, '../../shell/core/bridge/bridge.js'), 'utf8');
const key = '0123456789abcdef0123456789abcdef';
const pageUrl = 'http://lumetra.test/app.html';

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

// Runs before the bridge: WebKit's message handler, recording every message the bridge posts.
function standInHandler() {
  window.__posted = [];
  window.webkit = {
    messageHandlers: {
      lumetra: {
        postMessage(message) {
          window.__posted.push(JSON.parse(JSON.stringify(message)));
          return Promise.resolve(undefined);
        },
      },
    },
  };
}

async function open(pageScript) {
  const context = await browser.newContext();
  const body = `<!DOCTYPE html><html><body><p>page</p><script>${pageScript}</script></body></html>`;
  await context.route('**/*', (route) =>
    route.request().url() === pageUrl
      ? route.fulfill({ status: 200, contentType: 'text/html', body })
      : route.abort('internetdisconnected'));
  const page = await context.newPage();
  await page.addInitScript(standInHandler);
  await page.addInitScript({ content: `${bridgeSource}(${JSON.stringify(key)}, "webkit", null);` });
  await page.goto(pageUrl, { waitUntil: 'load' });
  // Frames run on their own in the headless browser: give the two frames after load, and more, time.
  await page.evaluate(() => new Promise((done) => setTimeout(done, 500)));
  const signals = () => page.evaluate(() => window.__posted.filter((m) => 'signal' in m));
  return { context, page, signals };
}

test('a visible page signals "painted" once its document has loaded, with the key and nothing else', async () => {
  const { context, page, signals } = await open('');
  try {
    assert.equal(await page.evaluate(() => document.visibilityState), 'visible');
    assert.deepEqual(await signals(), [{ key, signal: 'painted' }]);
  } finally {
    await context.close();
  }
});

test('a page cannot make the bridge send another "painted" signal', async (t) => {
  const attempts = [
    {
      name: 'fake visibility changes',
      script: `
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
        document.dispatchEvent(new Event('visibilitychange'));`,
    },
    {
      name: 'replaced prototype getter, frames and listeners',
      script: `
        let state = 'hidden';
        Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => state });
        window.requestAnimationFrame = (callback) => { callback(0); return 1; };
        const listen = EventTarget.prototype.addEventListener;
        EventTarget.prototype.addEventListener = function (type, listener, options) {
          listen.call(this, type, listener, options);
          if (type === 'visibilitychange') listener(new Event(type));
        };
        document.dispatchEvent(new Event('visibilitychange'));
        state = 'visible';
        document.dispatchEvent(new Event('visibilitychange'));
        document.dispatchEvent(new Event('DOMContentLoaded'));
        window.dispatchEvent(new Event('load'));`,
    },
    {
      name: 'a call that carries a signal',
      script: `
        window.lumetra.core.invoke('painted', { signal: 'painted', key: ${JSON.stringify(key)} });
        window.lumetra.core.invoke('signal', {});`,
    },
  ];
  for (const { name, script } of attempts) {
    await t.test(name, async () => {
      const { context, page, signals } = await open(`window.addEventListener('load', () => { ${script} });`);
      try {
        assert.deepEqual(await signals(), [{ key, signal: 'painted' }]);
        // Nothing the bridge exposes sends a signal: calls always name a command.
        const posted = await page.evaluate(() => window.__posted.filter((m) => !('signal' in m)));
        assert.ok(posted.every((m) => typeof m.cmd === 'string' && !('signal' in m)), JSON.stringify(posted));
        assert.deepEqual(Object.keys(await page.evaluate(() => window.lumetra.core)), ['invoke']);
      } finally {
        await context.close();
      }
    });
  }
});
