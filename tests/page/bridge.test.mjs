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

async function open(pageScript, handler = standInHandler) {
  const context = await browser.newContext();
  const body = `<!DOCTYPE html><html><body><p>page</p><script>${pageScript}</script></body></html>`;
  await context.route('**/*', (route) =>
    route.request().url() === pageUrl
      ? route.fulfill({ status: 200, contentType: 'text/html', body })
      : route.abort('internetdisconnected'));
  const page = await context.newPage();
  await page.addInitScript(handler);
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

// Runs before the bridge: a message handler that answers each call a moment later with its payload's `n`,
// and counts the calls it holds.
function answeringHandler() {
  window.__held = 0;
  window.__mostHeld = 0;
  window.__posted = [];
  const postMessage = (message) => {
    if ('signal' in message) return Promise.resolve(undefined);
    window.__posted.push(message);
    window.__held += 1;
    window.__mostHeld = Math.max(window.__mostHeld, window.__held);
    return new Promise((answer) => setTimeout(() => {
      window.__held -= 1;
      answer({ ok: message.payload.n });
    }, 0));
  };
  window.webkit = { messageHandlers: { lumetra: { postMessage } } };
}

test('calls made all at once reach the shell a few at a time, and each gets its own answer', async () => {
  const { context, page } = await open('', answeringHandler);
  try {
    const result = await page.evaluate(async () => {
      const calls = Array.from({ length: 5000 }, (_, n) => window.lumetra.core.invoke('greet', { n }));
      const answers = await Promise.all(calls);
      return { inOrder: answers.every((answer, n) => answer === n), posted: window.__posted.length, mostHeld: window.__mostHeld };
    });
    assert.deepEqual(result, { inOrder: true, posted: 5000, mostHeld: 64 });
  } finally {
    await context.close();
  }
});

test("a call over the shell's bounds is refused before it is sent", async (t) => {
  // The call itself is the first level: a payload nested 127 deep makes a message 128 deep.
  const tooDeep = 'invalid args for command greet: JSON nested deeper than 128 levels';
  const tooLarge = 'invalid args for command greet: message larger than 8 MiB';
  const cases = [
    { name: 'nested to the bound', payload: 'nested(127)', refusal: null },
    { name: 'nested one level over', payload: 'nested(128)', refusal: tooDeep },
    { name: 'nested 100,000 levels', payload: 'nested(100000)', refusal: tooDeep },
    { name: 'a cycle', payload: '(() => { const p = { n: 0 }; p.self = p; return p; })()', refusal: tooDeep },
    { name: 'a 1 MiB name', payload: '({ n: 0, name: "x".repeat(1 << 20) })', refusal: null },
    { name: 'a name over 8 MiB', payload: '({ n: 0, name: "x".repeat((8 << 20) + 1) })', refusal: tooLarge },
    { name: 'bytes whose text is over 8 MiB', payload: 'new Uint8Array((6 << 20) + 1)', refusal: tooLarge },
  ];
  for (const { name, payload, refusal } of cases) {
    await t.test(name, async () => {
      const { context, page } = await open('', answeringHandler);
      try {
        const outcome = await page.evaluate(async (source) => {
          const nested = (levels) => {
            let value = { n: 0 };
            for (let level = 1; level < levels; level += 1) value = { n: 0, inner: value };
            return value;
          };
          const args = eval(source);
          try {
            return { ok: await window.lumetra.core.invoke('greet', args), posted: window.__posted.length };
          } catch (error) {
            return { err: String(error), posted: window.__posted.length };
          }
        }, payload);
        assert.deepEqual(outcome, refusal ? { err: refusal, posted: 0 } : { ok: 0, posted: 1 });
      } finally {
        await context.close();
      }
    });
  }
});
