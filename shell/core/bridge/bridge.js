// The command bridge, added to every top-level document before the page's own scripts.
// It is called once with this launch's bridge key, the name of the engine's message transport and a
// function that adds the shell's script interfaces, and defines window.lumetra with
// core.invoke(command, args) -> Promise.
(function (bridgeKey, transportName, addMembers) {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "lumetra")) {
    return;
  }

  // The transports are captured now, before any page script can replace them. Each has `call`, which
  // waits for the shell's answer, and `notify`, which sends a message that gets none.
  function webkitTransport() {
    const handler = window.webkit.messageHandlers.lumetra;
    const post = handler.postMessage.bind(handler);
    // WebKit hands the answer back as the value of postMessage's promise; a call that the shell drops
    // comes back as undefined.
    return {
      call: (message) => post(message),
      notify: (message) => {
        post(message).catch(() => {});
      },
    };
  }

  function webview2Transport() {
    const webview = window.chrome.webview;
    const post = webview.postMessage.bind(webview);
    const waiting = new Map();
    let nextId = 1;
    webview.addEventListener("message", (event) => {
      const answer = event.data;
      if (answer === null || typeof answer !== "object" || !waiting.has(answer.id)) {
        return;
      }
      const settle = waiting.get(answer.id);
      waiting.delete(answer.id);
      settle(answer);
    });
    return {
      call: (message) =>
        new Promise((settle) => {
          const id = nextId++;
          waiting.set(id, settle);
          post(Object.assign({ id }, message));
        }),
      notify: (message) => post(message),
    };
  }

  const transport = transportName === "webview2" ? webview2Transport() : webkitTransport();
  const send = transport.call;

  // "painted": two animation frames after the document became visible, the first frame with the page on
  // screen has been drawn. The shell holds a window back, or keeps another window over it, until then.
  // Everything it relies on is captured here, before the page's own scripts run, and nothing reachable
  // from the page can send it: a page cannot make the shell uncover a window early.
  (function watchPaint() {
    const callWith = Function.prototype.call;
    const nextFrame = callWith.bind(window.requestAnimationFrame, window);
    const listen = callWith.bind(EventTarget.prototype.addEventListener);
    const visibility = callWith.bind(Object.getOwnPropertyDescriptor(Document.prototype, "visibilityState").get);
    const readiness = callWith.bind(Object.getOwnPropertyDescriptor(Document.prototype, "readyState").get);
    // isTrusted is an own, unforgeable member of every event: a page cannot redefine it.
    const trusted = (event) => event.isTrusted === true;
    const doc = document;
    const signal = Object.freeze({ key: bridgeKey, signal: "painted" });
    const notify = transport.notify;
    let shown = false;
    // Loaded: parsed, with the styles that hold up its first paint. The "load" event would wait for every
    // image and font besides, however slow their hosts.
    let loaded = readiness(doc) !== "loading";

    function afterTwoFrames() {
      nextFrame(() => nextFrame(() => notify(signal)));
    }
    function onVisibility(event) {
      if (event && !trusted(event)) {
        return;
      }
      const visibleNow = visibility(doc) === "visible";
      if (visibleNow && !shown && loaded) {
        afterTwoFrames();
      }
      shown = visibleNow;
    }
    listen(doc, "visibilitychange", onVisibility);
    listen(doc, "DOMContentLoaded", (event) => {
      if (!trusted(event) || loaded) {
        return;
      }
      loaded = true;
      shown = visibility(doc) === "visible";
      if (shown) {
        afterTwoFrames();
      }
    });
    if (loaded) {
      shown = visibility(doc) === "visible";
      if (shown) {
        afterTwoFrames();
      }
    }
  })();

  function toBase64(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  // The shell reads no message nested deeper, or longer, than this. A call over a bound is refused here,
  // before it is sent: the engine would copy a deeper one recursively (tens of thousands of levels end its
  // web process), and a huge one would hold up the thread that draws the windows while it is copied.
  const maxNesting = 128;
  const maxMessageBytes = 8 * 1024 * 1024;

  // Why the shell would refuse `message`, or null. Without recursion; it stops at the nesting bound, so a
  // cyclic value counts as too deep. Strings are counted by their length, which their JSON text is at least.
  function overBound(message) {
    const tooLarge = `message larger than ${maxMessageBytes >> 20} MiB`;
    const pending = [[message, 1]];
    let bytes = 0;
    while (pending.length > 0) {
      const [current, depth] = pending.pop();
      if (typeof current === "string") {
        bytes += current.length;
      }
      if (current === null || typeof current !== "object") {
        continue;
      }
      if (depth > maxNesting) {
        return `JSON nested deeper than ${maxNesting} levels`;
      }
      for (const [name, member] of Object.entries(current)) {
        bytes += name.length;
        pending.push([member, depth + 1]);
      }
      if (bytes > maxMessageBytes) {
        return tooLarge;
      }
    }
    return bytes > maxMessageBytes ? tooLarge : null;
  }

  // Calls on their way to the shell, and calls waiting for one of those to be answered. However many calls
  // a page makes at once, only a few are with the shell at a time: the windows' drawing runs on the thread
  // that answers them and would otherwise wait behind all of them.
  const maxInFlight = 64;
  let inFlight = 0;
  // First in, first out: taken from `next` on, the taken part dropped now and then (shift() would copy the
  // whole queue at every call).
  let queued = [];
  let next = 0;

  function sendNext() {
    while (inFlight < maxInFlight && next < queued.length) {
      const [message, settle, fail] = queued[next];
      queued[next] = undefined;
      next += 1;
      if (next === queued.length) {
        queued = [];
        next = 0;
      } else if (next >= 4096 && next * 2 >= queued.length) {
        queued = queued.slice(next);
        next = 0;
      }
      inFlight += 1;
      send(message).then(
        (answer) => {
          inFlight -= 1;
          sendNext();
          settle(answer);
        },
        (error) => {
          inFlight -= 1;
          sendNext();
          fail(error);
        },
      );
    }
  }

  // Refused as the shell would refuse the call.
  function refuse(message, reason) {
    return Promise.reject(`invalid args for command ${message.cmd}: ${reason}`);
  }

  function invoke(command, args) {
    const message = { key: bridgeKey, cmd: String(command) };
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const bytes = args instanceof ArrayBuffer ? new Uint8Array(args)
        : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      // Base64 makes four characters of every three bytes.
      if (Math.ceil(bytes.length / 3) * 4 > maxMessageBytes) {
        return refuse(message, `message larger than ${maxMessageBytes >> 20} MiB`);
      }
      message.bytes = toBase64(bytes);
    } else {
      message.payload = args === undefined ? {} : args;
    }
    const refusal = overBound(message);
    if (refusal !== null) {
      return refuse(message, refusal);
    }
    return new Promise((resolve, reject) => {
      const settle = (answer) => {
        // No answer: the shell dropped the call, which then stays pending.
        if (answer === undefined || answer === null || typeof answer !== "object") {
          return;
        }
        if (Object.prototype.hasOwnProperty.call(answer, "err")) {
          reject(answer.err);
        } else {
          resolve(answer.ok);
        }
      };
      queued.push([message, settle, reject]);
      sendNext();
    });
  }

  const lumetra = { core: Object.freeze({ invoke }) };
  if (typeof addMembers === "function") {
    addMembers(lumetra);
  }
  Object.defineProperty(window, "lumetra", { value: lumetra, enumerable: true });
})
