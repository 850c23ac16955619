// The pages' end of the command bridge. The window runs it in every page, before the page's own scripts.
(function () {
  "use strict";

  const native = window.webkit.messageHandlers.brimlet;
  const SECRET_FIELDS = "input[type=password], textarea";
  const encoder = new TextEncoder();

  /**
   * An answer that holds secrets comes as its JSON's bytes, a number each, which are overwritten once read.
   * The text and the values made of them stay in this process, which the window ends once the page is left.
   */
  function parseBytes(numbers) {
    const bytes = Uint8Array.from(Object.values(numbers));
    try {
      return JSON.parse(new TextDecoder().decode(bytes));
    } finally {
      bytes.fill(0);
      for (const index of Object.keys(numbers)) numbers[index] = 0;
    }
  }

  /**
   * Resolves with the command's result, or rejects with its failure sentence. Members that are bytes are
   * secrets: they cross apart from the rest, as bytes that each side overwrites with zeros once it has let
   * them go, since a text could be overwritten by neither. The rest cross as the bytes of their JSON, and an
   * answer that holds secrets comes as bytes too.
   */
  async function invoke(command, args) {
    const plain = {};
    const secrets = {};
    for (const [name, value] of Object.entries(args)) {
      if (value instanceof Uint8Array) secrets[name] = value;
      else plain[name] = value;
    }
    const message = { command, args: encoder.encode(JSON.stringify(plain)) };
    if (Object.keys(secrets).length) message.secrets = secrets;
    let posted;
    try {
      posted = native.postMessage(message);
    } finally {
      message.args.fill(0);
      for (const bytes of Object.values(secrets)) bytes.fill(0);
    }
    const reply = await posted;
    const value = "bytes" in reply ? parseBytes(reply.bytes) : JSON.parse(reply.json);
    return reply.ok ? value : Promise.reject(value);
  }

  // What is typed into a field that may hold a secret stays in this process whatever the page does, so the
  // window is told, once, to open the next page in a new one.
  function noteSecretTyped(event) {
    if (!event.target.matches?.(SECRET_FIELDS)) return;
    window.webkit.messageHandlers.brimletSecretTyped.postMessage(true);
    removeEventListener("input", noteSecretTyped, true);
  }

  addEventListener("input", noteSecretTyped, true);
  Object.defineProperty(window, "brimletBridge", { value: Object.freeze({ invoke }) });
})();
