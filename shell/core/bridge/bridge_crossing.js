// On Linux the shell's end of the bridge (bridge.js) runs in a script world of its own, and calls cross to it
// from the page's world through the one thing both worlds share, the document: a call is a "lumetra-call"
// event whose detail is the call's JSON text, {id, cmd, payload} or {id, cmd, bytes}, and its answer is a
// "lumetra-answer" event whose detail is the answer's JSON text, {id, ok} or {id, err}. Text is the cheapest
// thing to hand from one world to the other: the engine would copy an object across member by member. The two
// ends are `forward` (page's world) and `answer` (the shell's).
({
  // Returns send(call) for bridge_page.js: the call goes across, and the promise settles with its answer.
  forward(bounds) {
    "use strict";
    // Captured before the page's own scripts run. The page can still make up answers, but only to its own calls.
    const doc = document;
    const callWith = Function.prototype.call;
    const listen = callWith.bind(EventTarget.prototype.addEventListener);
    const dispatch = callWith.bind(EventTarget.prototype.dispatchEvent);
    const detailOf = callWith.bind(Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get);
    const CallEvent = CustomEvent;
    const encode = JSON.stringify;
    const decode = JSON.parse;
    const waiting = new Map();
    let nextId = 1;

    listen(doc, "lumetra-answer", (event) => {
      const text = detailOf(event);
      if (typeof text !== "string") {
        return;
      }
      let answer;
      try {
        answer = decode(text);
      } catch {
        return;
      }
      if (answer === null || typeof answer !== "object" || !waiting.has(answer.id)) {
        return;
      }
      const settle = waiting.get(answer.id);
      waiting.delete(answer.id);
      settle(answer);
    });

    return function send(call) {
      const id = nextId++;
      let text;
      try {
        // What JSON cannot carry at all (a function, a symbol) goes as null, as a member of a value would.
        const carried = Object.prototype.hasOwnProperty.call(call, "bytes")
          ? `"bytes":${encode(call.bytes)}` : `"payload":${encode(call.payload) ?? "null"}`;
        text = `{"id":${id},"cmd":${encode(call.cmd)},${carried}}`;
      } catch (error) {
        return Promise.reject(error);
      }
      // The shell refuses a message whose text is over the bound, and this one's text is shorter than the
      // message with the key: refused here, it never costs the thread that draws the windows a copy.
      if (text.length > bounds.maxMessageBytes) {
        return Promise.resolve(bounds.refusal(call.cmd, bounds.tooLarge));
      }
      return new Promise((settle) => {
        waiting.set(id, settle);
        dispatch(doc, new CallEvent("lumetra-call", { detail: text }));
      });
    };
  },

  // Takes every call event, whoever dispatched it, to `send` (bridge.js): anything in the page's world may
  // dispatch one, so whatever arrives is read as text, checked against the bounds again, and dropped unless
  // it is a call as `forward` makes them. Text over the bound is dropped unread: `forward` sends none.
  answer(bounds, send) {
    "use strict";
    const doc = document;
    const hasOwn = (value, name) => Object.prototype.hasOwnProperty.call(value, name);

    // {cmd, payload} or {cmd, bytes} of a call as `forward` makes them, with its id; null for anything else.
    function takeCall(text) {
      if (typeof text !== "string" || text.length > bounds.maxMessageBytes) {
        return null;
      }
      let value;
      try {
        value = JSON.parse(text);
      } catch {
        return null;
      }
      if (value === null || typeof value !== "object" || Array.isArray(value) || Object.keys(value).length !== 3
          || !Number.isSafeInteger(value.id) || value.id < 1 || typeof value.cmd !== "string") {
        return null;
      }
      if (hasOwn(value, "payload")) {
        return { id: value.id, call: { cmd: value.cmd, payload: value.payload } };
      }
      return typeof value.bytes === "string" ? { id: value.id, call: { cmd: value.cmd, bytes: value.bytes } } : null;
    }

    // `answer` is the JSON text of {ok} or {err}, as the shell sends it: the id goes in front, unread.
    function answerWith(id, answer) {
      doc.dispatchEvent(new CustomEvent("lumetra-answer", { detail: `{"id":${id},${answer.slice(1)}` }));
    }

    doc.addEventListener("lumetra-call", (event) => {
      const taken = takeCall(event.detail);
      if (taken === null) {
        return;
      }
      const { id, call } = taken;
      const reason = bounds.overBound(call);
      if (reason !== null) {
        answerWith(id, JSON.stringify(bounds.refusal(call.cmd, reason)));
        return;
      }
      send(call).then(
        (answer) => {
          // Anything but an answer's text: the shell dropped the call, and so does this end.
          if (typeof answer === "string" && answer.length > 2 && answer[0] === "{") {
            answerWith(id, answer);
          }
        },
        (error) => answerWith(id, JSON.stringify({ err: String(error) })),
      );
    });
  },
})
