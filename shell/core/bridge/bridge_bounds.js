// The shell's bounds on a call, shared by every part of the bridge that builds or takes one. Called with no
// arguments; returns the functions below.
(function () {
  "use strict";

  // The shell reads no message nested deeper, or longer, than this. A call over a bound is refused before it
  // is sent: the engine would copy a deeper one recursively (tens of thousands of levels end its web process),
  // and a huge one would hold up the thread that draws the windows while it is copied.
  const maxNesting = 128;
  const maxMessageBytes = 8 * 1024 * 1024;
  const tooLarge = `message larger than ${maxMessageBytes >> 20} MiB`;
  // What the launch's key adds to a message: its name and 32 hex digits. Counted by the parts that never
  // see the key, so that every part draws the line at the same call.
  const keyBytes = "key".length + 32;

  // Why the shell would refuse `message` (which has no key yet), or null. Without recursion; it stops at the
  // nesting bound, so a cyclic value counts as too deep. Strings are counted by their length, which their
  // JSON text is at least.
  function overBound(message) {
    const pending = [[message, 1]];
    let bytes = keyBytes;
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

  // The answer of a call refused as the shell would refuse it.
  function refusal(command, reason) {
    return { err: `invalid args for command ${command}: ${reason}` };
  }

  function toBase64(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  // The message of invoke(command, args), {cmd, payload} or {cmd, bytes} with bytes in base64, or the
  // answer that refuses it.
  function callMessage(command, args) {
    const message = { cmd: String(command) };
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const bytes = args instanceof ArrayBuffer ? new Uint8Array(args)
        : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      // Base64 makes four characters of every three bytes.
      if (Math.ceil(bytes.length / 3) * 4 > maxMessageBytes) {
        return { refused: refusal(message.cmd, tooLarge) };
      }
      message.bytes = toBase64(bytes);
    } else {
      message.payload = args === undefined ? {} : args;
    }
    const reason = overBound(message);
    return reason === null ? { message } : { refused: refusal(message.cmd, reason) };
  }

  return Object.freeze({ maxMessageBytes, tooLarge, refusal, callMessage });
})
